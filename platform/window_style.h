#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QPushButton;
class QRect;
class QWidget;

// The windows' font family, "MS Sans Serif", at a size in points, bold or not.
QFont windowFont(qreal pointSize, bool bold);
// Gives a window its own background colour, which its labels share.
void setBackgroundColour(QWidget* window, const QColor& colour);
// The windows' titles: the window font at 13.5 points, bold.
QFont titleFont();
// A label named `name`, its text shown as plain text (never read as markup) from the top left of its place.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text = QString());
// A label of makeLabel's kind whose text wraps within the width of its layout, as the text a screen reader speaks.
QLabel* makeNote(QWidget* parent, const char* name, const QString& text);
// A button named `name` in the 12-point window font, bold or not, at its place in twips, that Enter presses while it
// has the focus.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QRect& placeTwips,
                        bool bold = true);
// The shade the program gives the system's title-text colour: the text of an active title bar.
QColor titleTextColour();
// Widens and heightens a label to its text where the text does not fit the place it was given: the fonts that stand
// in for the named ones here are wider and taller. It never shrinks.
void growToText(QLabel* label);
