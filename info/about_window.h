#pragma once

#include "platform/child_window.h"

#include <array>

struct AppContext;
class LinkLabel;
class QLabel;
class QPushButton;

// The about window: the program's title and version, the maker's details and page, and a way to the
// system's own system-information tool. It stands in for the welcome window while it is open.
class AboutWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit AboutWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QLabel* logoPicture = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* descriptionLabel = nullptr;
    LinkLabel* webLink = nullptr;
    std::array<QWidget*, 2> separatorLines{}; // the etched separator: separatorLines[0] the white line,
                                              // separatorLines[1] the grey one over it
    QLabel* disclaimerLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* systemInfoButton = nullptr;

    // descriptionLabel's text as the window set it, lines joined by CR LF.
    const QString& descriptionText() const { return m_description; }

protected:
    // Enter and Escape press OK, unless a button with the focus takes Enter itself.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void returnToWelcome();
    void showSystemInfo();

    AppContext& m_context;
    QString m_description;
};

// The small logo picture, built into the program.
inline const QString ABOUT_LOGO = QStringLiteral(":/varnolet/about-logo.png");
