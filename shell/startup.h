#pragma once

#include <QString>

// Runs the program installed in programDirectory, from its first window until it ends, on the data directory
// findDataLocation gives; returns the exit code. Needs a QApplication.
int runProgram(const QString& programDirectory);

// The name of the desktop entry (without ".desktop") and of the AppStream component.
inline const QString DESKTOP_ENTRY_ID = QStringLiteral("org.example.Varnolet");

class QIcon;
// The program's icon, at the sizes built into it; every window carries it.
QIcon programIcon();
