#pragma once

#include "platform/app_context.h"
#include "platform/platform_services.h"
#include "records/selection_state.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "windows/window_kinds.h"

#include <QMainWindow>
#include <QPointer>

#include <map>

class ChildWindow;
class QAction;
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

protected:
    void showEvent(QShowEvent* event) override;
    // A secret copied to the clipboard goes with the frame.
    void closeEvent(QCloseEvent* event) override;

private:
    void onOpened();
    void addCommand(const char* name, const QString& text, ChildKind kind);
    void updateMenus();

    SelectionState m_selection;
    RecordFile m_recordFile;
    RecordRewriter m_rewriter;
    AppContext m_context;
    QMdiArea* m_mdiArea = nullptr;
    QList<QAction*> m_commands; // the frame's seven commands, in menu order
    std::map<ChildKind, QPointer<QMdiSubWindow>> m_children;
    bool m_opened = false;
};
