#pragma once

#include "platform/child_window.h"

struct AppContext;
class LinkLabel;
class QAction;
class QLabel;

// frmHelp1, the help window: a short numbered notice with a link to the maker's other programs and where to send
// questions.
class frmHelp1 : public ChildWindow {
    Q_OBJECT
public:
    explicit frmHelp1(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QLabel* Label3 = nullptr;
    LinkLabel* lblLink = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    // The maker's name, street, town line and telephone number.
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QAction* mnuExit = nullptr;
};
