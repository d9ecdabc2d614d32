// Times the record windows' extras panel showing and handing back a record's extras: many own fields, and a megabyte
// of notes in lines, in one paragraph and in one word. Offscreen, in a window of the panel's own. One line per case:
//   extras_bench case=<name> set_ms=<x> laid_out_ms=<y> read_ms=<z>
// set: setExtras (the rows built); laid out: until the window has laid out and painted them; read: extras().
// The median of five runs each.
//
// Usage: extras_bench

#include "bench/bench_support.h"
#include "records/record_extras_panel.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

RecordExtras ownFields(int count) {
    RecordExtras extras;
    for (int k = 0; k < count; ++k)
        extras.ownFields.push_back({QStringLiteral("field %1").arg(k), QStringLiteral("value %1").arg(k), k % 3 == 0});
    return extras;
}

RecordExtras notes(const QString& piece) {
    RecordExtras extras;
    while (extras.notes.size() < (1 << 20))
        extras.notes += piece;
    return extras;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<std::pair<const char*, RecordExtras>> cases = {
        {"own_fields_1000", ownFields(1000)},
        {"own_fields_5000", ownFields(5000)},
        {"notes_1mb_lines", notes(QStringLiteral("a line of a long note, with some words on it\n"))},
        {"notes_1mb_paragraph", notes(QStringLiteral("words of one long paragraph "))},
        {"notes_1mb_one_word", notes(QStringLiteral("w"))},
    };
    for (const auto& [name, extras] : cases) {
        std::vector<double> set, laidOut, read;
        for (int run = 0; run < 5; ++run) {
            QWidget window;
            window.resize(1000, 700);
            auto* before = new QLineEdit(&window);
            before->setGeometry(10, 10, 600, 28);
            RecordExtrasPanel panel(ExtrasPanelMode::Edit, &window);
            window.show();
            QApplication::processEvents();
            set.push_back(elapsedMs([&] { panel.setExtras(extras); }));
            laidOut.push_back(elapsedMs([&] {
                QApplication::processEvents();
                window.grab();
            }));
            RecordExtras back;
            read.push_back(elapsedMs([&] { back = panel.extras(); }));
            if (!(back == extras))
                die("round trip", QString::fromLatin1(name));
        }
        std::printf("extras_bench case=%s set_ms=%.1f laid_out_ms=%.1f read_ms=%.1f\n", name, medianMs(set),
                    medianMs(laidOut), medianMs(read));
    }
    return 0;
}
