#pragma once

#include <QString>

// Runs the program on its data directory, from its first window until it ends; returns the exit code. Needs a
// QApplication.
int runProgram(const QString& dataDirectory);

class QIcon;
// The program's icon, at the sizes built into it; every window carries it.
QIcon programIcon();
