#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QStringList>

class GuiFrame;
class QDialog;
template <typename T> class QList;
class QLineEdit;
class QPushButton;
class QWidget;

// Types text into a record-number entry after its initial blank, as a person clicking into it would, then presses
// the button.
void enterNumberAndPress(QLineEdit* entry, const QString& typed, QPushButton* button);

// The background colour a window paints itself with.
QColor backgroundOf(const QWidget* window);

// The object name of the widget with the focus, then of each one Tab moves it to, for that many presses.
QStringList tabWalk(int presses);

// Fails the test unless the frame's menu bar shows exactly the one command of a child: "Exit" with that name.
void verifyOnlyExitCommand(const GuiFrame& gui, const QString& name);
// Fails the test unless the menu bar shows a child's "Exit" with that name, then its "Login" menu.
void verifyExitThenLogin(const GuiFrame& gui, const QString& name);

class QLabel;
// Fails the test unless the label sits at its place (twips) with at least its size there, and shows its whole text.
void verifyLabelPlaced(const QLabel* label, const QRect& twips);

// Every control a person can reach has a name a screen reader speaks, and Tab visits each of them and comes back.
void checkKeyboardAndNames(QWidget* window, const QList<QWidget*>& controls);
