#pragma once

#include <QAccessible>
#include <QString>

#include <vector>

// A piece of a text as the accessibility interfaces hand it out: the characters [start, end). Both are -1 where there
// is no such piece.
struct TextPiece {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

// Which piece a reader asks for: the one before the offset, the one that holds it, or the one after it.
enum class TextSide { Before, At, After };

// A text as lines, each up to and with its line end (LF, U+2028 or U+2029; the last line may have none), so that a
// text too long to copy whole is read one line at a time.
class TextLines {
public:
    virtual int length() const = 0;
    virtual int lineAt(int offset) const = 0; // the line holding the character at offset, 0 <= offset < length()
    virtual int lineStart(int line) const = 0;
    virtual int lineEnd(int line) const = 0;      // after its line end
    virtual QString lineText(int line) const = 0; // [lineStart, lineEnd)

protected:
    ~TextLines() = default;
};

// The lines of a text held whole.
class StringLines final : public TextLines {
public:
    explicit StringLines(const QString& text);
    int length() const override { return int(m_text.size()); }
    int lineAt(int offset) const override;
    int lineStart(int line) const override { return m_starts[std::size_t(line)]; }
    int lineEnd(int line) const override;
    QString lineText(int line) const override;

private:
    const QString& m_text;
    std::vector<int> m_starts;
};

// The one rule of every accessible text of the program: the character, word, sentence, line or paragraph
// (NoBoundary: the whole text) before, at or after offset in text.
// - offset -1 stands for the end of the text and -2 for the caret, as the toolkit's own text boxes take them; any
//   other offset outside 0 .. length is no piece.
// - No piece crosses a line end. Within a line the pieces of a kind follow each other without gaps: a word runs from
//   its start to the next word's start, so with its trailing blanks (and the line end after the line's last word);
//   blanks before a line's first word are a piece of their own; a line runs up to and with its line end.
// - At the end of the text there is no character, and after a final line end nothing at all; otherwise the caret at
//   the end stands in the last word, sentence or line.
// - Where there is no such piece (before the first, after the last, at the end as above, in an empty text, before or
//   after the whole text) the answer is {-1, -1}.
// Every call reads at most one line around the offset and the one before or after it.
TextPiece textPiece(const TextLines& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side,
                    int caret);
TextPiece textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side, int caret);
