#pragma once

#include "platform/child_window.h"

struct AppContext;
class QLabel;
class LoginCommands;
class RecordFieldPanel;

// The view window: shows the eleven fields of the record chosen in the select window. Nothing typed into it
// is stored.
class ViewWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit ViewWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    RecordFieldPanel* panel() const { return m_panel; }
    LoginCommands* login = nullptr; // the "Login" menu after "Exit"

    QLabel* titleLabel = nullptr;

private:
    RecordFieldPanel* m_panel = nullptr;
};
