#pragma once

#include "records/list_window.h"

struct AppContext;
class QAction;

// Form2, the edit-list window: lists every record with its number and opens the edit window for the one whose
// number is typed in.
class Form2 : public ListWindow {
    Q_OBJECT
public:
    explicit Form2(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QAction* xform2 = nullptr;

private:
    void Command1_Click();
};
