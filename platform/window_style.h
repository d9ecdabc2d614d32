#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The windows' font family, "MS Sans Serif", at a size in points, bold or not.
QFont windowFont(qreal pointSize, bool bold);
// Gives a window its own background colour, which its labels share.
void setBackgroundColour(QWidget* window, const QColor& colour);
// The shade the program gives the system's title-text colour: the text of an active title bar.
QColor titleTextColour();
