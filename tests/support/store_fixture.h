#pragma once

#include "store/protected_book.h"
#include "store/record.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A key derivation cheap enough for tests (1 pass over 1 MiB), written through the same header as the real one.
inline constexpr KdfCost TEST_KDF_COST{1, quint64(1) << 20};

// A fresh temporary directory to hold "pbook.dat", with helpers to write and read the file's exact bytes.
class StoreFixture {
public:
    StoreFixture();

    QString dir() const { return m_dir.path(); }
    QString dataFile() const; // dir + "/pbook.dat"

    void writeBytes(const QByteArray& bytes) const;
    QByteArray readBytes() const;
    bool dataFileExists() const;

    // Writes records as the program stores them: "x" + field, CR LF after every line.
    void writeRecords(const QList<Record>& records) const;
    // Reads back the first field of every record, for checking order.
    QStringList websites() const;

private:
    QTemporaryDir m_dir;
};

// Writes a file's bytes, creating the directories above it; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
// A file's bytes, or "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);
// A file's permission bits, or -1 when it does not exist.
int fileMode(const QString& path);

// The record as stored: eleven lines "x" + field, without line ends.
QStringList storedLines(const Record& record);
// The record from its eleven stored lines: each line minus its first character.
Record recordFromLines(const QStringList& lines);
// A stored record's eleven lines as handed to a readRecords visitor, decoded.
class RecordLines;
QStringList decodedLines(const RecordLines& lines);

// A record whose website is name and whose other fields are derived from it ("name-url", "name-user", ...).
Record makeRecord(const QString& name);
// The stored bytes of the records: eleven "x" + field lines per record, each ended by CR LF, in Windows-1252.
QByteArray storedBytes(const QList<Record>& records);
