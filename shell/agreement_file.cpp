#include "shell/agreement_file.h"

#include "store/atomic_write.h"
#include "store/file_reader.h"
#include "store/store_files.h"
#include "store/text_codec.h"

#include <QFile>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

std::optional<QString> firstValue(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size() && isBlank(bytes[i]))
        ++i;
    qsizetype begin = i;
    qsizetype end = i;
    if (i < bytes.size() && bytes[i] == '"') {
        // The opening quote is stepped over before the start is set, so two quotes with nothing
        // between them give an empty range and count as no value.
        begin = ++i;
        while (i < bytes.size() && bytes[i] != '"' && !isLineEnd(bytes[i]))
            ++i;
        end = i;
    } else {
        // For two blanks followed by "no ,x", begin is 2 and the comma stops the scan at 5; the
        // trimming below moves end back to 4, which leaves "no".
        while (i < bytes.size() && bytes[i] != ',' && !isLineEnd(bytes[i]))
            ++i;
        end = i;
        // "no " written by hand still means no: trailing blanks are not part of the value.
        while (end > begin && isBlank(bytes[end - 1]))
            --end;
    }
    if (end == begin)
        return std::nullopt;
    return decodeWindows1252(bytes.sliced(begin, end - begin));
}

bool termsAccepted(const QString& directory) {
    const StoreResult<QByteArray> bytes =
        readBoundedFile(appFilePath(directory, AGREEMENT_FILE_NAME), AGREEMENT_FILE_MAX_BYTES);
    if (!bytes.ok())
        return false;
    const std::optional<QString> value = firstValue(bytes.value());
    // Kept on purpose: only "no" exactly shows the terms; "No" counts as accepted (docs/kept-behaviour.md).
    return value && *value != QLatin1String("no");
}

QString joinTermsLines(QByteArrayView bytes) {
    QString text;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = start;
        while (end < bytes.size() && !isLineEnd(bytes[end]))
            ++end;
        text += decodeWindows1252(bytes.sliced(start, end - start));
        // Added after a last line without a line end too, so a text that is not empty finishes
        // with CR LF.
        text += QLatin1String("\r\n");
        // CR LF is one line end: in "a\r\nb" end moves from 1 to 2 and the next line starts at 3.
        // Without this step the LF would count as another, empty line.
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return text;
}

QString readTerms(const QString& directory) {
    const StoreResult<QByteArray> bytes =
        readBoundedFile(appFilePath(directory, TERMS_FILE_NAME), TERMS_FILE_MAX_BYTES);
    if (bytes.ok())
        return joinTermsLines(bytes.value());
    // Nobody is to be asked to accept terms they cannot read.
    QFile builtIn(BUILT_IN_TERMS);
    if (!builtIn.open(QIODevice::ReadOnly))
        return QString();
    return joinTermsLines(builtIn.readAll());
}

QString saveAcceptance(const QString& directory) {
    // Read back, the value ends at the CR, so termsAccepted sees "yes".
    static constexpr QByteArrayView kAccepted("yes\r\n");
    const QByteArray path = QFile::encodeName(appFilePath(directory, AGREEMENT_FILE_NAME));
    // No lock guards "agree.dat": its copy gets a fresh name, so two copies of the program accepting at once never
    // write into one file.
    ReplaceTarget target{path, path, QFile::encodeName(directory), true};
    return replaceFileAtomically(target, {kAccepted}, nullptr).error().message;
}
