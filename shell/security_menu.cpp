#include "shell/security_menu.h"

#include "platform/menu_command.h"
#include "platform/message_boxes.h"
#include "platform/records_window.h"
#include "platform/security_seams.h"
#include "platform/wait_cursor.h"
#include "shell/idle_lock.h"
#include "shell/record_windows.h"
#include "store/book.h"
#include "store/no_core_dumps.h"
#include "store/store_files.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QShortcut>

namespace {

const QKeySequence LOCK_SHORTCUT(Qt::CTRL | Qt::Key_L);

} // namespace

SecurityMenu::SecurityMenu(Book& book, RecordWindows& windows, const PlatformServices& services, QWidget& window)
    : QObject(&window)
    , m_book(book)
    , m_windows(windows)
    , m_services(services)
    , m_window(window)
    , m_idleLock(new IdleLock(this)) {
    m_menu = new QMenu(QCoreApplication::translate("SecurityMenu", "Security"), &window);
    m_menu->setObjectName(QStringLiteral("securityMenu"));
    m_menu->menuAction()->setObjectName(QStringLiteral("xsecurity"));
    m_setPassword =
        addMenuCommand(m_menu, "xsetpassword", QCoreApplication::translate("SecurityMenu", "Set Master Password..."),
                       this, &SecurityMenu::setMasterPassword);
    m_changePassword = addMenuCommand(m_menu, "xchangepassword",
                                      QCoreApplication::translate("SecurityMenu", "Change Master Password..."), this,
                                      &SecurityMenu::changeMasterPassword);
    m_removePassword = addMenuCommand(m_menu, "xremovepassword",
                                      QCoreApplication::translate("SecurityMenu", "Remove Master Password..."), this,
                                      &SecurityMenu::removeMasterPassword);
    // The menu item only names the key: the frame's own shortcut takes it, also while a record window's menu
    // hides the frame's (a hidden item's shortcut does not fire, and two would make the key ambiguous).
    m_lock = addMenuCommand(m_menu, "xlock",
                            QCoreApplication::translate("SecurityMenu", "Lock\t") +
                                LOCK_SHORTCUT.toString(QKeySequence::NativeText),
                            this, &SecurityMenu::lockCommand);
    m_lockShortcut = new QShortcut(LOCK_SHORTCUT, &window, this, &SecurityMenu::lockCommand, Qt::ApplicationShortcut);
    m_lockShortcut->setObjectName(QStringLiteral("lockShortcut"));
    connect(m_menu, &QMenu::aboutToShow, this, &SecurityMenu::updateBookState);

    connect(m_idleLock, &IdleLock::idle, this, &SecurityMenu::idleTimeReached);
    m_freeCheck.setSingleShot(true);
    m_freeCheck.setInterval(0);
    connect(&m_freeCheck, &QTimer::timeout, this, &SecurityMenu::lockIfFree);
    // A window closing may free the lock that waits; the password window stays centred on the frame.
    qApp->installEventFilter(this);
}

SecurityMenu::~SecurityMenu() {
    qApp->removeEventFilter(this);
}

void SecurityMenu::updateBookState() {
    BookProtection& protection = m_book.protection();
    const StoreResult<BookKind> kind = protection.kind();
    const bool isProtected = kind.partial() == BookKind::Protected;
    // Asked first, also of a plain book: a key that no longer opens the book is wiped here. The idle clock keeps
    // running then, as "Lock" stays offered, while record windows show what that key opened.
    const bool unlocked = protection.isUnlocked() && isProtected;
    if (!isProtected)
        m_idleLock->stop(); // nothing to lock
    m_setPassword->setEnabled(kind.ok() && !isProtected);
    m_changePassword->setEnabled(isProtected);
    m_removePassword->setEnabled(isProtected);
    m_lock->setEnabled(unlocked || (isProtected && m_windows.recordWindowsOpen()));
    // A missing book is a plain one to the user: the first record writes it plain.
    emit bookStateChanged(!isProtected ? QCoreApplication::translate("SecurityMenu", "Plain book")
                          : unlocked   ? QCoreApplication::translate("SecurityMenu", "Protected, unlocked")
                                       : QCoreApplication::translate("SecurityMenu", "Protected, locked"));
}

void SecurityMenu::centreOnFrame(QWidget& window) const {
    QRect placed(QPoint(), window.frameGeometry().size());
    placed.moveCenter(m_window.frameGeometry().center());
    window.move(placed.topLeft());
}

