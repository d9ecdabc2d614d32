#include "shell/main_frame.h"

#include "info/welcome_window.h"
#include "platform/app_info.h"
#include "platform/child_window.h"
#include "platform/menu_command.h"
#include "platform/message_boxes.h"
#include "platform/records_window.h"
#include "platform/secret_clipboard.h"
#include "platform/twips.h"
#include "platform/wait_cursor.h"
#include "shell/book_menu.h"
#include "shell/child_factory.h"
#include "store/book_key.h"
#include "store/earlier_books_cleaning.h"
#include "store/no_core_dumps.h"
#include "store/store_files.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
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
        return true;
    case ChildKind::Help:
    case ChildKind::Welcome:
    case ChildKind::About:
        return false;
    }
    return false;
}

const QKeySequence LOCK_SHORTCUT(Qt::CTRL | Qt::Key_L);
constexpr std::chrono::minutes IDLE_LIMIT(5);

} // namespace

MainFrame::MainFrame(const QString& dataDirectory, const PlatformServices& services, QWidget* parent)
    : QMainWindow(parent)
    , m_key(std::make_shared<BookKey>())
    , m_recordFile(dataDirectory, m_key)
    , m_rewriter(dataDirectory, m_key)
    , m_context{m_selection, m_recordFile, m_rewriter, *this, services}
    , m_protection(dataDirectory, m_key) {
    setObjectName(QStringLiteral("MDIForm1"));
    // Kept on purpose: the frame's caption is "MDIForm1" (docs/kept-behaviour.md).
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
    m_bookMenu = new BookMenu(*this, m_key);
    menuBar()->addMenu(m_bookMenu->menu());
    connect(m_bookMenu->menu(), &QMenu::aboutToShow, this, &MainFrame::updateBookState);
    addSecurityMenu();
    addCommand("xabout", QStringLiteral("About"), ChildKind::About);
    m_commands.append(addMenuCommand(menuBar(), "xexit", QStringLiteral("Exit"), this, &QWidget::close));

    // A permanent widget, so that no passing message covers it. A reader hears its name change as that of a label
    // in the status bar.
    m_bookState = new QLabel(this);
    m_bookState->setObjectName(QStringLiteral("bookState"));
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    statusBar()->addPermanentWidget(m_bookState);

    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &MainFrame::updateMenus);
    // A copied user name or password goes with the key; the clipboard keeps what someone else put there since.
    connect(this, &MainFrame::locked, this, [this] { m_context.platform.clipboard.clearNow(); });

    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(IDLE_LIMIT);
    connect(&m_idleTimer, &QTimer::timeout, this, &MainFrame::idleTimeReached);
    m_freeCheck.setSingleShot(true);
    m_freeCheck.setInterval(0);
    connect(&m_freeCheck, &QTimer::timeout, this, &MainFrame::lockIfFree);
    qApp->installEventFilter(this); // every key and mouse event of the program restarts the idle clock
}

