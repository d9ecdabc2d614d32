#pragma once

#include "platform/child_window.h"

struct AppContext;
class QAction;
class QLabel;
class RecordFieldPanel;

// Form1, the view window: shows the eleven fields of the record chosen in the select window. Nothing typed into it
// is stored.
class Form1 : public ChildWindow {
    Q_OBJECT
public:
    explicit Form1(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    RecordFieldPanel* panel() const { return m_panel; }

    QLabel* Label2 = nullptr;
    QAction* xexit1 = nullptr;

private:
    RecordFieldPanel* m_panel = nullptr;
};
