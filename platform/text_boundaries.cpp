#include "platform/text_boundaries.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Where the pieces of one kind start in one line: every grapheme or sentence boundary, every word start.
class PieceStarts {
public:
    PieceStarts(const QString& text, QAccessible::TextBoundaryType boundary)
        : m_text(text)
        , m_boundary(boundary) {
        switch (boundary) {
        case QAccessible::CharBoundary:
            m_finder = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, text);
            break;
        case QAccessible::WordBoundary:
            m_finder = QTextBoundaryFinder(QTextBoundaryFinder::Word, text);
            break;
        case QAccessible::SentenceBoundary:
            m_finder = QTextBoundaryFinder(QTextBoundaryFinder::Sentence, text);
            break;
        default:
            break;
        }
    }

    // The last start at or before position (0 < position < size).
    int atOrBefore(int position) {
        m_finder.setPosition(position);
        if (isStart())
            return position;
        for (int p = m_finder.toPreviousBoundary(); p > 0 && p < position;
             position = p, p = m_finder.toPreviousBoundary())
            if (isStart())
                return p;
        return 0;
    }

    // The first start after position, or the text's size when none follows.
    int after(int position) {
        const int size = int(m_text.size());
        m_finder.setPosition(position);
        for (int p = m_finder.toNextBoundary(); p > position && p < size; position = p, p = m_finder.toNextBoundary())
            if (isStart())
                return p;
        return size;
    }

private:
    // A word starts where the finder says an item starts; every grapheme and sentence boundary starts one.
    bool isStart() const {
        if (!m_finder.isAtBoundary())
            return false;
        return m_boundary != QAccessible::WordBoundary ||
               m_finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem);
    }

    const QString& m_text;
    QAccessible::TextBoundaryType m_boundary;
    QTextBoundaryFinder m_finder;
};

constexpr TextPiece noPiece{-1, -1};

bool isLineBoundary(QAccessible::TextBoundaryType boundary) {
    return boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary;
}

// The piece of that kind holding the character at offset (0 <= offset < length), inside its line.
TextPiece pieceHolding(const TextLines& text, int offset, QAccessible::TextBoundaryType boundary) {
    const int line = text.lineAt(offset);
    const int lineStart = text.lineStart(line);
    if (isLineBoundary(boundary))
        return {lineStart, text.lineEnd(line)};
    const QString content = text.lineText(line);
    PieceStarts starts(content, boundary);
    const int column = offset - lineStart;
    return {lineStart + (column == 0 ? 0 : starts.atOrBefore(column)), lineStart + starts.after(column)};
}

TextPiece pieceAt(const TextLines& text, int offset, QAccessible::TextBoundaryType boundary) {
    const int length = text.length();
    if (length == 0)
        return noPiece;
    if (boundary == QAccessible::NoBoundary)
        return {0, length};
    if (offset == length) {
        const int last = text.lineAt(length - 1);
        const QString lastLine = text.lineText(last);
        if (boundary == QAccessible::CharBoundary || isLineEnd(lastLine.back()))
            return noPiece;
        offset = length - 1;
    }
    return pieceHolding(text, offset, boundary);
}

} // namespace

StringLines::StringLines(const QString& text)
    : m_text(text) {
    for (int p = 0; p < int(text.size()); ++p)
        if (isLineEnd(text.at(p)) && p + 1 < int(text.size()))
            m_starts.push_back(p + 1);
    m_starts.insert(m_starts.begin(), 0);
}

int StringLines::lineAt(int offset) const {
    return int(std::upper_bound(m_starts.begin(), m_starts.end(), offset) - m_starts.begin()) - 1;
}

int StringLines::lineEnd(int line) const {
    return std::size_t(line) + 1 < m_starts.size() ? m_starts[std::size_t(line) + 1] : length();
}

QString StringLines::lineText(int line) const {
    return m_text.mid(lineStart(line), lineEnd(line) - lineStart(line));
}

TextPiece textPiece(const TextLines& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side,
                    int caret) {
    const int length = text.length();
    if (offset == -1)
        offset = length;
    else if (offset == -2)
        offset = std::clamp(caret, 0, length);
    if (offset < 0 || offset > length)
        return noPiece;
    const TextPiece at = pieceAt(text, offset, boundary);
    if (side == TextSide::At)
        return at;
    if (boundary == QAccessible::NoBoundary || length == 0)
        return noPiece;
    if (side == TextSide::Before) {
        if (at == noPiece) // at the end, after the last character or line end
            return pieceHolding(text, length - 1, boundary);
        return at.start == 0 ? noPiece : pieceHolding(text, at.start - 1, boundary);
    }
    return at == noPiece || at.end >= length ? noPiece : pieceHolding(text, at.end, boundary);
}

TextPiece textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side, int caret) {
    return textPiece(StringLines(text), offset, boundary, side, caret);
}