MainFrame::~MainFrame() {
    // The area announces a change of active child while it is torn down; by then this frame is half destroyed, so
    // nothing may reach it. The children go first, while the context they refer to still exists.
    disconnect(m_mdiArea, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    m_lockWhenFree = false;
    // A child may outlive this body (the base class deletes what is left): it must not call back into the frame.
    for (QMdiSubWindow* sub : m_mdiArea->findChildren<QMdiSubWindow*>())
        disconnect(sub, &QObject::destroyed, this, nullptr);
    qDeleteAll(m_mdiArea->subWindowList());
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
    // What a change cut off by a kill left among the earlier books goes now, key or no key.
    finishEarlierBooksCleaning(m_recordFile.directory());
    updateBookState();
    // A protected book is unlocked as the frame opens, once the frame is drawn.
    if (m_protection.kind().partial() == BookKind::Protected)
        QTimer::singleShot(0, this, &MainFrame::ensureUnlocked);
}

void MainFrame::openChild(ChildKind kind) {
    if (isOpen(kind))
        return;
    if (isRecordWindow(kind) && !ensureUnlocked())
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
    // Checked once the child is gone: while it is being destroyed it is no longer a window to ask.
    connect(sub, &QObject::destroyed, this, [this] { m_freeCheck.start(); });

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
    m_securityMenu->menuAction()->setVisible(!ownMenu);
    for (const auto& [kind, sub] : m_children) {
        if (!sub)
            continue;
        if (auto* window = qobject_cast<ChildWindow*>(sub->widget())) {
            for (QAction* action : window->menuActions())
                action->setVisible(window == active);
        }
    }
}

// --- The master password

void MainFrame::setSecuritySeams(const StrengthMeter& strength, const CapsLockState& capsLock) {
    m_strength = &strength;
    m_capsLock = &capsLock;
}

QMenu* MainFrame::bookMenu() const {
    return m_bookMenu->menu();
}

void MainFrame::addSecurityMenu() {
    m_securityMenu = menuBar()->addMenu(QStringLiteral("Security"));
    m_securityMenu->setObjectName(QStringLiteral("securityMenu"));
    m_securityMenu->menuAction()->setObjectName(QStringLiteral("xsecurity"));
    m_setPassword = addMenuCommand(m_securityMenu, "xsetpassword", QStringLiteral("Set Master Password..."), this,
                                   &MainFrame::setMasterPassword);
    m_changePassword = addMenuCommand(m_securityMenu, "xchangepassword", QStringLiteral("Change Master Password..."),
                                      this, &MainFrame::changeMasterPassword);
    m_removePassword = addMenuCommand(m_securityMenu, "xremovepassword", QStringLiteral("Remove Master Password..."),
                                      this, &MainFrame::removeMasterPassword);
    // The menu item only names the key: the frame's own shortcut takes it, also while a record window's menu
    // hides the frame's (a hidden item's shortcut does not fire, and two would make the key ambiguous).
    m_lock = addMenuCommand(m_securityMenu, "xlock",
                            QStringLiteral("Lock\t") + LOCK_SHORTCUT.toString(QKeySequence::NativeText), this,
                            &MainFrame::lockCommand);
    m_lockShortcut = new QShortcut(LOCK_SHORTCUT, this, this, &MainFrame::lockCommand, Qt::ApplicationShortcut);
    m_lockShortcut->setObjectName(QStringLiteral("lockShortcut"));
    connect(m_securityMenu, &QMenu::aboutToShow, this, &MainFrame::updateBookState);
}

void MainFrame::updateBookState() {
    const StoreResult<BookKind> kind = m_protection.kind();
    const bool isProtected = kind.partial() == BookKind::Protected;
    // Asked first, also of a plain book: a key that no longer opens the book is wiped here. The idle clock keeps
    // running then, as "Lock" stays offered, while record windows show what that key opened.
    const bool unlocked = m_protection.isUnlocked() && isProtected;
    if (!isProtected)
        m_idleTimer.stop(); // nothing to lock
    m_setPassword->setEnabled(kind.ok() && !isProtected);
    m_changePassword->setEnabled(isProtected);
    m_removePassword->setEnabled(isProtected);
    m_lock->setEnabled(unlocked || (isProtected && recordWindowsOpen()));
    // A missing book is a plain one to the user: the first record writes it plain.
    m_bookState->setText(!isProtected ? QStringLiteral("Plain book")
                         : unlocked   ? QStringLiteral("Protected, unlocked")
                                      : QStringLiteral("Protected, locked"));
}

void MainFrame::centreOnFrame(QWidget& window) const {
    QRect placed(QPoint(), window.frameGeometry().size());
    placed.moveCenter(frameGeometry().center());
    window.move(placed.topLeft());
}

bool MainFrame::runPasswordWindow(MasterPasswordTask task, MasterPasswordWindow::Apply apply, QString bookPath) {
    // A master password and the key it gives are about to be in memory: no core dump may hold them.
    preventCoreDumps();
    if (bookPath.isEmpty())
        bookPath = m_recordFile.directory() + DATA_FILE_NAME;
    MasterPasswordWindow window(task, bookPath, m_context.platform.messages, SecuritySeams{*m_strength, *m_capsLock},
                                std::move(apply), this);
    // On the frame, and kept there while it is open: as the program starts the window manager may maximize the
    // frame only after this window is shown.
    window.adjustSize();
    centreOnFrame(window);
    m_passwordWindow = &window;
    const bool done = window.exec() == QDialog::Accepted;
    m_passwordWindow = nullptr;
    updateBookState();
    return done;
}

MasterPasswordOutcome MainFrame::outcomeOf(const StoreStatus& status) {
    if (!status.ok()) {
        const StoreError& error = status.error();
        m_context.platform.messages.info(error.message);
        const bool again =
            error.kind == StoreError::Kind::WrongPassword || error.kind == StoreError::Kind::EmptyPassword;
        return again ? MasterPasswordOutcome::TryAgain : MasterPasswordOutcome::GiveUp;
    }
    // A key is held now (unlock, set, change) or no longer (remove): the idle clock runs while one is.
    m_lockWhenFree = false;
    if (m_protection.isUnlocked())
        m_idleTimer.start();
    else
        m_idleTimer.stop();
    return MasterPasswordOutcome::Done;
}

MainFrame::BookAccess MainFrame::unlockBook() {
    const StoreResult<BookKind> kind = m_protection.kind();
    if (kind.partial() != BookKind::Protected || m_protection.isUnlocked())
        return BookAccess::Usable;
    updateBookState(); // a key found stale above is gone: the status says so while the password is asked
    if (!kind.ok()) { // a damaged header: no password opens it
        m_context.platform.messages.info(kind.error().message);
        return BookAccess::Damaged;
    }
    bool damaged = false;
    const bool unlocked = runPasswordWindow(MasterPasswordTask::Unlock, [this, &damaged](MasterPasswords typed) {
        const WaitCursor busy;
        const StoreStatus status = m_protection.unlock(std::move(typed.current));
        damaged = !status.ok() && status.error().kind == StoreError::Kind::DamagedBook;
        return outcomeOf(status);
    });
    return unlocked ? BookAccess::Usable : damaged ? BookAccess::Damaged : BookAccess::GivenUp;
}

bool MainFrame::askMasterPassword(const QString& bookPath, MasterPasswordWindow::Apply apply) {
    return runPasswordWindow(MasterPasswordTask::Unlock, std::move(apply), bookPath);
}

void MainFrame::bookReplaced() {
    outcomeOf({});
    updateBookState();
}

void MainFrame::setMasterPassword() {
    const bool set = runPasswordWindow(MasterPasswordTask::Set, [this](MasterPasswords typed) {
        const WaitCursor busy;
        return outcomeOf(m_protection.setMasterPassword(std::move(typed.replacement), m_kdfCost));
    });
    if (set)
        m_context.platform.messages.info(QStringLiteral("The master password is set."));
}

void MainFrame::changeMasterPassword() {
    if (!ensureUnlocked())
        return;
    const bool changed = runPasswordWindow(MasterPasswordTask::Change, [this](MasterPasswords typed) {
        const WaitCursor busy;
        return outcomeOf(
            m_protection.changeMasterPassword(std::move(typed.current), std::move(typed.replacement), m_kdfCost));
    });
    if (changed)
        m_context.platform.messages.info(QStringLiteral("The master password is changed."));
}

void MainFrame::removeMasterPassword() {
    runPasswordWindow(MasterPasswordTask::Remove, [this](MasterPasswords typed) {
        if (!m_context.platform.messages.confirmContinue())
            return MasterPasswordOutcome::GiveUp;
        const WaitCursor busy;
        return outcomeOf(m_protection.removeMasterPassword(std::move(typed.current)));
    });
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

void MainFrame::lockCommand() {
    if (!m_protection.isUnlocked() && !recordWindowsOpen())
        return;
    if (holdsUnfiledChanges()) {
        m_context.platform.messages.info(
            QStringLiteral("A window holds changes that were not filed. Locking closes it, and they are lost."));
        if (!m_context.platform.messages.confirmContinue())
            return;
    }
    lockNow();
}

void MainFrame::lockNow() {
    m_lockWhenFree = false;
    m_idleTimer.stop();
    m_protection.lock();
    closeRecordWindows();
    updateBookState();
    emit locked();
}

void MainFrame::closeRecordWindows() {
    for (const auto& [kind, sub] : m_children)
        if (isRecordWindow(kind) && sub && !sub->isHidden())
            sub->close();
}

bool MainFrame::closeRecordWindowsForChange() {
    if (holdsUnfiledChanges()) {
        m_context.platform.messages.info(
            QStringLiteral("A window holds changes that were not filed. Going on closes it, and they are lost."));
        if (!m_context.platform.messages.confirmContinue())
            return false;
    }
    closeRecordWindows();
    return true;
}

// The timer may fire inside the event loop of a modal box, one a record window's button opened and waits on: the
// lock then would close that window under its waiting code. So the lock waits for every modal window (and menu) to
// close, and for every window holding unfiled changes (nothing typed is dropped unasked); a modal window that shows
// records closes now, as Cancel. The clock runs only while a key is held or was found stale since: in both cases the
// record windows show what it opened.
void MainFrame::idleTimeReached() {
    m_lockWhenFree = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && showsRecords(*dialog))
            dialog->reject();
    }
    // Looked at from the event loop: a box closed just now is still running its own.
    m_freeCheck.start();
}

void MainFrame::lockIfFree() {
    if (!m_lockWhenFree)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || holdsUnfiledChanges())
        return; // looked at again when a window closes
    lockNow();
}

bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (m_idleTimer.isActive())
            m_idleTimer.start();
        break;
    case QEvent::Hide: // a modal window or a menu closing may free the lock that waits
        if (m_lockWhenFree && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            m_freeCheck.start();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == this && m_passwordWindow)
            centreOnFrame(*m_passwordWindow);
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && m_opened && isActiveWindow())
        updateBookState();
}
