// The child of the crash test: rewrites "pbook.dat" over and over until it is killed. Before each store call it
// appends one line naming the call to a log, and "done" after the call returned, so the test knows which call a kill
// interrupted and can build both the content before it and the content after it.
//
// Usage: crash_writer DIRECTORY LOG SEED SERIAL_BASE [MASTER_PASSWORD]
// With a master password the book is a protected one, unlocked with it first.

#include "crash_records.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <random>
#include <unistd.h>

namespace {

int logFd = -1;

// One write() per line: a kill cannot tear a line the test would then misread, and the kernel keeps what was written
// when the process dies, so no flush is needed.
void logLine(const QByteArray& line) {
    const QByteArray bytes = line + '\n';
    if (::write(logFd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
        std::perror("crash_writer: log");
        std::_Exit(3);
    }
}

[[noreturn]] void fail(const char* what, const StoreError& error) {
    std::fprintf(stderr, "crash_writer: %s failed: %s\n", what, qPrintable(error.message));
    std::_Exit(2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: crash_writer DIRECTORY LOG SEED SERIAL_BASE [MASTER_PASSWORD]\n");
        return 1;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    logFd = ::open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0) {
        std::perror("crash_writer: open log");
        return 1;
    }
    std::mt19937 rng(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    int serial = static_cast<int>(std::strtol(argv[4], nullptr, 10));

    const auto key = std::make_shared<BookKey>();
    if (argc == 6) {
        if (const StoreStatus s = BookProtection(directory, key).unlock(QString::fromUtf8(argv[5])); !s.ok())
            fail("unlock", s.error());
    }
    RecordFile file(directory, key);
    RecordRewriter rewriter(directory, key);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);

    for (;;) {
        const StoreResult<qint64> lines = file.countLines();
        if (!lines.ok())
            fail("countLines", lines.error());
        const int count = static_cast<int>(lines.value() / FIELDS_PER_RECORD);
        // A random walk around the start size, held within a band so the file stays near 10,000 records.
        int op = static_cast<int>(rng() % 3);
        if (count < CRASH_RECORD_COUNT - 50)
            op = 0;
        else if (count > CRASH_RECORD_COUNT + 50)
            op = 2;
        const int site = static_cast<int>(rng() % CRASH_SITE_POOL);
        // Now and then several records in one change, as an import files them.
        if (op == 0 && rng() % 4 == 0) {
            QList<Record> rows;
            for (int i = 0; i < CRASH_IMPORT_ROWS; ++i)
                rows.append(crashImportRecord(site, serial, i));
            logLine("import " + QByteArray::number(site) + ' ' + QByteArray::number(serial));
            if (const StoreStatus s = file.addRecords(rows); !s.ok())
                fail("addRecords", s.error());
            logLine("done");
            serial += CRASH_IMPORT_ROWS;
            continue;
        }
        if (op == 0) {
            logLine("add " + QByteArray::number(site) + ' ' + QByteArray::number(serial));
            if (const StoreStatus s = file.addRecord(crashRecord(site, serial)); !s.ok())
                fail("addRecord", s.error());
            logLine("done");
            ++serial;
            continue;
        }
        // The first and the last record are their own cases in the rewriter; give them a fair share of the calls.
        const int pick = static_cast<int>(rng() % 8);
        const int n = pick == 0 ? 1 : pick == 1 ? count : 1 + static_cast<int>(rng() % static_cast<unsigned>(count));
        const StoreResult<Record> asRead = file.readRecord(n);
        if (!asRead.ok())
            fail("readRecord", asRead.error());
        if (op == 1) {
            logLine("replace " + QByteArray::number(n) + ' ' + QByteArray::number(site) + ' ' +
                    QByteArray::number(serial));
            if (const auto r = rewriter.replaceRecord(n, asRead.value(), crashRecord(site, serial)); !r.ok())
                fail("replaceRecord", r.error());
            ++serial;
        } else {
            logLine("remove " + QByteArray::number(n));
            if (const auto r = rewriter.removeRecord(n, asRead.value()); !r.ok())
                fail("removeRecord", r.error());
        }
        logLine("done");
    }
}
