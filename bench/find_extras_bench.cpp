// Times find as you type over a protected book of 100,000 records (by default) of which a tenth hold extras (notes of
// 1,024 characters, two further web locations, two own fields, two tags), built in memory: the find index is made
// from the records' stored lines as the select window makes it from the book (the extras decoded too), then each
// keystroke of a few find texts is timed from the find to the repainted list panel, as the select window does it. One
// line per keystroke:
//   find_extras_bench records=<N> typed=<text so far> listed=<records> key_ms=<wall> cpu_ms=<this thread's CPU>
// then the slowest keystroke, the time the index took to build and its size:
//   find_extras_bench slowest_key_ms=<x> slowest_key_cpu_ms=<y> target_ms=30 index_ms=<z> finder_keys_mb=<k>
//
// Usage: find_extras_bench [RECORDS [NOTE_CHARACTERS]]

#include "bench/bench_support.h"
#include "bench/record_maker.h"
#include "records/record_finder.h"
#include "records/record_list_fill.h"
#include "records/record_list_panel.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/text_codec.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int noteCharacters = argc > 2 ? QByteArray(argv[2]).toInt() : 1024;

    // The records as a protected book holds them: UTF-8 lines, the twelfth its identity and extras.
    RecordMaker maker(static_cast<std::uint32_t>(records));
    std::vector<QByteArray> blocks;
    blocks.reserve(static_cast<std::size_t>(records));
    for (int i = 0; i < records; ++i) {
        Record record = maker.next();
        record.identity = newIdentity(1000);
        if (i % 10 == 0)
            record.extras = maker.nextExtras(noteCharacters);
        blocks.push_back(encodeRecord(record, BookEncoding::Utf8));
    }

    const QString header = QStringLiteral("Rec.No.  Name\r\n\r\n");
    QElapsedTimer timer;
    timer.start();
    RecordListFill fill;
    fill.lines = header;
    for (int i = 0; i < records; ++i) {
        const RecordLines stored(blocks[static_cast<std::size_t>(i)], BookEncoding::Utf8);
        addListedRecord(fill, i + 1, stored, stored.extras());
    }
    fill.lineStarts.push_back(fill.lines.size());
    RecordFinder finder(fill, header);
    const double indexMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const double keysMb = static_cast<double>(fill.findKeys.size()) / (1024.0 * 1024.0);

    RecordListPanel panel;
    panel.resize(800, 600);
    panel.setListText(fill.lines);
    panel.show();
    QApplication::processEvents();

    double slowest = 0;
    double slowestCpu = 0;
    // Texts found in the fields, in the notes and own fields only, and nowhere (the whole index searched).
    for (const QString& typed : {QStringLiteral("e"), QStringLiteral("bank"), QStringLiteral("recov"),
                                 QStringLiteral("customer"), QStringLiteral("zzzq"), QStringLiteral("a.co")}) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            const double cpuStart = threadCpuMs();
            timer.restart();
            RecordFinder::Found found = finder.find(typed.first(n));
            const int listed = found.matches;
            panel.setListText(std::move(found.text));
            panel.viewport()->repaint();
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const double cpuMs = threadCpuMs() - cpuStart;
            slowest = std::max(slowest, ms);
            slowestCpu = std::max(slowestCpu, cpuMs);
            std::printf("find_extras_bench records=%d typed=%s listed=%d key_ms=%.1f cpu_ms=%.1f\n", records,
                        qPrintable(typed.first(n)), listed, ms, cpuMs);
        }
    }
    std::printf("find_extras_bench slowest_key_ms=%.1f slowest_key_cpu_ms=%.1f target_ms=30 index_ms=%.1f "
                "finder_keys_mb=%.1f\n",
                slowest, slowestCpu, indexMs, keysMb);
    return 0;
}
