#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QWidget>

class QAction;

// How a child window wants to be hosted by the frame.
struct ChildWindowTraits {
    QString caption;
    QRect clientTwips;       // the restored client area, x,y and size in twips
    bool maximized = false;  // opens maximized (it also opens maximized when the active child is)
    bool controlBox = false; // has a close box (and a system menu)
    bool minimizeButton = true;
    bool maximizeButton = true;
};

// Base of every window that lives inside the frame. A window builds its controls in its constructor and lists
// its own menu (the single "Exit" of the record and help windows), which replaces the frame's menu while it is
// the active child.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChildWindow(QWidget* parent = nullptr)
        : QWidget(parent) {}

    virtual ChildWindowTraits traits() const = 0;
    // The window's own menu commands; empty when it has none.
    virtual QList<QAction*> menuActions() const { return {}; }

    // Closes the window together with the frame's sub-window around it.
    void closeWindow();
};
