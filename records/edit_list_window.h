#pragma once

#include "records/list_window.h"

struct AppContext;

// The edit-list window: lists every record with its number and opens the edit window for the one whose
// number is typed in.
class EditListWindow : public ListWindow {
    Q_OBJECT
public:
    explicit EditListWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

private:
    void editRecord();
};
