#include "shell/startup.h"

#include "platform/accessibility.h"
#include "platform/clock.h"
#include "platform/desktop_opener.h"
#include "platform/file_chooser.h"
#include "platform/line_printer.h"
#include "platform/message_boxes.h"
#include "platform/print_progress.h"
#include "platform/secret_clipboard.h"
#include "platform/security_seams.h"
#include "platform/system_info.h"
#include "shell/data_location.h"
#include "shell/license_window.h"
#include "shell/main_frame.h"

#include <QApplication>
#include <QIcon>

#include <memory>

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/varnolet/varnolet-%1.png").arg(size), QSize(size, size));
    return icon;
}

int runProgram(const QString& programDirectory) {
    installAccessibility();
    const DataLocation where = findDataLocation(programDirectory);
    QtMessageBoxes messages;
    const std::unique_ptr<LinePrinter> printer = makeSystemPrinter();
    QtPrintProgress progress;
    SystemClock clock;
    QtDesktopOpener desktop;
    NoKeyValues keyValues;
    SystemProgramLauncher launcher;
    QtSecretClipboard clipboard;
    QtFileChooser files;
    ZxcvbnStrengthMeter strength;
    PlatformCapsLockState capsLock;

    QApplication::setWindowIcon(programIcon());
    QGuiApplication::setDesktopFileName(DESKTOP_ENTRY_ID);

    // The terms gate comes first; the frame opens, maximized, once the terms are accepted, and the program ends
    // when the frame is closed. Not accepting them ends the program at once.
    std::unique_ptr<MainFrame> frame;
    LicenseWindow agree(where.dataDirectory, where.termsDirectory, messages);
    messages.setParentWindow(&agree);
    QObject::connect(&agree, &LicenseWindow::accepted, &agree, [&] {
        frame = std::make_unique<MainFrame>(
            where.dataDirectory, PlatformServices{messages, *printer, progress, clock, desktop, keyValues, launcher,
                                                  clipboard, files, strength, capsLock, std::nullopt});
        messages.setParentWindow(frame.get());
        frame->showMaximized();
    });
    QObject::connect(&agree, &LicenseWindow::declined, &agree, [] { QCoreApplication::exit(0); });
    agree.load();
    const int code = QApplication::exec();
    // The frame's windows refer to the services above; it goes first.
    frame.reset();
    return code;
}
