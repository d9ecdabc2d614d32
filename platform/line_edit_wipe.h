#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Text boxes that held a secret give it up without leaving it behind. The box's text buffer is shared with every
// QString its text() handed out, and the toolkit frees it unwiped: these empty the box first (which also drops its
// layout's copy and its undo steps), then wipe the text where this holds its only copy. No signal is sent, so that
// they may run while a window is torn down.

// Empties the box and hands its text over as the only copy, for the caller to wipe once used (wipeText).
QString takeLineEditText(QLineEdit& box);
// Empties the box and wipes its text.
void wipeLineEdit(QLineEdit& box);
// The same for a multi-line box: its document keeps the text in pieces of its own, which no public call reaches,
// so the box is emptied with its undo steps dropped: the program zeroes every block it frees
// (platform/wipe_on_free.cpp). A text its toPlainText() handed out is the caller's to wipe.
void wipePlainTextEdit(QPlainTextEdit& box);
// Wipes every text box of the window, one-line and multi-line, the window's own box included when it is one.
void wipeLineEdits(QWidget& window);
