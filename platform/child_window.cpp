#include "platform/child_window.h"

#include <QMdiSubWindow>

void ChildWindow::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}