bool SecurityMenu::runPasswordWindow(MasterPasswordTask task, MasterPasswordWindow::Apply apply, QString bookPath) {
    // A master password and the key it gives are about to be in memory: no core dump may hold them.
    preventCoreDumps();
    if (bookPath.isEmpty())
        bookPath = m_book.directory() + DATA_FILE_NAME;
    MasterPasswordWindow window(task, bookPath, m_services.messages,
                                SecuritySeams{m_services.strength, m_services.capsLock}, std::move(apply), &m_window);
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

MasterPasswordOutcome SecurityMenu::outcomeOf(const StoreStatus& status) {
    if (!status.ok())
        return outcomeOfPasswordCheck(status.error(), m_services.messages);
    // A key is held now (unlock, set, change) or no longer (remove): the idle clock runs while one is.
    m_lockWhenFree = false;
    if (m_book.protection().isUnlocked())
        m_idleLock->start();
    else
        m_idleLock->stop();
    return MasterPasswordOutcome::Done;
}

SecurityMenu::BookAccess SecurityMenu::unlockBook() {
    BookProtection& protection = m_book.protection();
    const StoreResult<BookKind> kind = protection.kind();
    if (kind.partial() != BookKind::Protected || protection.isUnlocked())
        return BookAccess::Usable;
    updateBookState(); // a key found stale above is gone: the status says so while the password is asked
    if (!kind.ok()) {  // a damaged header: no password opens it
        m_services.messages.info(kind.error().message);
        return BookAccess::Damaged;
    }
    bool damaged = false;
    const bool unlocked =
        runPasswordWindow(MasterPasswordTask::Unlock, [this, &protection, &damaged](MasterPasswords typed) {
            const WaitCursor busy;
            const StoreStatus status = protection.unlock(std::move(typed.current));
            damaged = !status.ok() && status.error().kind == StoreError::Kind::DamagedBook;
            return outcomeOf(status);
        });
    return unlocked ? BookAccess::Usable : damaged ? BookAccess::Damaged : BookAccess::GivenUp;
}

bool SecurityMenu::askMasterPassword(const QString& bookPath, MasterPasswordWindow::Apply apply) {
    return runPasswordWindow(MasterPasswordTask::Unlock, std::move(apply), bookPath);
}

void SecurityMenu::bookReplaced() {
    outcomeOf({});
    updateBookState();
}

void SecurityMenu::setMasterPassword() {
    const bool set = runPasswordWindow(MasterPasswordTask::Set, [this](MasterPasswords typed) {
        const WaitCursor busy;
        return outcomeOf(m_book.protection().setMasterPassword(std::move(typed.replacement), m_services.kdfCost));
    });
    if (set) {
        m_services.messages.info(QCoreApplication::translate("SecurityMenu", "The master password is set."));
        emit bookChanged();
    }
}

void SecurityMenu::changeMasterPassword() {
    if (!ensureUnlocked())
        return;
    const bool changed = runPasswordWindow(MasterPasswordTask::Change, [this](MasterPasswords typed) {
        const WaitCursor busy;
        return outcomeOf(m_book.protection().changeMasterPassword(std::move(typed.current),
                                                                  std::move(typed.replacement), m_services.kdfCost));
    });
    if (changed) {
        m_services.messages.info(QCoreApplication::translate("SecurityMenu", "The master password is changed."));
        emit bookChanged();
    }
}

void SecurityMenu::removeMasterPassword() {
    const bool removed = runPasswordWindow(MasterPasswordTask::Remove, [this](MasterPasswords typed) {
        if (!m_services.messages.confirmContinue())
            return MasterPasswordOutcome::GiveUp;
        const WaitCursor busy;
        return outcomeOf(m_book.protection().removeMasterPassword(std::move(typed.current)));
    });
    if (removed)
        emit bookChanged();
}

void SecurityMenu::lockCommand() {
    if (!m_book.protection().isUnlocked() && !m_windows.recordWindowsOpen())
        return;
    if (m_windows.holdsUnfiledChanges()) {
        if (!m_services.messages.ask(QCoreApplication::translate("SecurityMenu",
                                                                 "A window holds changes that were not filed. Locking "
                                                                 "closes it, and they are lost."),
                                     QCoreApplication::translate("SecurityMenu", "Lock"),
                                     QCoreApplication::translate("SecurityMenu", "Cancel")))
            return;
    }
    lockNow();
}

void SecurityMenu::lockNow() {
    m_lockWhenFree = false;
    m_idleLock->stop();
    m_book.protection().lock();
    m_windows.closeRecordWindows();
    updateBookState();
    emit locked();
}

// The idle time may pass inside the event loop of a modal box, one a record window's button opened and waits on: the
// lock then would close that window under its waiting code. So the lock waits for every modal window (and menu) to
// close, and for every window holding unfiled changes (nothing typed is dropped unasked); a modal window that shows
// records closes now, as Cancel. The clock runs only while a key is held or was found stale since: in both cases the
// record windows show what it opened.
void SecurityMenu::idleTimeReached() {
    m_lockWhenFree = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && showsRecords(*dialog))
            dialog->reject();
    }
    // Looked at from the event loop: a box closed just now is still running its own.
    m_freeCheck.start();
}

void SecurityMenu::windowClosed() {
    m_freeCheck.start();
}

void SecurityMenu::lockIfFree() {
    if (!m_lockWhenFree)
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || m_windows.holdsUnfiledChanges())
        return; // looked at again when a window closes
    lockNow();
}

bool SecurityMenu::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Hide: // a modal window or a menu closing may free the lock that waits
        if (m_lockWhenFree && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            m_freeCheck.start();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == &m_window && m_passwordWindow)
            centreOnFrame(*m_passwordWindow);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
