#include "shell/startup.h"

#include "platform/message_boxes.h"
#include "shell/main_window.h"

#include <QApplication>

int runProgram(const QString& dataDirectory) {
    QtMessageBoxes messages;

    // The terms gate comes first, here: frmAgree either opens the frame at once (terms accepted before) or asks,
    // and leaves the program when the terms are not accepted.
    MDIForm1 frame(dataDirectory, messages);
    messages.setParentWindow(&frame);
    frame.showMaximized();
    return QApplication::exec();
}
