#include "shell/agreement_file.h"

#include "store/store_errors.h"
#include "store/store_files.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

QString decode(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder(bytes);
}

} // namespace

std::optional<QString> firstValue(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && isBlank(bytes[i]))
        ++i;
    qsizetype begin = i;
    qsizetype end = i;
    if (i < bytes.size() && bytes[i] == '"') {
        begin = ++i;
        while (i < bytes.size() && bytes[i] != '"' && !isLineEnd(bytes[i]))
            ++i;
        end = i;
    } else {
        while (i < bytes.size() && bytes[i] != ',' && !isLineEnd(bytes[i]))
            ++i;
        end = i;
        // "no " written by hand still means no: trailing blanks are not part of the value.
        while (end > begin && isBlank(bytes[end - 1]))
            --end;
    }
    if (end == begin)
        return std::nullopt;
    return decode(bytes.sliced(begin, end - begin));
}

bool termsAccepted(const QString& directory) {
    QFile file(appFilePath(directory, AGREEMENT_FILE_NAME));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readLine(4096);
    if (file.error() != QFileDevice::NoError)
        return false;
    const std::optional<QString> value = firstValue(line);
    return value && *value != QLatin1String("no");
}

QString joinTermsLines(QByteArrayView bytes) {
    QString text;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && !isLineEnd(bytes[end]))
            ++end;
        text += decode(bytes.sliced(start, end - start));
        text += QLatin1String("\r\n");
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return text;
}

QString readTerms(const QString& directory) {
    QFile file(appFilePath(directory, TERMS_FILE_NAME));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return joinTermsLines(bytes);
    }
    // Nobody is to be asked to accept terms they cannot read.
    QFile builtIn(BUILT_IN_TERMS);
    if (!builtIn.open(QIODevice::ReadOnly))
        return QString();
    return joinTermsLines(builtIn.readAll());
}

QString saveAcceptance(const QString& directory) {
    static constexpr char kAccepted[] = "yes\r\n";
    const QString path = appFilePath(directory, AGREEMENT_FILE_NAME);
    // A fresh name of its own beside the file (mkstemp: created new, mode 0600), so nothing there is reused.
    QByteArray copy = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(copy.data(), O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("Could not create a new file beside \"%1\": %2.").arg(path, systemErrorText(errno));
    const auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(copy.constData());
        return QStringLiteral("Could not %1 \"%2\": %3.")
            .arg(QLatin1String(what), QFile::decodeName(copy), systemErrorText(err));
    };
    const ssize_t length = sizeof kAccepted - 1;
    const ssize_t written = ::write(fd, kAccepted, length);
    if (written != length) {
        if (written >= 0)
            errno = ENOSPC; // a short write of five bytes: the disk is full
        return fail("write");
    }
    if (::fchmod(fd, 0600) != 0)
        return fail("set the permissions of");
    if (::fdatasync(fd) != 0)
        return fail("flush");
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(copy.constData());
        return QStringLiteral("Could not close \"%1\": %2.").arg(QFile::decodeName(copy), systemErrorText(err));
    }
    if (::rename(copy.constData(), QFile::encodeName(path).constData()) != 0) {
        const int err = errno;
        ::unlink(copy.constData());
        return QStringLiteral("Could not replace \"%1\": %2.").arg(path, systemErrorText(err));
    }
    // Once renamed the acceptance is saved; the directory is flushed so that it survives a crash as well.
    const int dirFd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return QString();
}
