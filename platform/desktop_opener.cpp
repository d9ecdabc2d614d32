#include "platform/desktop_opener.h"

#include <QDesktopServices>
#include <QUrl>

bool QtDesktopOpener::open(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}
