#pragma once

#include <QString>

// The program's title and version.
inline constexpr int VERSION_MAJOR = 1;
inline constexpr int VERSION_MINOR = 0;
inline constexpr int VERSION_REVISION = 0;

// "Varnolet": the caption of every message box once the frame has opened.
QString applicationTitle();
// "Version " + major + "." + minor + "." + revision, in plain decimal: "Version 1.0.0".
QString versionLine(int major = VERSION_MAJOR, int minor = VERSION_MINOR, int revision = VERSION_REVISION);
