#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QAction;

// How a child window wants to be hosted by the frame.
struct ChildWindowTraits {
    QString caption;
    QRect clientTwips;          // the restored client area, x,y and size in twips
    bool maximized = false;     // opens maximized (it also opens maximized when the active child is)
    bool controlBox = false;    // has a close box and a system menu; without one, no window buttons either
    bool minimizeButton = true; // with a control box
    bool maximizeButton = true; // with a control box
};

// Base of every window that lives inside the frame. A window builds its controls in its constructor; its own menu,
// the single "Exit" of the record and help windows, replaces the frame's menu while it is the active child.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChildWindow(QWidget* parent = nullptr)
        : QWidget(parent) {}
    // Wipes the text of every box: a record window's boxes hold record texts, which must not stay in freed memory.
    ~ChildWindow() override;

    virtual ChildWindowTraits traits() const = 0;
    // The window's own menu commands: its "Exit" when it has one, else none.
    virtual QList<QAction*> menuActions() const;
    // Holds typed text that was not filed: the program does not lock by itself while it does.
    virtual bool hasUnfiledChanges() const { return false; }
    // The window's "Exit", or nullptr when it has none.
    QAction* exitAction() const { return m_exit; }

    // Closes the window together with the frame's sub-window around it.
    void closeWindow();

protected:
    // Gives the window its menu command "Exit", with the object name `name`, which closes it.
    void addExitCommand(const char* name);
    // Adds a menu of the window's own after the ones it has.
    void addMenuCommand(QAction* action) { m_more.append(action); }

private:
    QAction* m_exit = nullptr;
    QList<QAction*> m_more;
};
