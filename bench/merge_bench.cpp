// Times the merge of a conflict copy: two protected copies of a book of 10,000 records (or the sizes given) that
// differ in a tenth of them (edited on either side, some on both, some deleted or added), as the store merges them:
// - find: one look for the copies beside the book (one listing of its folder);
// - pure: the merge of the two decoded books alone;
// - store: mergeCopy whole: both books read and decrypted, the earlier books looked through for a base, the merge,
//   the book sealed and written through the one transaction, the copy kept as an earlier book.
// Not counting a key derivation (the key is derived once, at the cheapest cost, before the timing). Target: the
// store figure within 1 s.
// One line per figure:
//   merge_bench op=<find|pure|store> records=<N> differing=<D> ms=<x> <ok|OVER>
//
// Usage: merge_bench [RECORDS...]   (default: 10000). Files live in a temporary directory under TMPDIR.

#include "bench/bench_support.h"
#include "bench/record_maker.h"
#include "store/book_key.h"
#include "store/merge/book_merge.h"
#include "store/merge/conflict_copies.h"
#include "store/protected_book.h"
#include "store/record_identity.h"
#include "store/text_codec.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {
constexpr KdfCost kCheapCost{1, quint64(1) << 20};
constexpr qint64 kBase = 1'800'000'000'000;

QByteArray sealed(const std::vector<Record>& records, const DeletionMarks& marks, const BookKey& key) {
    QByteArray text;
    for (const Record& r : records)
        appendEncodedRecord(r, BookEncoding::Utf8, text);
    BookEntries entries;
    for (const DeletionMark& m : marks)
        entries.push_back(BookEntry{DELETION_ENTRY, deletionEntryValue(m)});
    text.append(BOOK_SECTION_MARK);
    text.append(encodeBookEntries(entries));
    QByteArray out;
    return sealProtectedBook({QByteArrayView(text)}, key, out).toByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        die("write", f.errorString());
}

const char* verdict(double ms) {
    return ms <= 1000 ? "ok" : "OVER";
}

void run(int count) {
    RecordMaker maker(7);
    std::vector<Record> base;
    base.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Record r = maker.next();
        r.identity = newIdentity(kBase);
        base.push_back(std::move(r));
    }
    // A tenth differ: the book edits some, the copy others, both some of the same (a conflict in a field), the copy
    // deletes some and each side adds some.
    std::vector<Record> book = base, copy = base;
    DeletionMarks copyMarks;
    const int differing = count / 10;
    for (int i = 0; i < differing; ++i) {
        const std::size_t at = std::size_t(i) * std::size_t(count / differing);
        switch (i % 5) {
        case 0:
            book[at][RecordField::UserName] += QStringLiteral(".book");
            book[at].identity.changed[std::size_t(RecordField::UserName)] = kBase + 10 + i;
            break;
        case 1:
            copy[at][RecordField::Password] += QStringLiteral("-copy");
            copy[at].identity.changed[std::size_t(RecordField::Password)] = kBase + 10 + i;
            break;
        case 2:
            book[at][RecordField::Answer1] = QStringLiteral("book");
            book[at].identity.changed[std::size_t(RecordField::Answer1)] = kBase + 10 + i;
            copy[at][RecordField::Answer1] = QStringLiteral("copy");
            copy[at].identity.changed[std::size_t(RecordField::Answer1)] = kBase + 20 + i;
            break;
        case 3:
            copyMarks.push_back(DeletionMark{copy[at].identity.id, kBase + 10 + i});
            copy[at].identity.id.clear(); // erased below
            break;
        default: {
            Record added = maker.next();
            added.identity = newIdentity(kBase + 10 + i);
            (i % 2 ? book : copy).push_back(std::move(added));
        }
        }
    }
    copy.erase(std::remove_if(copy.begin(), copy.end(), [](const Record& r) { return r.identity.isEmpty(); }),
               copy.end());

    auto key = std::make_shared<BookKey>();
    require(makeBookKey(QStringLiteral("bench master password"), kCheapCost, *key), "key");
    QTemporaryDir dir;
    if (!dir.isValid())
        die("temporary directory", dir.errorString());
    const QString copyName = QStringLiteral("pbook.sync-conflict-20270102-120000-BENCH01.dat");

    std::vector<double> find, pure, store;
    for (int round = 0; round < 5; ++round) {
        writeAll(dir.path() + QStringLiteral("/pbook.dat"), sealed(book, {}, *key));
        writeAll(dir.path() + QLatin1Char('/') + copyName, sealed(copy, copyMarks, *key));
        evictCaches();
        std::vector<ConflictCopy> copies;
        find.push_back(elapsedMs([&] { copies = require(findConflictCopies(dir.path()), "find"); }));
        if (copies.size() != 1)
            die("find", QStringLiteral("%1 copies found").arg(copies.size()));
        pure.push_back(elapsedMs([&] {
            const MergedBook m =
                mergeBooks(MergeSide{book, {}, true}, MergeSide{copy, copyMarks, true}, base, kBase + 99);
            if (m.report.items.empty())
                die("pure", QStringLiteral("nothing merged"));
        }));
        evictCaches();
        store.push_back(elapsedMs([&] { require(mergeCopy(dir.path(), copies.front(), key), "merge"); }));
    }
    const auto line = [&](const char* op, const std::vector<double>& samples) {
        const double ms = medianMs(samples);
        std::printf("merge_bench op=%s records=%d differing=%d ms=%.1f %s\n", op, count, differing, ms, verdict(ms));
    };
    line("find", find);
    line("pure", pure);
    line("store", store);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!sodiumReady())
        die("libsodium", QStringLiteral("not usable"));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.empty())
        sizes.push_back(10000);
    for (int n : sizes)
        run(n);
    return 0;
}
