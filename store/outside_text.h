#pragma once

#include <QString>
#include <QStringView>

// The most of any text read from outside (a file being imported) that a message or a preview shows: enough to tell
// what is meant, and short enough that a window lays it out at once, however long the text in the file is.
inline constexpr qsizetype OUTSIDE_TEXT_SHOWN_MAX = 200;

// The text as a message shows it: itself when it has at most OUTSIDE_TEXT_SHOWN_MAX characters (UTF-16 code
// units), else its start ended by "…", OUTSIDE_TEXT_SHOWN_MAX characters in all and never half a surrogate pair.
QString quoteOutsideText(QStringView text);
