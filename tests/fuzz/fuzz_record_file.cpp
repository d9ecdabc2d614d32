// libFuzzer target: arbitrary bytes as "pbook.dat", through the readers and the sort.
// Checks beyond "no crash, no sanitizer report":
// - both line finders (the scalar reference and the vector one) give the parser the same layout;
// - the readers agree with each other (line count, record groups, readRecord of the first and last record);
// - a file the readers reject is damaged, and the sort leaves it byte for byte as it was;
// - a file the readers accept is sorted, and then holds well-formed lines (CR LF, marker, eleven per record) and
//   exactly the same records; sorting it again changes nothing;
// - an add writes byte for byte what an append followed by a sort writes;
// - a replacement and a removal leave every other record as it was;
// - no "address.txt" or other stray file is left in the directory;
// - the same bytes sealed as a protected book read as the plain book reads them (line count, records, refusals),
//   sort to a well-formed book in UTF-8 byte order with the same records, and take an add;
// - that protected book with one byte changed, cut short or lengthened is refused by every reader and by the sort
//   as damaged, and left byte for byte as it was;
// - bytes that look like a protected book (see isProtectedBook) are refused by every reader, the sort and the
//   unlock, and left as they were; the plain book is never written so as to look like one.
//
// VARNOLET_FUZZ_DIR names the working directory (e.g. on a RAM disk, where flushing costs nothing); by default a
// temporary directory is used.

#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/file_layout.h"
#include "store/protected_book.h"
#include "store/record_file.h"
#include "store/record_identity.h"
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
#include <memory>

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
bool wellFormed(const QByteArray& bytes, int linesPerRecord = FIELDS_PER_RECORD) {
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
    return lines.size() % linesPerRecord == 0;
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
        for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
            // The first character: in a protected book's UTF-8 it may be a pair of UTF-16 units.
            const QString& line = lines.at(k);
            const qsizetype first =
                line.size() > 1 && line.at(0).isHighSurrogate() && line.at(1).isLowSurrogate() ? 2 : 1;
            check(stored.field(k) == line.mid(first), "a field is not its line minus the first character");
        }
        reading.groups.append(lines);
    });
    return reading;
}

// A read that may cut lines longer than a few bytes (as the record list reads) hands over the same records and
// error, each line whole or its first bytes.
void checkCutReadAgrees(const RecordFile& file, const Reading& whole) {
    constexpr qsizetype kBound = 8;
    QList<QStringList> groups;
    const StoreStatus status =
        file.readRecords([&](int, const RecordLines& stored) { groups.append(decodedLines(stored)); }, kBound);
    check(status.error().kind == whole.status.error().kind, "a cut read ends otherwise than a whole one");
    check(groups.size() == whole.groups.size(), "a cut read hands over another number of records");
    for (qsizetype r = 0; r < std::min(groups.size(), whole.groups.size()); ++r)
        for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
            const QString& cut = groups[r][k];
            const QString& line = whole.groups[r][k];
            check(cut == line || (cut.size() >= kBound - 1 && cut.size() <= kBound && line.startsWith(cut)),
                  "a cut read hands over a line that is not the start of the whole one");
        }
}

