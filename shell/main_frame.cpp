#include "shell/main_frame.h"

#include "info/welcome_window.h"
#include "platform/app_info.h"
#include "platform/child_window.h"
#include "platform/message_boxes.h"
#include "platform/secret_clipboard.h"
#include "platform/twips.h"
#include "shell/child_factory.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShowEvent>

namespace {

// A child without a control box gets no system menu and no window buttons at all, also in the menu bar's corner
// when it is maximized: restoring or minimizing it there would un-maximize every child, and windows opened after
// that would come up at their small restored size.
Qt::WindowFlags subWindowFlags(const ChildWindowTraits& traits) {
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (!traits.controlBox)
        return flags;
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (traits.minimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (traits.maximizeButton)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

MainFrame::MainFrame(const QString& dataDirectory, const PlatformServices& services, QWidget* parent)
    : QMainWindow(parent)
    , m_recordFile(dataDirectory)
    , m_rewriter(dataDirectory)
    , m_context{m_selection, m_recordFile, m_rewriter, *this, services} {
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(QStringLiteral("MDIForm1"));
    resize(twipsSize(4680, 3090)); // the restored size; the program shows the frame maximized

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

    menuBar()->setNativeMenuBar(false);
    addCommand("xfrmhelp1", QStringLiteral("Help"), ChildKind::Help);
    addCommand("xselect", QStringLiteral("Select"), ChildKind::Select);
    addCommand("xadd", QStringLiteral("Add Name"), ChildKind::Add);
    addCommand("xedit", QStringLiteral("Edit/Delete Name"), ChildKind::EditList);
    addCommand("xsort", QStringLiteral("Print"), ChildKind::Print);
    addCommand("xabout", QStringLiteral("About"), ChildKind::About);
    auto* exit = menuBar()->addAction(QStringLiteral("Exit"));
    exit->setObjectName(QStringLiteral("xexit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    m_commands.append(exit);

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MainFrame::updateMenus);
}

MainFrame::~MainFrame() {
    // The area announces a change of active child while it is torn down; by then this frame is half destroyed, so
    // nothing may reach it. The children go first, while the context they refer to still exists.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    qDeleteAll(m_mdiArea->subWindowList());
}

void MainFrame::addCommand(const char* name, const QString& text, ChildKind kind) {
    auto* action = menuBar()->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, [this, kind] { openChild(kind); });
    m_commands.append(action);
}

void MainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_opened && !event->spontaneous()) {
        m_opened = true;
        onOpened();
    }
}

void MainFrame::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        m_context.platform.clipboard.clearNow();
}

void MainFrame::onOpened() {
    m_context.platform.messages.setCaption(applicationTitle());
    openChild(ChildKind::Welcome);
    if (auto* welcome = qobject_cast<WelcomeWindow*>(child(ChildKind::Welcome)))
        welcome->versionLabel->setText(versionLine());
}

void MainFrame::openChild(ChildKind kind) {
    if (isOpen(kind))
        return;
    if (ChildWindow* window = createChild(kind, m_context))
        hostChild(kind, window);
}

bool MainFrame::hostChild(ChildKind kind, ChildWindow* window) {
    if (isOpen(kind)) {
        delete window;
        return false;
    }
    const ChildWindowTraits traits = window->traits();
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    const bool maximize = traits.maximized || (current && !current->isHidden() && current->isMaximized());

    // A window that chose its focus control in its constructor would be shown by the area the moment it is added,
    // before it is placed and sized; the focus is handed back once it is shown.
    QPointer<QWidget> focus = window->focusWidget();
    if (focus)
        focus->clearFocus();

    window->setWindowTitle(traits.caption);
    QMdiSubWindow* sub = m_mdiArea->addSubWindow(window, subWindowFlags(traits));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(traits.caption);
    const QRect client = twipsRect(traits.clientTwips.x(), traits.clientTwips.y(), traits.clientTwips.width(),
                                   traits.clientTwips.height());
    const QMargins frame = sub->contentsMargins();
    sub->setGeometry(QRect(client.topLeft(), client.size().grownBy(frame)));

    for (QAction* action : window->menuActions()) {
        action->setVisible(false);
        menuBar()->addAction(action);
    }
    m_children[kind] = sub;

    // Shown first: a sub-window maximized before it is visible keeps its normal geometry. The area maximizes a
    // new child on its own when the current one is, so a normal child must say so.
    sub->show();
    if (maximize)
        sub->showMaximized();
    else
        sub->showNormal();
    m_mdiArea->setActiveSubWindow(sub);
    if (focus)
        focus->setFocus();
    updateMenus();
    return true;
}

void MainFrame::bringToFront(ChildKind kind) {
    if (QMdiSubWindow* sub = subWindow(kind))
        m_mdiArea->setActiveSubWindow(sub);
}

void MainFrame::closeChild(ChildKind kind) {
    if (QMdiSubWindow* sub = subWindow(kind))
        sub->close();
}

bool MainFrame::isOpen(ChildKind kind) const {
    return subWindow(kind) != nullptr;
}

QMdiSubWindow* MainFrame::subWindow(ChildKind kind) const {
    const auto it = m_children.find(kind);
    if (it == m_children.end() || !it->second || it->second->isHidden())
        return nullptr; // a closed sub-window is hidden at once and deleted a little later
    return it->second;
}

ChildWindow* MainFrame::child(ChildKind kind) const {
    QMdiSubWindow* sub = subWindow(kind);
    return sub ? qobject_cast<ChildWindow*>(sub->widget()) : nullptr;
}

void MainFrame::updateMenus() {
    // The current child, not the signal's argument: the area reports "none" whenever the frame loses activation,
    // for instance to a message box, and the menu must not change then.
    QMdiSubWindow* current = m_mdiArea->currentSubWindow();
    ChildWindow* active = current && !current->isHidden() ? qobject_cast<ChildWindow*>(current->widget()) : nullptr;
    const bool ownMenu = active && !active->menuActions().isEmpty();
    for (QAction* command : std::as_const(m_commands))
        command->setVisible(!ownMenu);
    for (const auto& [kind, sub] : m_children) {
        if (!sub)
            continue;
        if (auto* window = qobject_cast<ChildWindow*>(sub->widget())) {
            for (QAction* action : window->menuActions())
                action->setVisible(window == active);
        }
    }
}
