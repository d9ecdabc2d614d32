// libFuzzer target: arbitrary bytes as "pbook.dat", through the readers and the sort.
// Checks beyond "no crash, no sanitizer report":
// - both line finders (the scalar reference and the vector one) give the parser the same layout;
// - the readers agree with each other (line count, record groups, readRecord of the first and last record);
// - a file the readers reject is damaged, and the sort leaves it byte for byte as it was;
// - a file the readers accept is sorted, and then holds well-formed lines (CR LF, marker, eleven per record) and
//   exactly the same records; sorting it again changes nothing;
// - an add writes byte for byte what an append followed by a sort writes;
// - a replacement and a removal leave every other record as it was;
// - no "address.txt" or other stray file is left in the directory.
//
// VARNOLET_FUZZ_DIR names the working directory (e.g. on a RAM disk, where flushing costs nothing); by default a
// temporary directory is used.

#include "store/file_layout.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_fixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

[[noreturn]] void fail(const char* what, const QString& detail = {}) {
    std::fprintf(stderr, "fuzz_record_file: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::abort();
}

void check(bool condition, const char* what, const QString& detail = {}) {
    if (!condition)
        fail(what, detail);
}

QString workDirectory() {
    static QTemporaryDir temporary(qEnvironmentVariable("VARNOLET_FUZZ_DIR", QDir::tempPath()) +
                                   QStringLiteral("/varnolet-fuzz-XXXXXX"));
    if (!temporary.isValid())
        fail("cannot create a working directory");
    return temporary.path();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("cannot read back", path);
    return file.readAll();
}

// Well-formed as the store writes it: every line non-empty and ended by CR LF, eleven lines per record. The sort
// moves stored lines as they are, so neither the marker nor a CR inside a line is checked here.
bool wellFormed(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return true;
    if (!bytes.endsWith("\r\n"))
        return false;
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const bool last = i + 1 == lines.size();
        if (!last && !line.endsWith('\r'))
            return false;
        if ((last ? line : line.chopped(1)).isEmpty())
            return false;
    }
    return lines.size() % FIELDS_PER_RECORD == 0;
}

struct Reading {
    StoreStatus status;
    QList<QStringList> groups;
};

Reading readAll(const RecordFile& file) {
    Reading reading;
    reading.status = file.readRecords([&](int number, const RecordLines& stored) {
        check(number == reading.groups.size() + 1, "records handed over out of order");
        const QStringList lines = decodedLines(stored);
        check(lines.size() == FIELDS_PER_RECORD, "a record without eleven lines");
        for (int k = 0; k < FIELDS_PER_RECORD; ++k)
            check(stored.field(k) == lines.at(k).mid(1), "a field is not its line minus the first character");
        reading.groups.append(lines);
    });
    return reading;
}

QStringList sortedRecordTexts(const QList<QStringList>& groups) {
    QStringList texts;
    for (const QStringList& lines : groups)
        texts.append(lines.join(QLatin1Char('\n')));
    std::sort(texts.begin(), texts.end());
    return texts;
}

void checkNoStrayFiles(const QString& directory) {
    const QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    check(entries == QStringList{QStringLiteral("pbook.dat")}, "stray files left", entries.join(QLatin1Char(' ')));
}

// After a rewrite: well-formed, readable, exactly the expected records, and nothing left beside the data file.
void checkRewritten(const RecordFile& file, const QList<QStringList>& expected, const char* operation) {
    check(wellFormed(fileBytes(file.dataFilePath())), "the rewritten file is not well-formed",
          QString::fromLatin1(operation));
    const Reading reading = readAll(file);
    check(reading.status.ok(), "the rewritten file cannot be read", QString::fromLatin1(operation));
    check(sortedRecordTexts(reading.groups) == sortedRecordTexts(expected), "the rewrite changed other records",
          QString::fromLatin1(operation));
    checkNoStrayFiles(file.directory());
}

// The two line finders give the same layout, for a reader and for a writer.
void checkFindersAgree(const QByteArray& bytes) {
    for (ParsePurpose purpose : {ParsePurpose::ForReading, ParsePurpose::ForWriting}) {
        FileLayout scalar;
        FileLayout vector;
        parseLayout(bytes, scalar, purpose, findLineEndsScalar);
        parseLayout(bytes, vector, purpose, findLineEndsVector);
        bool same = scalar.lineCount == vector.lineCount && scalar.firstEmptyLine == vector.firstEmptyLine &&
                    scalar.records.size() == vector.records.size();
        for (std::size_t i = 0; same && i < scalar.records.size(); ++i) {
            const StoredRecord& a = scalar.records[i];
            const StoredRecord& b = vector.records[i];
            same = a.begin == b.begin && a.end == b.end && a.keyLength == b.keyLength && a.canonical == b.canonical;
        }
        check(same, "the two line finders give different layouts");
    }
}