QStringList sortedRecordTexts(const QList<QStringList>& groups) {
    QStringList texts;
    for (const QStringList& lines : groups)
        texts.append(lines.join(QLatin1Char('\n')));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Beside the data file only its side note and the earlier books' folder, holding earlier books, each maybe with its
// side note, and nothing half-written.
void checkNoStrayFiles(const QString& directory) {
    QStringList entries = QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.removeOne(QStringLiteral("pbook.dat.note"));
    if (entries.removeOne(QStringLiteral("backups"))) {
        const QString folder = directory + QStringLiteral("/backups");
        const QFileInfoList kept = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo& file : kept) {
            QString book = file.fileName();
            if (book.endsWith(QStringLiteral(".dat.note"))) {
                book.chop(int(qstrlen(".note")));
                check(QFileInfo::exists(folder + QLatin1Char('/') + book), "a side note without its earlier book",
                      file.fileName());
            }
            check(file.isFile() && !file.isSymLink() && book.startsWith(QStringLiteral("pbook-")) &&
                      book.endsWith(QStringLiteral(".dat")),
                  "stray file among the earlier books", file.fileName());
        }
    }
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
    RecordFile one(directory, nullptr);
    RecordFile two(other.path(), nullptr);
    const StoreStatus add = one.addRecord(added);
    const StoreStatus append = two.appendRecord(added);
    const StoreStatus sort = append.ok() ? two.sortRecords() : append;
    check(add.ok() == sort.ok(), "addRecord and appendRecord+sortRecords disagree on success",
          add.ok() ? sort.error().message : add.error().message);
    // (The append alone may be taken where the sort is refused: see the sort of a book with a zero byte below.)
    if (add.ok())
        check(fileBytes(one.dataFilePath()) == fileBytes(two.dataFilePath()),
              "addRecord does not write what appendRecord+sortRecords write");
    else
        check(fileBytes(one.dataFilePath()) == input, "a refused addRecord changed the file");
    writeInput(directory);
}

// The key every protected run uses: derived once, at the least cost the format allows.
const std::shared_ptr<BookKey>& fuzzKey() {
    static const std::shared_ptr<BookKey> key = [] {
        auto made = std::make_shared<BookKey>();
        if (!makeBookKey(QStringLiteral("fuzz"), KdfCost{1, KDF_MIN_MEMORY_BYTES}, *made).ok())
            fail("cannot make the protected book's key");
        return made;
    }();
    return key;
}

