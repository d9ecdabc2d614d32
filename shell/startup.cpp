#include "shell/startup.h"

#include "platform/clock.h"
#include "platform/line_printer.h"
#include "platform/message_boxes.h"
#include "shell/main_window.h"

#include <QApplication>

int runProgram(const QString& dataDirectory) {
    QtMessageBoxes messages;
    const std::unique_ptr<LinePrinter> printer = makeSystemPrinter();
    SystemClock clock;

    // The frame opens at once, maximized, on the data directory; the message boxes take it as their parent. The
    // program ends when the frame is closed.
    MDIForm1 frame(dataDirectory, PlatformServices{messages, *printer, clock});
    messages.setParentWindow(&frame);
    frame.showMaximized();
    return QApplication::exec();
}
