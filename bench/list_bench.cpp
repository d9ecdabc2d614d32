// Times the opening of the select window over books of 1,000 and 100,000 records with realistic field lengths, from
// the menu command to the first paint of its list, and the program's resident memory grown by it. The real frame
// runs offscreen as the GUI tests run it (GuiFrame, with their recording stand-ins for the outside world). One line
// per run:
//   list_bench records=<N> long_mb=<L> protected=<0|1> extras=<0|1> run=<i> open_ms=<x> rss_growth_mb=<y>
//   book_mb=<z> growth_per_book=<y/z>
// and per book the median open time with its ratio to the first book's.
//
// Usage: list_bench [RECORDS[:LONG_MB[:p|pe]]...]   (default: 1000 100000 100000:0:p 100000:0:pe). RECORDS:LONG_MB
// gives the first record a website name of LONG_MB megabytes (e.g. 1000 1000:20 compares a book with such a name with
// one without); a third part "p" protects the book with a master password first (unlocked, as after the unlock window),
// "pe" also gives a tenth of its records extras (bench/record_maker.h: notes of 1,024 characters, own fields, tags).
// Three runs per book, each in a window opened afresh; the memory of the first run is the one that counts, later
// runs reuse what the closed window gave back.

#include "bench/book_writer.h"
#include "gui_frame.h"
#include "records/one_time_code_view.h"
#include "records/view_window.h"
#include "shell/main_frame.h"
#include "store/book_protection.h"
#include "store/record_file.h"
#include "store/text_codec.h"
#include "store_fixture.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

double residentMb() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        die("memory", statm.errorString());
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Notes the first paint of a list panel's viewport (the panel is "Text1"): the moment its lines show.
class ListPaintWatcher : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->parentWidget() && widget->parentWidget()->objectName() == QLatin1StringView("Text1"))
                painted = true;
        }
        return false;
    }
};

// The view window of the first record holding a one-time code, from the command to the code drawn.
std::vector<double> viewWithCode(GuiFrame& gui, int runs) {
    MainFrame& frame = gui.frame();
    int number = 0;
    require(frame.book().recordFile().readRecords([&](int n, const RecordLines& lines) {
        if (number == 0 && !lines.extras().oneTimeCode.isEmpty())
            number = n;
    }),
            "find a record with a code");
    if (number == 0)
        die("view", QStringLiteral("no record holds a code"));
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        frame.context().selection.selectedRecord = number;
        QElapsedTimer timer;
        timer.start();
        frame.openChild(ChildKind::View);
        auto* view = qobject_cast<ViewWindow*>(frame.child(ChildKind::View));
        if (!view || !view->oneTimeCode)
            die("view", QStringLiteral("no view window with a code"));
        // Until the code is worked out and drawn (the widget rendered as the screen would get it).
        while (view->oneTimeCode->shownCode().isEmpty()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 60000)
                die("view", QStringLiteral("the code did not show within a minute"));
        }
        if (view->oneTimeCode->grab().isNull())
            die("view", QStringLiteral("the code could not be drawn"));
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        frame.mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return times;
}

struct BookSize {
    int records = 0;
    int longMb = 0;
    bool isProtected = false;
    bool withExtras = false;
};

double benchSize(const BookSize& book, int runs, bool quiet = false) {
    const auto [records, longMb, isProtected, withExtras] = book;
    GuiFrame gui;
    RecordFile file(gui.dir(), nullptr);
    // Extras go only into a protected book: the records that hold them are added once it is.
    const int extrasRecords = withExtras ? records / 10 : 0;
    writeBook(file.dataFilePath(), records - extrasRecords, longMb);
    if (!file.sortRecords().ok())
        die("setup", QStringLiteral("sort"));

    MainFrame& frame = gui.frame();
    if (isProtected && !frame.protection().setMasterPassword(QStringLiteral("list bench"), TEST_KDF_COST).ok())
        die("setup", QStringLiteral("protect"));
    if (extrasRecords > 0) {
        RecordMaker maker(static_cast<std::uint32_t>(extrasRecords));
        QList<Record> added;
        for (int i = 0; i < extrasRecords; ++i) {
            Record record = maker.next();
            record.extras = maker.nextExtras();
            added.append(record);
        }
        require(frame.book().recordFile().addRecords(added), "add the records with extras");
    }
    const double bookMb = static_cast<double>(QFile(file.dataFilePath()).size()) / (1024.0 * 1024.0);
    frame.resize(1280, 1024);
    gui.closeAllChildren();
    QApplication::processEvents();

    auto* command = frame.menuBar()->findChild<QAction*>(QStringLiteral("xselect"));
    if (!command)
        die("setup", QStringLiteral("no Select command"));
    ListPaintWatcher watcher;
    qApp->installEventFilter(&watcher);

    std::vector<double> times;
    for (int run = 1; run <= runs; ++run) {
        watcher.painted = false;
        const double before = residentMb();
        QElapsedTimer timer;
        timer.start();
        command->trigger();
        while (!watcher.painted) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (timer.elapsed() > 60000)
                die("open", QStringLiteral("the list did not show within a minute"));
        }
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double growth = residentMb() - before;
        times.push_back(ms);
        if (!quiet)
            std::printf(
                "list_bench records=%d long_mb=%d protected=%d extras=%d run=%d open_ms=%.1f rss_growth_mb=%.1f "
                "book_mb=%.1f growth_per_book=%.2f\n",
                records, longMb, int(isProtected), int(withExtras), run, ms, growth, bookMb, growth / bookMb);
        std::fflush(stdout);
        if (!gui.boxes.shown.isEmpty())
            die("open", gui.boxes.shown.join(QLatin1Char('|')));
        frame.mdiArea()->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    qApp->removeEventFilter(&watcher);
    if (withExtras && !quiet) {
        const std::vector<double> view = viewWithCode(gui, runs);
        std::printf("list_bench records=%d protected=1 extras=1 view_with_code_median_ms=%.1f\n", records,
                    view[view.size() / 2]);
        std::fflush(stdout);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<BookSize> books;
    for (int i = 1; i < argc; ++i) {
        const QList<QByteArray> parts = QByteArray(argv[i]).split(':');
        books.push_back(
            {parts[0].toInt(), parts.value(1).toInt(), parts.value(2).startsWith('p'), parts.value(2) == "pe"});
    }
    if (books.empty())
        books = {{1000, 0, false}, {100000, 0, false}, {100000, 0, true}, {100000, 0, true, true}};
    // The first window the program opens also loads fonts and styles: that is paid before anything is timed.
    benchSize({10, 0, false, false}, 1, true);
    double first = 0;
    const int runs =
        qEnvironmentVariableIntValue("LIST_BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("LIST_BENCH_RUNS") : 3;
    for (const BookSize& book : books) {
        const double median = benchSize(book, runs);
        if (first == 0)
            first = median;
        std::printf("list_bench records=%d long_mb=%d protected=%d extras=%d median_open_ms=%.1f ratio_to_first=%.2f\n",
                    book.records, book.longMb, int(book.isProtected), int(book.withExtras), median, median / first);
    }
    return 0;
}