void writeBook(const QString& directory, const QByteArray& bytes) {
    QFile out(directory + QStringLiteral("/pbook.dat"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        fail("cannot write the input");
}

// The text of the protected book in the directory, decrypted with the fuzz key.
QByteArray protectedText(const QString& directory) {
    QByteArray bytes = fileBytes(directory + QStringLiteral("/pbook.dat"));
    const StoreResult<QByteArrayView> text = openProtectedBook(bytes, bytes.size(), fuzzKey().get(), directory);
    check(text.ok(), "a protected book the store wrote does not open", text.error().message);
    return text.value().toByteArray();
}

// Sorted as a protected book is: by the UTF-8 bytes of the records' first lines.
bool sortedByBytes(const QByteArray& text) {
    FileLayout layout;
    parseLayout(text, layout, ParsePurpose::ForWriting, lineFinder(), nullptr, LINES_WITH_IDENTITY);
    for (std::size_t i = 1; i < layout.records.size(); ++i) {
        const StoredRecord& a = layout.records[i - 1];
        const StoredRecord& b = layout.records[i];
        if (compareStoredLines(QByteArrayView(text).sliced(a.begin, a.keyLength),
                               QByteArrayView(text).sliced(b.begin, b.keyLength), BookEncoding::Utf8) > 0)
            return false;
    }
    return true;
}

// Every reader and the sort refuse the bytes (they look protected but do not open), and leave them as they were.
void checkRefusedAsProtected(const QString& directory, const QByteArray& bytes, const char* what) {
    writeBook(directory, bytes);
    RecordFile file(directory, fuzzKey());
    const auto refused = [&](const StoreError& error) {
        check(error.kind == StoreError::Kind::DamagedBook || error.kind == StoreError::Kind::BookLocked,
              "a protected book that does not open was not refused as damaged or locked",
              QString::fromLatin1(what) + QStringLiteral(": ") + error.message);
    };
    refused(file.countLines().error());
    refused(file.readRecords([](int, const RecordLines&) { fail("a record of a damaged book handed over"); }).error());
    refused(file.readRecord(1).error());
    refused(file.sortRecords().error());
    refused(file.addRecord(Record()).error());
    check(fileBytes(file.dataFilePath()) == bytes, "a refused protected book was changed", QString::fromLatin1(what));
    checkNoStrayFiles(directory);
}

// The input as the text of a protected book: every complete group of eleven lines followed by a line of its identity,
// each its own, as the store writes them; what follows the last group stays as it is.
QByteArray withIdentities(const QByteArray& input) {
    FileLayout layout;
    parseLayout(input, layout, ParsePurpose::ForReading);
    QByteArray text;
    int serial = 0;
    for (const StoredRecord& r : layout.records) {
        const QByteArrayView block = QByteArrayView(input).sliced(r.begin, r.end - r.begin);
        text += block;
        if (!block.endsWith('\n'))
            text += block.endsWith('\r') ? "\n" : "\r\n";
        Record identified;
        identified.identity.id = QByteArray::number(++serial).rightJustified(RECORD_ID_BYTES, '0');
        QByteArray line;
        appendIdentityLine(identified, line);
        text += line;
    }
    text += QByteArrayView(input).sliced(layout.completeEnd());
    return text;
}

// The input as the text of a protected book: it reads as the plain book, sorts and takes an add; damaged, it is
// refused and left alone.
void checkProtected(const QString& directory, const QByteArray& input, const StoreResult<qint64>& plainLines,
                    const Reading& plain) {
    // Inside a protected book a zero byte at a line's start begins the book's entries after its records: the store
    // writes every record line with its marker, so such a text is none it writes, and it reads otherwise than plain.
    if (input.startsWith('\0') || input.contains(QByteArrayView("\n\0", 2)))
        return;
    QByteArray sealed;
    const QByteArray text = withIdentities(input);
    const QByteArray book = sealProtectedBook({QByteArrayView(text)}, *fuzzKey(), sealed).toByteArray();
    writeBook(directory, book);
    RecordFile file(directory, fuzzKey());
    const StoreResult<qint64> lines = file.countLines();
    check(lines.ok() == plainLines.ok() && lines.value() == plainLines.value(),
          "the protected book counts its lines otherwise than the plain book");
    const Reading before = readAll(file);
    check(before.status.error().kind == plain.status.error().kind && before.groups.size() == plain.groups.size(),
          "the protected book reads otherwise than the plain book", before.status.error().message);

    // Damage anywhere, a cut and an added byte: refused, untouched.
    QByteArray flipped = book;
    const auto at = static_cast<qsizetype>(qHash(input) % static_cast<std::size_t>(book.size()));
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (input.size() % 8)));
    checkRefusedAsProtected(directory, flipped, "one byte changed");
    checkRefusedAsProtected(directory, book.left(std::max<qsizetype>(at, 2)), "cut short");
    checkRefusedAsProtected(directory, book + QByteArray(1 + input.size() % 3, 'x'), "lengthened");

    writeBook(directory, book);
    const StoreStatus sorted = file.sortRecords();
    checkNoStrayFiles(directory);
    if (!before.status.ok()) {
        check(!sorted.ok() && fileBytes(file.dataFilePath()) == book, "the sort rewrote a damaged protected book");
        return;
    }
    check(sorted.ok(), "the sort refused a protected book the readers accept", sorted.error().message);
    const QByteArray sortedText = protectedText(directory);
    check(wellFormed(sortedText, LINES_WITH_IDENTITY), "the sorted protected book is not well-formed");
    check(sortedByBytes(sortedText), "the protected book is not sorted by its UTF-8 bytes");
    const Reading reread = readAll(file);
    check(reread.status.ok(), "the sorted protected book cannot be read", reread.status.error().message);
    check(sortedRecordTexts(reread.groups) == sortedRecordTexts(before.groups), "the sort changed the records");

    Record added;
    added[RecordField::Website] = QString::fromUtf8(input.left(8));
    added[RecordField::Password] = QStringLiteral("κλειδί 🔑");
    if (!checkStorable(added, file.dataFilePath(), BookEncoding::Utf8).ok())
        return;
    const StoreStatus add = file.addRecord(added);
    check(add.ok(), "an add to a protected book failed", add.error().message);
    const QByteArray withAdded = protectedText(directory);
    check(wellFormed(withAdded, LINES_WITH_IDENTITY) && sortedByBytes(withAdded),
          "the protected book after an add is not in order");
    const Reading afterAdd = readAll(file);
    check(afterAdd.status.ok() && afterAdd.groups.size() == reread.groups.size() + 1,
          "the protected book after an add does not hold one record more");
    checkNoStrayFiles(directory);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString directory = workDirectory();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (isProtectedBook(input)) {
        checkRefusedAsProtected(directory, input, "the input");
        // The seed corpus holds a whole book under the master password "fuzz": its mutations reach the key check
        // and the decryption.
        const auto key = std::make_shared<BookKey>();
        const StoreStatus unlocked = BookProtection(directory, key).unlock(QStringLiteral("fuzz"));
        check(fileBytes(directory + QStringLiteral("/pbook.dat")) == input, "an unlock changed the book");
        if (!unlocked.ok()) {
            check(unlocked.error().kind == StoreError::Kind::DamagedBook ||
                      unlocked.error().kind == StoreError::Kind::WrongPassword,
                  "an unlock of bytes that look protected was not refused", unlocked.error().message);
            return 0;
        }
        RecordFile file(directory, key);
        const Reading reading = readAll(file);
        const StoreStatus sorted = file.sortRecords();
        check(sorted.ok() == reading.status.ok(), "the sort of an unlocked book disagrees with its readers");
        const Reading reread = readAll(file);
        check(reread.status.error().kind == reading.status.error().kind &&
                  sortedRecordTexts(reread.groups) == sortedRecordTexts(reading.groups),
              "the sort of an unlocked book changed its records");
        checkNoStrayFiles(directory);
        return 0;
    }
    RecordFile file(directory, nullptr);
    writeBook(directory, input);

    checkFindersAgree(input);
    const StoreResult<qint64> lines = file.countLines();
    check(lines.ok(), "countLines failed on an existing file", lines.error().message);
    const Reading before = readAll(file);
    const qint64 complete = static_cast<qint64>(before.groups.size()) * FIELDS_PER_RECORD;
    if (before.status.ok())
        check(lines.value() == complete, "countLines and readRecords disagree");
    else
        check(lines.value() >= complete, "readRecords handed over more lines than countLines counted");

    checkCutReadAgrees(file, before);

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

    checkProtected(directory, input, lines, before);
    // The protected run kept protected earlier books: over them an emptied book would ask before it is written plain.
    // The plain checks start from the input alone.
    QDir(directory + QStringLiteral("/backups")).removeRecursively();
    QFile::remove(directory + QStringLiteral("/pbook.dat.note"));
    writeBook(directory, input);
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
        // A zero byte past the start of an older book would be sorted to the front, where it marks a protected book.
        if (sorted.error().kind == StoreError::Kind::DamagedFile && input.contains('\0'))
            return 0;
        fail("the sort refused a file the readers accept", sorted.error().message);
    }
    check(wellFormed(after), "the sorted file is not well-formed");
    check(!isProtectedBook(after), "the sort wrote a plain book that looks protected");
    const Reading reread = readAll(file);
    check(reread.status.ok(), "the sorted file cannot be read", reread.status.error().message);
    check(sortedRecordTexts(reread.groups) == sortedRecordTexts(before.groups), "the sort changed the records");

    const StoreStatus again = file.sortRecords();
    check(again.ok(), "sorting a sorted file failed", again.error().message);
    check(fileBytes(file.dataFilePath()) == after, "sorting a sorted file changed it");
    checkNoStrayFiles(directory);
    // With a zero byte a replacement may be refused as the sort was (above).
    if (count == 0 || input.contains('\0'))
        return 0;

    // The rewriter on the same file: one record replaced, then one removed; every other record must survive as is.
    RecordRewriter rewriter(directory, nullptr);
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
