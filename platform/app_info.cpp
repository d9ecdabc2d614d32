#include "platform/app_info.h"

#include <QCoreApplication>

QString applicationTitle() {
    return QStringLiteral("Varnolet");
}

QString versionLine(int major, int minor, int revision) {
    return QCoreApplication::translate("AppInfo", "Version %1.%2.%3").arg(major).arg(minor).arg(revision);
}
