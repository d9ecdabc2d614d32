#include "platform/app_info.h"

QString applicationTitle() {
    return QStringLiteral("Varnolet");
}

QString versionLine(int major, int minor, int revision) {
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}
