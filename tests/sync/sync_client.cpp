// A store client for the two-machine scenarios (scripts/sync-test): it changes and prints the book in one program
// directory as the program would, through the store's own faces, and finds and merges the conflict copies a sync
// tool left beside it. A protected book is unlocked with the master password in VARNOLET_SYNC_PASSWORD.
//
//   sync_client DIR start                   as the program starts: the keeper id made, the cleaning finished
//   sync_client DIR protect                 sets the master password from VARNOLET_SYNC_PASSWORD
//   sync_client DIR add SITE [USER]         adds a record
//   sync_client DIR edit SITE FIELD VALUE   sets field FIELD (0-10) of the first record named SITE
//   sync_client DIR delete SITE             removes the first record named SITE
//   sync_client DIR print                   every record, one line each, sorted: its fields and own fields
//   sync_client DIR copies                  how many conflict copies are beside the book
//   sync_client DIR merge                   merges every conflict copy, saying what each brought
//   sync_client DIR hold SECONDS            holds the book's lock that long, as a long change would
// Exit code 0 when done, 1 with the store's message on the standard error when the store refused, 2 for a wrong
// command line.

#include "store/book.h"
#include "store/book_protection.h"
#include "store/data_file_lock.h"
#include "store/data_file_rewrite.h"
#include "store/earlier_books_cleaning.h"
#include "store/keeper_id.h"
#include "store/merge/book_merge.h"
#include "store/merge/conflict_copies.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_fixture.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
int refused(const StoreError& error) {
    std::fprintf(stderr, "%s\n", qPrintable(error.message));
    return 1;
}

int usage() {
    std::fprintf(stderr, "usage: sync_client DIR start|protect|add|edit|delete|print|copies|merge ...\n");
    return 2;
}

struct Found {
    int number = 0;
    Record record;
};

std::optional<Found> findRecord(RecordFile& file, const QString& website, StoreStatus& status) {
    std::optional<Found> found;
    status = file.readRecords([&](int number, const RecordLines& lines) {
        if (!found && lines.field(int(RecordField::Website)) == website)
            found = Found{number, lines.record()};
    });
    return found;
}

// One line per record: its fields, then its own fields, separated by "|"; newlines shown as "\n".
QString shownRecord(const Record& record) {
    QStringList parts;
    for (const QString& field : record.fields)
        parts.append(field);
    for (const OwnField& own : record.extras.ownFields)
        parts.append(own.name + QLatin1Char('=') + own.value);
    return parts.join(QLatin1Char('|')).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString directory = args.at(1);
    const QString command = args.at(2);
    Book book(directory);
    const QString password = qEnvironmentVariable("VARNOLET_SYNC_PASSWORD");

    if (command == QLatin1String("start")) {
        makeKeeperId(directory);
        finishEarlierBooksCleaning(directory);
        return 0;
    }
    if (command == QLatin1String("hold") && args.size() == 4) {
        const StoreResult<QByteArray> file = realDataFile(directory);
        if (!file.ok())
            return refused(file.error());
        DataFileLock lock(file.value());
        if (StoreStatus held = lock.acquire(); !held.ok())
            return refused(held.error());
        std::printf("held\n");
        std::fflush(stdout);
        QThread::sleep(args.at(3).toULong());
        return 0;
    }
    if (command == QLatin1String("protect")) {
        const StoreStatus set = book.protection().setMasterPassword(password, TEST_KDF_COST);
        return set.ok() ? 0 : refused(set.error());
    }
    const StoreResult<BookKind> kind = book.protection().kind();
    if (kind.ok() && kind.value() == BookKind::Protected) {
        if (StoreStatus unlocked = book.protection().unlock(password); !unlocked.ok())
            return refused(unlocked.error());
    }

    if (command == QLatin1String("add") && args.size() >= 4) {
        Record record;
        record[RecordField::Website] = args.at(3);
        record[RecordField::UserName] = args.size() > 4 ? args.at(4) : QStringLiteral("someone");
        const StoreStatus added = book.recordFile().addRecord(record);
        return added.ok() ? 0 : refused(added.error());
    }
    if ((command == QLatin1String("edit") && args.size() == 6) ||
        (command == QLatin1String("delete") && args.size() == 4)) {
        StoreStatus read;
        const std::optional<Found> found = findRecord(book.recordFile(), args.at(3), read);
        if (!read.ok())
            return refused(read.error());
        if (!found) {
            std::fprintf(stderr, "There is no record \"%s\".\n", qPrintable(args.at(3)));
            return 1;
        }
        if (command == QLatin1String("delete")) {
            const StoreResult<RewriteOutcome> removed = book.rewriter().removeRecord(found->number, found->record);
            return removed.ok() ? 0 : refused(removed.error());
        }
        bool ok = false;
        const int field = args.at(4).toInt(&ok);
        if (!ok || field < 0 || field >= FIELDS_PER_RECORD)
            return usage();
        Record replacement = found->record;
        replacement[field] = args.at(5);
        const StoreResult<RewriteOutcome> replaced =
            book.rewriter().replaceRecord(found->number, found->record, replacement);
        return replaced.ok() ? 0 : refused(replaced.error());
    }
    if (command == QLatin1String("print")) {
        QStringList lines;
        const StoreStatus read = book.recordFile().readRecords(
            [&](int, const RecordLines& record) { lines.append(shownRecord(record.record())); });
        if (!read.ok())
            return refused(read.error());
        std::sort(lines.begin(), lines.end());
        for (const QString& line : lines)
            std::printf("%s\n", qPrintable(line));
        return 0;
    }
    if (command == QLatin1String("copies") || command == QLatin1String("merge")) {
        const StoreResult<std::vector<ConflictCopy>> copies = findConflictCopies(directory);
        if (!copies.ok())
            return refused(copies.error());
        if (command == QLatin1String("copies")) {
            std::printf("%d\n", int(copies.value().size()));
            return 0;
        }
        int failed = 0;
        for (const ConflictCopy& copy : copies.value()) {
            const StoreResult<MergeReport> merged = mergeCopy(directory, copy, book.key());
            if (!merged.ok()) {
                std::fprintf(stderr, "%s: %s\n", copy.name.constData(), qPrintable(merged.error().message));
                ++failed;
                continue;
            }
            const MergeReport& report = merged.value();
            std::printf("merged %s: %lld added, %lld changed, %lld deleted, %lld conflicts, %lld revived%s\n",
                        copy.name.constData(), report.count(MergeItem::Kind::Added),
                        report.count(MergeItem::Kind::Changed), report.count(MergeItem::Kind::Deleted),
                        report.count(MergeItem::Kind::Conflict), report.count(MergeItem::Kind::Revived),
                        report.unionMerge ? " (union)" : "");
        }
        return failed == 0 ? 0 : 1;
    }
    return usage();
}
