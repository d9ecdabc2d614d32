#pragma once

#include "bench/bench_support.h"
#include "bench/record_maker.h"
#include "gui_message_boxes.h"
#include "gui_platform.h"
#include "gui_printer.h"
#include "platform/platform_services.h"
#include "shell/main_frame.h"
#include "store/text_codec.h"

#include <QFile>

#include <memory>

// What the window benchmarks share: a book of realistic records, and the real frame speaking to the GUI tests'
// stand-ins for the outside world.

inline void writeBook(const QString& path, int records) {
    RecordMaker maker(static_cast<std::uint32_t>(records));
    QByteArray bytes;
    for (int i = 0; i < records; ++i)
        bytes += encodeRecord(maker.next());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        die("setup", out.errorString());
}

struct BenchFrame {
    explicit BenchFrame(const QString& dataDirectory)
        : frame(dataDirectory,
                PlatformServices{boxes, printer, progress, clock, desktop, keyValues, launcher, clipboard}) {}

    RecordingMessageBoxes boxes;
    RecordingPrinter printer;
    RecordingPrintProgress progress;
    FixedClock clock;
    RecordingDesktopOpener desktop;
    FakeKeyValues keyValues;
    RecordingLauncher launcher;
    RecordingSecretClipboard clipboard;
    MainFrame frame;
};
