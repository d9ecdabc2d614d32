#pragma once

#include "platform/app_context.h"
#include "platform/file_chooser.h"
#include "platform/platform_services.h"
#include "records/selection_state.h"
#include "platform/security_seams.h"
#include "shell/master_password_window.h"
#include "store/book_protection.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "windows/window_kinds.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include <map>

class BookMenu;
class ChildWindow;
class BookKey;
class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QMdiArea;
class QMdiSubWindow;

// The program's frame: a multiple-document window whose menu bar is the way to every function and whose client
// area hosts the child windows, at most one of each kind. It owns what the windows share for the whole run.
class MainFrame : public QMainWindow, public WindowHost {
    Q_OBJECT
public:
    // dataDirectory: where "pbook.dat" lives. services: what the windows reach the outside through; the message
    // boxes take the application title as caption when the frame opens.
    MainFrame(const QString& dataDirectory, const PlatformServices& services, QWidget* parent = nullptr);
    ~MainFrame() override;

    void openChild(ChildKind kind) override;
    void bringToFront(ChildKind kind) override;
    bool isOpen(ChildKind kind) const override;
    void closeChild(ChildKind kind) override;

    // Hosts a window already built as the child of that kind, taking it over. When a child of that kind is open
    // the window is deleted and false returned.
    bool hostChild(ChildKind kind, ChildWindow* window);

    // The open child of that kind, or nullptr.
    ChildWindow* child(ChildKind kind) const;
    QMdiSubWindow* subWindow(ChildKind kind) const;
    QMdiArea* mdiArea() const { return m_mdiArea; }
    AppContext& context() { return m_context; }
    BookProtection& protection() { return m_protection; }

    // The Security menu's commands and the frame's own Ctrl+L, which works whichever window is active.
    QMenu* securityMenu() const { return m_securityMenu; }
    QShortcut* lockShortcut() const { return m_lockShortcut; }
    // The Book menu: import, export, earlier books.
    QMenu* bookMenu() const;
    // The status bar's word on the book: "Plain book", "Protected, unlocked" or "Protected, locked".
    QLabel* bookStateLabel() const { return m_bookState; }

    // The seams of the master-password windows (tests put stand-ins); by default libzxcvbn and the platform's
    // Caps Lock state. They must outlive the frame.
    void setSecuritySeams(const StrengthMeter& strength, const CapsLockState& capsLock);
    // The key-derivation cost of a new master password: by default the calibrated one; tests use small costs.
    void setKdfCost(std::optional<KdfCost> cost) { m_kdfCost = cost; }
    // How long the program may go without keyboard or mouse input before it locks the book (5 minutes).
    void setIdleLimit(std::chrono::milliseconds limit) { m_idleTimer.setInterval(limit); }
    // The file choosers of import and export: by default the desktop's; tests put a stand-in that must outlive the
    // frame.
    void setFileChooser(FileChooser& chooser) { m_files = &chooser; }
    FileChooser& fileChooser() const { return *m_files; }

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
    // it): the idle clock, the Security menu and the status bar follow the key.
    void bookReplaced();
    // Before a change that renumbers or replaces the book as a whole (an import, a restore): closes the record
    // windows, whose numbers and texts would no longer match it. One holding unfiled changes is closed only after
    // the user agrees; false when the user keeps it, and then nothing may change.
    bool closeRecordWindowsForChange();

signals:
    // The key was wiped and the record windows closed: whatever else holds a secret (a copied password) clears now.
    void locked();

protected:
    void showEvent(QShowEvent* event) override;
    // A secret copied to the clipboard goes with the frame.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Coming back to the program: another running copy may have changed the book meanwhile.
    void changeEvent(QEvent* event) override;

private:
    void onOpened();
    void addCommand(const char* name, const QString& text, ChildKind kind);
    void updateMenus();

    void addSecurityMenu();
    // The Security menu's commands and the status bar, from the book as it is now.
    void updateBookState();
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
    void closeRecordWindows();
    void idleTimeReached();
    // The lock the idle time asked for, once nothing is in its way any more.
    void lockIfFree();
    bool holdsUnfiledChanges() const;
    bool recordWindowsOpen() const;

    SelectionState m_selection;
    std::shared_ptr<BookKey> m_key; // the one key of the book, shared by its store faces
    RecordFile m_recordFile;
    RecordRewriter m_rewriter;
    AppContext m_context;
    QMdiArea* m_mdiArea = nullptr;
    QList<QAction*> m_commands; // the frame's seven commands, in menu order
    std::map<ChildKind, QPointer<QMdiSubWindow>> m_children;
    bool m_opened = false;

    BookProtection m_protection;
    ZxcvbnStrengthMeter m_realStrength;
    PlatformCapsLockState m_realCapsLock;
    const StrengthMeter* m_strength = &m_realStrength;
    const CapsLockState* m_capsLock = &m_realCapsLock;
    std::optional<KdfCost> m_kdfCost;
    QtFileChooser m_realFiles;
    FileChooser* m_files = &m_realFiles;
    BookMenu* m_bookMenu = nullptr;
    QMenu* m_securityMenu = nullptr;
    QAction* m_setPassword = nullptr;
    QAction* m_changePassword = nullptr;
    QAction* m_removePassword = nullptr;
    QAction* m_lock = nullptr;
    QShortcut* m_lockShortcut = nullptr;
    QLabel* m_bookState = nullptr;
    QPointer<QWidget> m_passwordWindow; // the master-password window while it is open
    QTimer m_idleTimer;
    // The idle time passed while a modal window was open or a window held unfiled changes: the lock waits for them.
    bool m_lockWhenFree = false;
    QTimer m_freeCheck; // looks again, from the event loop, once such a window closed
};
