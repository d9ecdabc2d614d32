#pragma once

#include "platform/child_window.h"

#include <QString>

struct AppContext;
class QLabel;
class LoginCommands;
class OneTimeCodeView;
class RecordFieldPanel;

// The view window: shows the eleven fields of the record chosen in the select window. Nothing typed into it
// is stored.
class ViewWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit ViewWindow(AppContext& context, QWidget* parent = nullptr);
    ~ViewWindow() override; // wipes the one-time code's text

    ChildWindowTraits traits() const override;

    RecordFieldPanel* panel() const { return m_panel; }
    LoginCommands* login = nullptr; // the "Login" menu after "Exit"
    // Below the fields, shown when the record has a code.
    OneTimeCodeView* oneTimeCode = nullptr;

    QLabel* titleLabel = nullptr;

private:
    RecordFieldPanel* m_panel = nullptr;
    QString m_oneTimeCodeText; // the record's, as read
};
