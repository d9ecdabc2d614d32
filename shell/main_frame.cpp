#include "shell/main_frame.h"

#include "info/welcome_window.h"
#include "platform/app_info.h"
#include "platform/child_window.h"
#include "platform/menu_command.h"
#include "platform/message_boxes.h"
#include "platform/secret_clipboard.h"
#include "platform/twips.h"
#include "shell/book_menu.h"
#include "shell/child_factory.h"
#include "shell/copy_merge_command.h"
#include "shell/security_menu.h"
#include "store/earlier_books_cleaning.h"
#include "store/keeper_id.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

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

// The windows that show or take the book's records: closed when the book is locked, and opened only once it is
// unlocked.
bool isRecordWindow(ChildKind kind) {
    switch (kind) {
    case ChildKind::Select:
    case ChildKind::View:
    case ChildKind::Add:
    case ChildKind::EditList:
    case ChildKind::Edit:
    case ChildKind::Print:
    case ChildKind::Check:
        return true;
    case ChildKind::Help:
    case ChildKind::Welcome:
    case ChildKind::About:
        return false;
    }
    return false;
}

} // namespace

MainFrame::MainFrame(const QString& dataDirectory, const PlatformServices& services, QWidget* parent)
    : QMainWindow(parent)
    , m_book(dataDirectory, services.clock)
    , m_context{m_selection,       m_book.recordFile(),
                m_book.rewriter(), *this,
                services,          [this] { return m_book.protection().kind().partial() == BookKind::Protected; }} {
    setObjectName(QStringLiteral("MDIForm1"));
    // Kept on purpose: the frame's caption is "MDIForm1" (docs/kept-behaviour.md).
    setWindowTitle(QCoreApplication::translate("MainFrame", "MDIForm1"));
    resize(twipsSize(4680, 3090)); // the restored size; the program shows the frame maximized

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

    menuBar()->setNativeMenuBar(false);
    addCommand("xfrmhelp1", QCoreApplication::translate("MainFrame", "Help"), ChildKind::Help);
    addCommand("xselect", QCoreApplication::translate("MainFrame", "Select"), ChildKind::Select);
    addCommand("xadd", QCoreApplication::translate("MainFrame", "Add Name"), ChildKind::Add);
    addCommand("xedit", QCoreApplication::translate("MainFrame", "Edit/Delete Name"), ChildKind::EditList);
    addCommand("xsort", QCoreApplication::translate("MainFrame", "Print"), ChildKind::Print);
    m_security = new SecurityMenu(m_book, *this, services, *this);
    m_bookMenu = new BookMenu(m_book, *m_security, *this, services, *this);
    menuBar()->addMenu(m_bookMenu->menu());
    connect(m_bookMenu->menu(), &QMenu::aboutToShow, m_security, &SecurityMenu::updateBookState);
    connect(m_bookMenu, &BookMenu::checkBookRequested, this, &MainFrame::checkBook);
    connect(m_bookMenu, &BookMenu::bookChanged, this, &MainFrame::bookChanged);
    connect(m_security, &SecurityMenu::bookChanged, this, &MainFrame::bookChanged);
    menuBar()->addMenu(m_security->menu());
    addCommand("xabout", QCoreApplication::translate("MainFrame", "About"), ChildKind::About);
    m_commands.append(
        addMenuCommand(menuBar(), "xexit", QCoreApplication::translate("MainFrame", "Exit"), this, &QWidget::close));

    // A permanent widget, so that no passing message covers it. A reader hears its name change as that of a label
    // in the status bar.
    m_bookState = new QLabel(this);
    m_bookState->setObjectName(QStringLiteral("bookState"));
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->addPermanentWidget(m_bookState);
    connect(m_security, &SecurityMenu::bookStateChanged, m_bookState, &QLabel::setText);
    connect(m_security, &SecurityMenu::locked, this, &MainFrame::locked);

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MainFrame::updateMenus);
    // A copied user name or password goes with the key; the clipboard keeps what someone else put there since.
    connect(this, &MainFrame::locked, this, [this] { m_context.platform.clipboard.clearNow(); });
}

