#include "shell/data_location.h"

#include "shell/agreement_file.h"
#include "store/store_files.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString homeDirectory() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QDir::rootPath();
}

// The user's data directory as the desktop's base-directory rules define it; a relative XDG_DATA_HOME is invalid
// there and ignored.
QString userDataHome() {
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (!dataHome.isEmpty() && QDir::isAbsolutePath(dataHome))
        return dataHome;
    return homeDirectory() + QStringLiteral("/.local/share");
}

// Creates the directory and any missing parent with mode 0700, so that nobody else can look into it; an existing
// directory keeps its mode. A failure is left for the first write to report, which names the file and the reason.
void makeOwnDirectory(const QString& path) {
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? native : native.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash < 0)
            return;
    }
}

bool holdsEntry(const QString& directory, const QString& name) {
    struct stat st {};
    return ::lstat(QFile::encodeName(appFilePath(directory, name)).constData(), &st) == 0;
}

} // namespace

QString sharedDataFromProgram() {
    return QStringLiteral(VARNOLET_SHARED_DATA_FROM_PROGRAM);
}

DataLocation findDataLocation(const QString& programDirectory) {
    if (holdsEntry(programDirectory, AGREEMENT_FILE_NAME))
        return {programDirectory, programDirectory};
    const QString dataDirectory = userDataHome() + QStringLiteral("/varnolet");
    makeOwnDirectory(dataDirectory);
    return {dataDirectory, QDir::cleanPath(programDirectory + QLatin1Char('/') + sharedDataFromProgram())};
}
