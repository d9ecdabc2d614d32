// Times the record store on files of 600, 10,000 and 100,000 records with realistic field lengths, against floors
// measured in the same run on the same file:
// - reading operations against one plain read of the whole file's bytes (no decoding, no line splitting);
// - writing operations against one write of a complete copy, flushed to disk, renamed over the file, and the
//   directory flushed: the least any write that keeps the file whole through a crash has to do.
// One line per operation and size:
//   store_bench op=<name> records=<N> median_ms=<x> floor_ms=<y> ratio=<x/y>
//
// Usage: store_bench [RECORDS...]   (default: 600 10000 100000). The files live in a temporary directory under
// TMPDIR, so point TMPDIR at the disk to be measured.

#include "bench/bench_support.h"
#include "bench/record_maker.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store/text_codec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// As many characters of a website as the list shows (records/record_list_fill.h); none of these is longer.
constexpr qsizetype LISTED_NAME_CHARACTERS = 4096;

struct Timing {
    double median = 0;
    double floor = 0;
};

// Runs prepare (untimed), the floor and the operation reps times; the medians in milliseconds. The floor runs right
// before each run of the operation, so on a shared machine both meet the same load on the disk; each starts with
// the processor caches cleared.
Timing measure(int reps, const std::function<void()>& floor, const std::function<void()>& prepare,
               const std::function<void()>& op) {
    std::vector<double> floors;
    std::vector<double> samples;
    for (int i = 0; i < reps; ++i) {
        prepare();
        evictCaches();
        floors.push_back(elapsedMs(floor));
        evictCaches();
        samples.push_back(elapsedMs(op));
    }
    return {medianMs(samples), medianMs(floors)};
}

// One read of the whole file's bytes into a buffer of its size. The buffer is allocated once, so the floor is the
// reading alone, not the page faults of a fresh 30 MB allocation.
void readWhole(const QString& path, QByteArray& buffer) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        die("read floor", file.errorString());
    buffer.resize(file.size());
    if (file.read(buffer.data(), buffer.size()) != buffer.size())
        die("read floor", QStringLiteral("short read of %1").arg(path));
}

void writeCopyAndRename(const QString& directory, const QByteArray& bytes) {
    const QByteArray copy = QFile::encodeName(directory + QStringLiteral("/floor.tmp"));
    const QByteArray target = QFile::encodeName(directory + QStringLiteral("/floor.dat"));
    const int fd = ::open(copy.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size() ||
        ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(copy.constData(), target.constData()) != 0)
        die("write floor", QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(copy)));
    const int dirFd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0 || ::close(dirFd) != 0)
        die("write floor", QStringLiteral("cannot flush %1").arg(directory));
}

void report(const char* op, int records, const Timing& timing) {
    std::printf("store_bench op=%s records=%d median_ms=%.3f floor_ms=%.3f ratio=%.2f\n", op, records, timing.median,
                timing.floor, timing.median / timing.floor);
    std::fflush(stdout);
}