MainFrame::~MainFrame() {
    // The area announces a change of active child while it is torn down; by then this frame is half destroyed, so
    // nothing may reach it. The children go first, while the context they refer to still exists.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    // A child may outlive this body (the base class deletes what is left): it must not call back into the frame.
    for (QMdiSubWindow* sub : m_mdiArea->findChildren<QMdiSubWindow*>())
        disconnect(sub, &QObject::destroyed, this, nullptr);
    qDeleteAll(m_mdiArea->subWindowList());
    // The menus work on the book, which goes before the base class deletes what is left.
    delete m_bookMenu;
    delete m_security;
}

void MainFrame::addCommand(const char* name, const QString& text, ChildKind kind) {
    m_commands.append(addMenuCommand(menuBar(), name, text, this, [this, kind] { openChild(kind); }));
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
    // The data directory's id names the earlier books it keeps, which a synced folder shares with other machines.
    makeKeeperId(m_book.directory());
    // What a change cut off by a kill left among the earlier books goes now, key or no key.
    finishEarlierBooksCleaning(m_book.directory());
    m_security->updateBookState();
    // A protected book is unlocked as the frame opens, once the frame is drawn; then the copies a sync tool left
    // beside the book are offered for a merge.
    const bool unlockFirst = m_book.protection().kind().partial() == BookKind::Protected;
    QTimer::singleShot(0, this, [this, unlockFirst] {
        if (!unlockFirst || m_security->ensureUnlocked())
            m_bookMenu->copyMerge().offer();
    });
}

void MainFrame::changeFiled() {
    bookChanged();
    QTimer::singleShot(0, this, [this] { m_bookMenu->copyMerge().offer(); });
}

void MainFrame::openChild(ChildKind kind) {
    if (isOpen(kind))
        return;
    if (isRecordWindow(kind) && !m_security->ensureUnlocked())
        return;
    ChildWindow* window =
        kind == ChildKind::Check ? new CheckBookWindow(m_context, m_checkChoices) : createChild(kind, m_context);
    if (window)
        hostChild(kind, window);
}

void MainFrame::checkBook() {
    openChild(ChildKind::Check);
    bringToFront(ChildKind::Check);
    bookChanged();
}

void MainFrame::bookChanged() {
    if (auto* check = qobject_cast<CheckBookWindow*>(child(ChildKind::Check)))
        check->runCheck();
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
    // Checked once the child is gone: while it is being destroyed it is no longer a window to ask.
    connect(sub, &QObject::destroyed, this, [this] { m_security->windowClosed(); });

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
    m_bookMenu->menu()->menuAction()->setVisible(!ownMenu);
    m_security->menu()->menuAction()->setVisible(!ownMenu);
    for (const auto& [kind, sub] : m_children) {
        if (!sub)
            continue;
        if (auto* window = qobject_cast<ChildWindow*>(sub->widget())) {
            for (QAction* action : window->menuActions())
                action->setVisible(window == active);
        }
    }
}

QMenu* MainFrame::bookMenu() const {
    return m_bookMenu->menu();
}

QMenu* MainFrame::securityMenu() const {
    return m_security->menu();
}

QShortcut* MainFrame::lockShortcut() const {
    return m_security->lockShortcut();
}

IdleLock& MainFrame::idleLock() const {
    return m_security->idleLock();
}

bool MainFrame::holdsUnfiledChanges() const {
    for (const auto& [kind, sub] : m_children) {
        if (!sub || sub->isHidden())
            continue;
        if (auto* window = qobject_cast<ChildWindow*>(sub->widget()); window && window->hasUnfiledChanges())
            return true;
    }
    return false;
}

bool MainFrame::recordWindowsOpen() const {
    for (const auto& [kind, sub] : m_children)
        if (isRecordWindow(kind) && sub && !sub->isHidden())
            return true;
    return false;
}

void MainFrame::closeRecordWindows() {
    for (const auto& [kind, sub] : m_children)
        if (isRecordWindow(kind) && sub && !sub->isHidden())
            sub->close();
}

void MainFrame::closeRecordWindowsBeforeChange() {
    for (const auto& [kind, sub] : m_children)
        if (isRecordWindow(kind) && kind != ChildKind::Check && sub && !sub->isHidden())
            sub->close();
}

void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_opened && isActiveWindow())
        m_security->updateBookState();
}
