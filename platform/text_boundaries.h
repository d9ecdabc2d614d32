#pragma once

#include <QAccessible>
#include <QString>

// A piece of a text as the accessibility interfaces hand it out: the characters [start, end). start == end is no
// text at that place; both are -1 for an offset outside the text.
struct TextPiece {
    int start = 0;
    int end = 0;
    friend bool operator==(const TextPiece&, const TextPiece&) = default;
};

// Which piece a reader asks for: the one before the offset, the one that holds it, or the one after it.
enum class TextSide { Before, At, After };

// The character, word, sentence, line or paragraph (NoBoundary: the whole text) before, at or after offset in
// text, for every offset from 0 to text.size(). The pieces of a kind follow each other without gaps: a word runs
// from its start to the next word's start, a line or paragraph up to and with its line end. At the end of the text
// there is no character, but the caret stands in the last word, sentence or line. Every call ends after a walk
// no longer than the text.
TextPiece textPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary, TextSide side);
