#include "platform/child_window.h"

#include <QAction>
#include <QMdiSubWindow>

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
    m_exit = new QAction(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QString::fromLatin1(name));
    connect(m_exit, &QAction::triggered, this, &ChildWindow::closeWindow);
}
