#pragma once

#include "platform/child_window.h"

struct AppContext;
class LinkLabel;
class QLabel;

// The help window: a short numbered notice with a link to the maker's other programs and where to send
// questions.
class HelpWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit HelpWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QLabel* softwareLabel = nullptr;
    LinkLabel* softwareLink = nullptr;
    QLabel* designerLabel = nullptr;
    QLabel* questionsLabel = nullptr;
    // The maker's name, street, town line and telephone number.
    QLabel* makerLabel = nullptr;
    QLabel* streetLabel = nullptr;
    QLabel* townLabel = nullptr;
    QLabel* telephoneLabel = nullptr;
};
