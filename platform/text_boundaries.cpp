#include "platform/text_boundaries.h"

#include <QTextBoundaryFinder>

namespace {

bool isLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Where the pieces of one kind start: every grapheme or sentence boundary, every word start, every line start.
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
        if (usesLineEnds()) {
            for (int p = position; p > 0; --p)
                if (isLineEnd(m_text.at(p - 1)))
                    return p;
            return 0;
        }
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
        if (usesLineEnds()) {
            for (int p = position; p < size; ++p)
                if (isLineEnd(m_text.at(p)))
                    return p + 1;
            return size;
        }
        m_finder.setPosition(position);
        for (int p = m_finder.toNextBoundary(); p > position && p < size; position = p, p = m_finder.toNextBoundary())
            if (isStart())
                return p;
        return size;
    }

private:
    bool usesLineEnds() const {
        return m_boundary == QAccessible::LineBoundary || m_boundary == QAccessible::ParagraphBoundary;
    }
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

TextPiece pieceAt(const QString& text, int offset, QAccessible::TextBoundaryType boundary) {
    const int size = int(text.size());
    if (size == 0)
        return {0, 0};
    if (boundary == QAccessible::NoBoundary)
        return {0, size};
    if (offset == size) {
        // No character after the last; after a final line end an empty line begins. Otherwise the caret at the end
        // stands in the last piece.
        if (boundary == QAccessible::CharBoundary)
            return {size, size};
        if ((boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) &&
            isLineEnd(text.back()))
            return {size, size};
        offset = size - 1;
    }
    PieceStarts starts(text, boundary);
    return {offset == 0 ? 0 : starts.atOrBefore(offset), starts.after(offset)};
}

} // namespace

TextPiece textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side) {
    const int size = int(text.size());
    if (offset < 0 || offset > size)
        return {-1, -1};
    const TextPiece at = pieceAt(text, offset, boundary);
    switch (side) {
    case TextSide::At:
        return at;
    case TextSide::Before:
        return at.start <= 0 ? TextPiece{0, 0} : pieceAt(text, at.start - 1, boundary);
    case TextSide::After:
        return at.end >= size ? TextPiece{size, size} : pieceAt(text, at.end, boundary);
    }
    return at;
}
