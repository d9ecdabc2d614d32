#pragma once

#include <QString>

// Where the program keeps its files, settled once at start-up.
struct DataLocation {
    // "pbook.dat", "agree.dat" and the store's lock and copies.
    QString dataDirectory;
    // Where "license.txt" is read; when it cannot be read there, the copy built into the program is shown.
    QString termsDirectory;
};

// The relative path from the program's directory to the shared data of an installed program
// (<prefix>/bin → <prefix>/share/varnolet).
QString sharedDataFromProgram();

// The rule: when the program's directory holds "agree.dat" (a per-user install, as ./run makes), everything stays
// beside the program. Otherwise the data live in the user's data directory, $XDG_DATA_HOME/varnolet (or
// ~/.local/share/varnolet when XDG_DATA_HOME is unset, empty or relative), created with mode 0700 (and its missing
// parents too) when it does not exist yet; the terms come from the installed shared data. Whether the program's
// directory can be written plays no part: root can write /usr/bin.
DataLocation findDataLocation(const QString& programDirectory);
