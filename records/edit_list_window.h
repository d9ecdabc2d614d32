#pragma once

#include "platform/child_window.h"

#include <array>

struct AppContext;
class QAction;
class QLabel;
class QPushButton;
class RecordListPanel;
class RecordNumberEntry;

// Form2, the edit-list window: lists every record with its number and opens the edit window for the one whose
// number is typed in.
class Form2 : public ChildWindow {
    Q_OBJECT
public:
    explicit Form2(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;
    QList<QAction*> menuActions() const override;

    RecordListPanel* Text1 = nullptr;
    std::array<QLabel*, 2> Label1{};
    RecordNumberEntry* Text2 = nullptr;
    QPushButton* Command1 = nullptr;
    QLabel* Label2 = nullptr;
    QAction* xform2 = nullptr;

private:
    void Command1_Click();

    AppContext& m_context;
};
