#include "platform/child_window.h"

#include "platform/line_edit_wipe.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiSubWindow>

ChildWindow::~ChildWindow() {
    // The derived window is gone, its boxes not yet: no signal reaches it (the wipe sends none).
    wipeLineEdits(*this);
}

void ChildWindow::closeWindow() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

QList<QAction*> ChildWindow::menuActions() const {
    QList<QAction*> actions = m_more;
    if (m_exit)
        actions.prepend(m_exit);
    return actions;
}

void ChildWindow::addExitCommand(const char* name) {
    m_exit = new QAction(QCoreApplication::translate("ChildWindow", "Exit"), this);
    m_exit->setObjectName(QString::fromLatin1(name));
    connect(m_exit, &QAction::triggered, this, &ChildWindow::closeWindow);
}
