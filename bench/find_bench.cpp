// Times the select window's find box over a book of 100,000 records (by default) with realistic fields: each
// keystroke of a few find texts, from the key to the list's repaint, and the memory the narrowed list and the
// finder take beside the whole list's text. One line per keystroke:
//   find_bench records=<N> typed=<text so far> listed=<lines> key_ms=<wall> cpu_ms=<this thread's CPU time>
// (on a loaded machine the wall time counts other programs' turns too; the CPU time does not)
// then the slowest keystroke, and the memory figures:
//   find_bench list_text_mb=<whole list> finder_keys_mb=<keys> widest_found_mb=<largest narrowed list> ...
//
// Usage: find_bench [RECORDS]

#include "bench/book_writer.h"
#include "gui_frame.h"
#include "records/list_window.h"
#include "records/record_list_fill.h"
#include "records/record_list_panel.h"
#include "shell/main_frame.h"
#include "store/record_file.h"
#include "store/text_codec.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QtTest>

#include <cstdio>
#include <ctime>

namespace {

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double textMb(const QString& text) {
    return static_cast<double>(text.size()) * 2 / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int records = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    GuiFrame gui;
    RecordFile file(gui.dir(), nullptr);
    writeBook(file.dataFilePath(), records);
    if (!file.sortRecords().ok())
        die("setup", QStringLiteral("sort"));

    MainFrame& frame = gui.frame();
    frame.resize(1280, 1024);
    gui.closeAllChildren();
    QApplication::processEvents();
    frame.menuBar()->findChild<QAction*>(QStringLiteral("xselect"))->trigger();
    QApplication::processEvents();
    auto* list = qobject_cast<ListWindow*>(frame.mdiArea()->currentSubWindow()->widget());
    if (!list)
        die("setup", QStringLiteral("no select window"));
    const double wholeMb = textMb(list->recordList->listText());

    double slowest = 0;
    double slowestCpu = 0;
    double widestMb = 0;
    for (const QString& typed : {QStringLiteral("e"), QStringLiteral("bank"), QStringLiteral("exam"),
                                 QStringLiteral("zzzq"), QStringLiteral("a.co")}) {
        list->findBox->clear();
        QApplication::processEvents();
        for (QChar c : typed) {
            QElapsedTimer timer;
            const double cpuStart = threadCpuMs();
            timer.start();
            QTest::keyClicks(list->findBox, QString(c));
            list->recordList->viewport()->repaint();
            const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            const double cpuMs = threadCpuMs() - cpuStart;
            slowest = std::max(slowest, ms);
            slowestCpu = std::max(slowestCpu, cpuMs);
            widestMb = std::max(widestMb, textMb(list->recordList->listText()));
            std::printf("find_bench records=%d typed=%s listed=%d key_ms=%.1f cpu_ms=%.1f\n", records,
                        qPrintable(list->findBox->text()), list->recordList->lineCount() - 3, ms, cpuMs);
        }
    }
    // Clearing the box shows the whole list again: the longest update there is.
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(list->findBox, Qt::Key_Escape);
    list->recordList->viewport()->repaint();
    const double clearMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("find_bench records=%d escape_ms=%.1f slowest_key_ms=%.1f slowest_key_cpu_ms=%.1f target_ms=30\n",
                records, clearMs, std::max(slowest, clearMs), slowestCpu);
    const RecordListFill fill = listRecords(file);
    const double keysMb = (static_cast<double>(fill.findKeys.size()) +
                           static_cast<double>(fill.keyEnds.size() + fill.lineStarts.size()) * sizeof(qsizetype)) /
                          (1024.0 * 1024.0);
    std::printf("find_bench list_text_mb=%.1f widest_found_mb=%.1f finder_keys_mb=%.1f\n", wholeMb, widestMb, keysMb);
    return 0;
}
