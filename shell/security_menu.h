#pragma once

#include "platform/platform_services.h"
#include "shell/master_password_window.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class Book;
class IdleLock;
class QAction;
class QMenu;
class QShortcut;
class QWidget;
class RecordWindows;

// The frame's "Security" menu and the master password's whole life: setting, changing and removing it, unlocking the
// book in the master-password window, and locking it (the menu, Ctrl+L, or the idle lock once the program was idle).
// Locking closes the record windows. It speaks through the platform's seams and works on the book only.
class SecurityMenu : public QObject {
    Q_OBJECT
public:
    // window: the frame, which the password windows are centred on and the lock's shortcut belongs to.
    SecurityMenu(Book& book, RecordWindows& windows, const PlatformServices& services, QWidget& window);
    ~SecurityMenu() override;

    QMenu* menu() const { return m_menu; }
    // The lock's Ctrl+L, which works whichever window is active.
    QShortcut* lockShortcut() const { return m_lockShortcut; }
    IdleLock& idleLock() const { return *m_idleLock; }

    // What asking for the book gave: it may be used (it is plain, missing, or unlocked now), the user gave up, or
    // it is damaged, so that no password opens it (the user was told).
    enum class BookAccess { Usable, GivenUp, Damaged };
    // Unlocks a protected, locked book by asking for its master password (a key that no longer opens the book, since
    // another running copy protected it anew, counts as none).
    BookAccess unlockBook();
    // unlockBook() gave a book that may be used.
    bool ensureUnlocked() { return unlockBook() == BookAccess::Usable; }
    // Asks for the master password of another protected book (an earlier one), or of the book itself when bookPath
    // is empty, in the master-password window; apply checks it. True when it was done.
    bool askMasterPassword(const QString& bookPath, MasterPasswordWindow::Apply apply);
    // After the book was replaced whole (an earlier book restored, which left the key as the restored book needs
    // it): the idle clock, the Security menu and the status follow the key.
    void bookReplaced();
    // The Security menu's commands and the status, from the book as it is now.
    void updateBookState();
    // A window went: a lock the idle time asked for may be free to happen now.
    void windowClosed();

signals:
    // The key was wiped and the record windows closed: whatever else holds a secret (a copied password) clears now.
    void locked();
    // The word on the book: "Plain book", "Protected, unlocked" or "Protected, locked".
    void bookStateChanged(const QString& text);
    // The master password was set, changed or removed: the book was written anew.
    void bookChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreOnFrame(QWidget& window) const;
    // bookPath: the book named in the window; the frame's own book when empty.
    bool runPasswordWindow(MasterPasswordTask task, MasterPasswordWindow::Apply apply, QString bookPath = {});
    // Says why a store call failed, or starts or stops the idle clock after it succeeded.
    MasterPasswordOutcome outcomeOf(const StoreStatus& status);
    void setMasterPassword();
    void changeMasterPassword();
    void removeMasterPassword();
    void lockCommand();
    void lockNow();
    void idleTimeReached();
    // The lock the idle time asked for, once nothing is in its way any more.
    void lockIfFree();

    Book& m_book;
    RecordWindows& m_windows;
    PlatformServices m_services;
    QWidget& m_window;
    QMenu* m_menu = nullptr;
    QAction* m_setPassword = nullptr;
    QAction* m_changePassword = nullptr;
    QAction* m_removePassword = nullptr;
    QAction* m_lock = nullptr;
    QShortcut* m_lockShortcut = nullptr;
    QPointer<QWidget> m_passwordWindow; // the master-password window while it is open
    IdleLock* m_idleLock = nullptr;
    // The idle time passed while a modal window was open or a window held unfiled changes: the lock waits for them.
    bool m_lockWhenFree = false;
    QTimer m_freeCheck; // looks again, from the event loop, once such a window closed
};
