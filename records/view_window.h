#pragma once

#include "platform/child_window.h"

#include <QString>

struct AppContext;
class QLabel;
class LoginCommands;
class OneTimeCodeView;
class RecordExtrasPanel;
class RecordFieldPanel;

// The view window: shows the eleven fields of the record chosen in the select window and, in a protected book, its
// extras (read-only). Nothing typed into it is stored.
class ViewWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit ViewWindow(AppContext& context, QWidget* parent = nullptr);
    ~ViewWindow() override;

    ChildWindowTraits traits() const override;

    RecordFieldPanel* panel() const { return m_panel; }
    RecordExtrasPanel* extrasPanel() const { return m_extras; } // none in a plain book
    QLabel* extrasNote = nullptr;                               // a plain book's note in the panel's place
    LoginCommands* login = nullptr;                             // the "Login" menu after "Exit"
    // The one-time code at the head of the panel, shown when the record has one; none in a plain book.
    OneTimeCodeView* oneTimeCode = nullptr;

    QLabel* titleLabel = nullptr;

private:
    RecordFieldPanel* m_panel = nullptr;
    RecordExtrasPanel* m_extras = nullptr;
};
