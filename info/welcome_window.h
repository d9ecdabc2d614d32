#pragma once

#include "platform/child_window.h"

struct AppContext;
class QLabel;

// The welcome window: the program's title, a picture, the version line and the maker's lines, open
// maximized behind every other window from start-up on. Only the about window closes it.
class WelcomeWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit WelcomeWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QLabel* titleLabel = nullptr;
    QLabel* picture = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* copyrightLabel = nullptr;
    QLabel* makerLabel = nullptr;
};

// The welcome picture, built into the program.
inline const QString WELCOME_PICTURE = QStringLiteral(":/varnolet/welcome.png");
