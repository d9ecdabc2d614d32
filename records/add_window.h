#pragma once

#include "platform/child_window.h"

#include <array>

struct AppContext;
class QAction;
class QLabel;
class QPushButton;
class RecordFieldPanel;

// Form8, the add window: the user types the eleven fields of a new record and files it with "File Information".
class Form8 : public ChildWindow {
    Q_OBJECT
public:
    explicit Form8(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    RecordFieldPanel* panel() const { return m_panel; }

    QLabel* Label1_0 = nullptr; // Label1(0), the title; the panel holds Label1(1)..Label1(11)
    QPushButton* Command1 = nullptr;
    QLabel* Label2 = nullptr;
    QAction* xform8 = nullptr;

private:
    void Command1_Click();

    AppContext& m_context;
    RecordFieldPanel* m_panel = nullptr;
};