void benchSize(int records) {
    QTemporaryDir dir;
    if (!dir.isValid())
        die("temporary directory", dir.errorString());
    RecordMaker maker(static_cast<std::uint32_t>(records));
    RecordFile file(dir.path(), nullptr);
    RecordRewriter rewriter(dir.path(), nullptr);

    QByteArray shuffled;
    for (int i = 0; i < records; ++i)
        shuffled += encodeRecord(maker.next());
    {
        QFile out(file.dataFilePath());
        if (!out.open(QIODevice::WriteOnly) || out.write(shuffled) != shuffled.size())
            die("setup", out.errorString());
    }
    require(file.sortRecords(), "setup sort");

    // Reads take milliseconds even at 100,000 records, so many runs cost little and steady their medians; a write at
    // that size takes a tenth of a second.
    const int readReps = 21;
    const int writeReps = records >= 100000 ? 9 : records >= 10000 ? 15 : 21;
    const auto nothing = [] {};

    QByteArray whole;
    readWhole(file.dataFilePath(), whole);
    const auto readFloor = [&] { readWhole(file.dataFilePath(), whole); };
    const auto writeFloor = [&] { writeCopyAndRename(dir.path(), whole); };

    const Timing count = measure(readReps, readFloor, nothing, [&] { require(file.countLines(), "countLines"); });
    report("countLines", records, count);

    qint64 visited = 0;
    const Timing readAll = measure(readReps, readFloor, nothing, [&] {
        require(file.readRecords([&](int, const RecordLines& lines) { visited += lines.size(); }), "readRecords");
    });
    if (visited != static_cast<qint64>(readReps) * records * FIELDS_PER_RECORD)
        die("readRecords", QStringLiteral("handed over %1 lines").arg(visited));
    report("readRecords", records, readAll);

    // What a list window adds on top: the website of every record decoded onto the end of one text, as the list
    // builds its lines (records/record_list_fill.cpp), and, for a caller that keeps each, as a string of its own.
    qint64 named = 0;
    QString names;
    const Timing readNames = measure(readReps, readFloor, nothing, [&] {
        names.resize(0);
        require(file.readRecords([&](int, const RecordLines& lines) {
            named += !lines.appendField(0, names, LISTED_NAME_CHARACTERS);
            names += QLatin1Char('\n');
        }),
                "readRecords");
    });
    if (named != static_cast<qint64>(readReps) * records)
        die("readRecords(websites)", QStringLiteral("named %1 records").arg(named));
    report("readRecords(websites)", records, readNames);
    named = 0;
    const Timing readNameStrings = measure(readReps, readFloor, nothing, [&] {
        require(file.readRecords([&](int, const RecordLines& lines) { named += lines.field(0).size() > 0; }),
                "readRecords");
    });
    if (named != static_cast<qint64>(readReps) * records)
        die("readRecords(website strings)", QStringLiteral("named %1 records").arg(named));
    report("readRecords(website strings)", records, readNameStrings);

    const Timing readLast =
        measure(readReps, readFloor, nothing, [&] { require(file.readRecord(records), "readRecord"); });
    report("readRecord(last)", records, readLast);

    // A book in random order (edited by hand, or brought from elsewhere) sorted whole: the records as made, before
    // the setup sorted them, written anew before each run, untimed.
    const auto writeShuffled = [&] {
        QFile out(file.dataFilePath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(shuffled) != shuffled.size())
            die("sort(random)", out.errorString());
    };
    const Timing sortRandom =
        measure(writeReps, writeFloor, writeShuffled, [&] { require(file.sortRecords(), "sortRecords"); });
    report("sort(random)", records, sortRandom);

    // Each add adds a record and each removal takes one away, so the file stays at its size.
    const Timing add =
        measure(writeReps, writeFloor, nothing, [&] { require(file.addRecord(maker.next()), "addRecord"); });
    report("add", records, add);

    Record asRead;
    const int middle = records / 2;
    const auto readMiddle = [&] { asRead = require(file.readRecord(middle), "readRecord"); };
    const Timing replace = measure(writeReps, writeFloor, readMiddle, [&] {
        require(rewriter.replaceRecord(middle, asRead, maker.next()), "replaceRecord");
    });
    report("replace(middle)", records, replace);

    const Timing remove = measure(writeReps, writeFloor, readMiddle,
                                  [&] { require(rewriter.removeRecord(middle, asRead), "removeRecord"); });
    report("remove(middle)", records, remove);
    QFile::remove(dir.filePath(QStringLiteral("floor.dat")));

    const qint64 lines = require(file.countLines(), "countLines");
    if (lines != static_cast<qint64>(records) * FIELDS_PER_RECORD)
        die("check", QStringLiteral("the file ended with %1 lines").arg(lines));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {600, 10000, 100000};
    for (int records : sizes)
        benchSize(records);
    return 0;
}
