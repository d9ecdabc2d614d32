/*
 * Writes and reads the book's raw bytes, and converts between records and their stored form
 * without going through the store's own reading and writing. Records pass through storedLines(),
 * which adds the marker, and storedBytes(), which encodes and ends the lines; websites() and
 * recordFromLines() go the other way and drop the first character unchecked. Write failures fail
 * the running test, while reads answer with a substitute value.
 */
#include "store_fixture.h"

#include "store/record_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>

#include <sys/stat.h>

void writeFile(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

int fileMode(const QString& path) {
    // The word struct is needed because a function named stat exists too. The mask 07777 keeps the
    // set-id and sticky bits along with the nine permission bits.
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

StoreFixture::StoreFixture() {
    QVERIFY2(m_dir.isValid(), "cannot create a temporary directory");
}

QString StoreFixture::dataFile() const {
    return m_dir.path() + QStringLiteral("/pbook.dat");
}

void StoreFixture::writeBytes(const QByteArray& bytes) const {
    QFile file(dataFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A missing file and an empty one both give no bytes; dataFileExists() tells them apart.
QByteArray StoreFixture::readBytes() const {
    QFile file(dataFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool StoreFixture::dataFileExists() const {
    return QFile::exists(dataFile());
}

void StoreFixture::writeRecords(const QList<Record>& records) const {
    writeBytes(storedBytes(records));
}

QStringList StoreFixture::websites() const {
    QStringDecoder decode("windows-1252");
    const QString text = decode(readBytes());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The CR LF after the last line makes split() add an empty piece. An empty file gives just
    // that piece, so no names result.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList names;
    for (int i = 0; i < lines.size(); i += FIELDS_PER_RECORD)
        names.append(lines.at(i).mid(1));
    return names;
}

Record makeRecord(const QString& name) {
    Record r;
    r[RecordField::Website] = name;
    r[RecordField::WebLocation] = name + QStringLiteral("-url");
    r[RecordField::UserName] = name + QStringLiteral("-user");
    r[RecordField::Password] = name + QStringLiteral("-pw");
    // From index 4 on, each value carries its own index, such as "N-f4" for the name "N", so
    // fields that were swapped or lost show up in a comparison.
    for (int k = 4; k < FIELDS_PER_RECORD; ++k)
        r[k] = QStringLiteral("%1-f%2").arg(name).arg(k);
    return r;
}

QByteArray storedBytes(const QList<Record>& records) {
    QStringEncoder encode("windows-1252");
    QByteArray bytes;
    for (const Record& r : records)
        for (const QString& line : storedLines(r))
            bytes += QByteArray(encode(line)) + "\r\n";
    return bytes;
}

QStringList storedLines(const Record& record) {
    QStringList lines;
    for (const QString& field : record.fields)
        lines.append(QChar::fromLatin1(FIELD_MARKER) + field);
    return lines;
}

Record recordFromLines(const QStringList& lines) {
    Record record;
    // A short list leaves the remaining fields as a new Record has them, and lines beyond the last
    // field are ignored.
    for (int k = 0; k < FIELDS_PER_RECORD && k < lines.size(); ++k)
        record[k] = lines.at(k).mid(1);
    return record;
}

QStringList decodedLines(const RecordLines& lines) {
    QStringList decoded;
    for (int k = 0; k < RecordLines::size(); ++k)
        decoded.append(lines.line(k));
    return decoded;
}
