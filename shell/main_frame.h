#pragma once

#include "platform/app_context.h"
#include "platform/platform_services.h"
#include "records/selection_state.h"
#include "shell/check_book_window.h"
#include "shell/record_windows.h"
#include "store/book.h"
#include "windows/window_kinds.h"

#include <QMainWindow>
#include <QPointer>

#include <map>

class BookMenu;
class ChildWindow;
class IdleLock;
class QAction;
class QLabel;
class QMenu;
class QShortcut;
class QMdiArea;
class QMdiSubWindow;
class SecurityMenu;

// The program's frame: a multiple-document window whose menu bar is the way to every function and whose client
// area hosts the child windows, at most one of each kind. It owns what the windows share for the whole run: the
// book, and the menus of the book (BookMenu) and of its master password (SecurityMenu).
class MainFrame : public QMainWindow, public WindowHost, public RecordWindows {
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
    // Offers to merge the conflict copies found beside the book, once the window that filed the change has gone.
    void changeFiled() override;

    // Hosts a window already built as the child of that kind, taking it over. When a child of that kind is open
    // the window is deleted and false returned.
    bool hostChild(ChildKind kind, ChildWindow* window);

    // The open child of that kind, or nullptr.
    ChildWindow* child(ChildKind kind) const;
    QMdiSubWindow* subWindow(ChildKind kind) const;
    QMdiArea* mdiArea() const { return m_mdiArea; }
    AppContext& context() { return m_context; }
    Book& book() { return m_book; }
    BookProtection& protection() { return m_book.protection(); }

    // The Security menu: the master password, the lock and the idle lock.
    SecurityMenu& security() const { return *m_security; }
    QMenu* securityMenu() const;
    QShortcut* lockShortcut() const;
    IdleLock& idleLock() const;
    // The Book menu: import, export, earlier books.
    QMenu* bookMenu() const;
    // The status bar's word on the book: "Plain book", "Protected, unlocked" or "Protected, locked".
    QLabel* bookStateLabel() const { return m_bookState; }

    bool holdsUnfiledChanges() const override;
    bool recordWindowsOpen() const override;
    void closeRecordWindows() override;
    void closeRecordWindowsBeforeChange() override;

    // "Check Book...": opens the check window, or brings the open one to the front and checks again.
    void checkBook();
    // The book changed (a change filed, an import, a restore, a merge, its master password): an open check window
    // checks it again.
    void bookChanged();
    // What "Check Book..." keeps for the run (a plain book's records left out, the breach list).
    CheckBookChoices& checkChoices() { return m_checkChoices; }

signals:
    // The key was wiped and the record windows closed: whatever else holds a secret (a copied password) clears now.
    void locked();

protected:
    void showEvent(QShowEvent* event) override;
    // A secret copied to the clipboard goes with the frame.
    void closeEvent(QCloseEvent* event) override;
    // Coming back to the program: another running copy may have changed the book meanwhile.
    void changeEvent(QEvent* event) override;

private:
    void onOpened();
    void addCommand(const char* name, const QString& text, ChildKind kind);
    void updateMenus();

    SelectionState m_selection;
    Book m_book;
    AppContext m_context;
    QMdiArea* m_mdiArea = nullptr;
    QList<QAction*> m_commands; // the frame's seven commands, in menu order
    std::map<ChildKind, QPointer<QMdiSubWindow>> m_children;
    bool m_opened = false;
    CheckBookChoices m_checkChoices;

    SecurityMenu* m_security = nullptr;
    BookMenu* m_bookMenu = nullptr;
    QLabel* m_bookState = nullptr;
};