// An add in one write ends byte for byte where an append and a sort end.
void checkAddIsAppendThenSort(const QString& directory, const QByteArray& input) {
    static QTemporaryDir other(qEnvironmentVariable("VARNOLET_FUZZ_DIR", QDir::tempPath()) +
                               QStringLiteral("/varnolet-fuzz-XXXXXX"));
    if (!other.isValid())
        fail("cannot create a second working directory");
    Record added;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        added[k] = QStringLiteral("added %1").arg(k);
    // A name that varies with the input, so that it lands anywhere in a sorted book.
    added[RecordField::Website] = QString::fromLatin1(input.left(6).toHex());
    const auto writeInput = [&](const QString& dir) {
        QFile out(dir + QStringLiteral("/pbook.dat"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(input) != input.size())
            fail("cannot write the input");
    };
    writeInput(directory);
    writeInput(other.path());
    RecordFile one(directory);
    RecordFile two(other.path());
    const StoreStatus add = one.addRecord(added);
    const StoreStatus append = two.appendRecord(added);
    const StoreStatus sort = append.ok() ? two.sortRecords() : append;
    check(add.ok() == sort.ok(), "addRecord and appendRecord+sortRecords disagree on success",
          add.ok() ? sort.error().message : add.error().message);
    check(fileBytes(one.dataFilePath()) == fileBytes(two.dataFilePath()),
          "addRecord does not write what appendRecord+sortRecords write");
    writeInput(directory);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString directory = workDirectory();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    RecordFile file(directory);
    {
        QFile out(file.dataFilePath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(input) != input.size())
            fail("cannot write the input");
    }

    checkFindersAgree(input);
    const StoreResult<qint64> lines = file.countLines();
    check(lines.ok(), "countLines failed on an existing file", lines.error().message);
    const Reading before = readAll(file);
    const qint64 complete = static_cast<qint64>(before.groups.size()) * FIELDS_PER_RECORD;
    if (before.status.ok())
        check(lines.value() == complete, "countLines and readRecords disagree");
    else
        check(lines.value() >= complete, "readRecords handed over more lines than countLines counted");

    const int count = static_cast<int>(before.groups.size());
    if (count > 0) {
        const StoreResult<Record> first = file.readRecord(1);
        check(first.ok(), "readRecord(1) failed", first.error().message);
        check(first.value() == recordFromLines(before.groups.first()), "readRecord(1) is not the first record");
        const StoreResult<Record> last = file.readRecord(count);
        check(last.ok(), "readRecord(last) failed", last.error().message);
        check(last.value() == recordFromLines(before.groups.last()), "readRecord(last) is not the last group");
    }
    if (before.status.ok())
        check(!file.readRecord(count + 1).ok(), "readRecord past the last record succeeded");

    checkAddIsAppendThenSort(directory, input);
    const StoreStatus sorted = file.sortRecords();
    const QByteArray after = fileBytes(file.dataFilePath());
    checkNoStrayFiles(directory);
    if (!before.status.ok()) {
        check(!sorted.ok(), "the sort rewrote a file the readers reject");
        check(after == input, "a refused sort changed the file");
        return 0;
    }
    if (!sorted.ok()) {
        check(after == input, "a refused sort changed the file");
        fail("the sort refused a file the readers accept", sorted.error().message);
    }
    check(wellFormed(after), "the sorted file is not well-formed");
    const Reading reread = readAll(file);
    check(reread.status.ok(), "the sorted file cannot be read", reread.status.error().message);
    check(sortedRecordTexts(reread.groups) == sortedRecordTexts(before.groups), "the sort changed the records");

    const StoreStatus again = file.sortRecords();
    check(again.ok(), "sorting a sorted file failed", again.error().message);
    check(fileBytes(file.dataFilePath()) == after, "sorting a sorted file changed it");
    checkNoStrayFiles(directory);
    if (count == 0)
        return 0;

    // The rewriter on the same file: one record replaced, then one removed; every other record must survive as is.
    RecordRewriter rewriter(directory);
    QList<QStringList> expected = reread.groups;
    const int replaced = 1 + static_cast<int>(size % static_cast<std::size_t>(count));
    Record replacement;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        replacement[k] = QStringLiteral("fuzz %1").arg(k);
    const StoreResult<RewriteOutcome> replacedOutcome =
        rewriter.replaceRecord(replaced, recordFromLines(expected.at(replaced - 1)), replacement);
    check(replacedOutcome.ok(), "replaceRecord failed", replacedOutcome.error().message);
    check(replacedOutcome.value().recordCount == count, "replaceRecord reported another record count");
    expected.removeAt(replaced - 1);
    expected.append(storedLines(replacement));
    checkRewritten(file, expected, "replaceRecord");

    // The records in their places now, so that the removed one is known by its position: two records may differ
    // only in their lines' first characters, which reading drops.
    expected = readAll(file).groups;
    const int removed = 1 + static_cast<int>((size / 3) % static_cast<std::size_t>(count));
    const StoreResult<Record> asRead = file.readRecord(removed);
    check(asRead.ok(), "readRecord after replaceRecord failed", asRead.error().message);
    check(asRead.value() == recordFromLines(expected.at(removed - 1)), "readRecord is not the record at its place");
    const StoreResult<RewriteOutcome> removedOutcome = rewriter.removeRecord(removed, asRead.value());
    check(removedOutcome.ok(), "removeRecord failed", removedOutcome.error().message);
    expected.removeAt(removed - 1);
    checkRewritten(file, expected, "removeRecord");
    return 0;
}
