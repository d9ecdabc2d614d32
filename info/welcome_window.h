#pragma once

#include "platform/child_window.h"

struct AppContext;
class QLabel;

// frmWelcome, the welcome window: the program's title, a picture, the version line and the maker's lines, open
// maximized behind every other window from start-up on. Only the about window closes it.
class frmWelcome : public ChildWindow {
    Q_OBJECT
public:
    explicit frmWelcome(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QLabel* Label3 = nullptr;
    QLabel* Picture1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label1 = nullptr;
};

// The welcome picture, built into the program.
inline const QString WELCOME_PICTURE = QStringLiteral(":/varnolet/welcome.png");
