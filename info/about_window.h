#pragma once

#include "platform/child_window.h"

#include <array>

struct AppContext;
class LinkLabel;
class QLabel;
class QPushButton;

// frmAbout, the about window: the program's title and version, the maker's details and page, and a way to the
// system's own system-information tool. It stands in for the welcome window while it is open.
class frmAbout : public ChildWindow {
    Q_OBJECT
public:
    explicit frmAbout(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    LinkLabel* lblLink = nullptr;
    std::array<QWidget*, 2> Line1{}; // the etched separator: Line1[0] the white line, Line1[1] the grey one over it
    QLabel* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    // lblDescription's text as the window set it, lines joined by CR LF.
    const QString& descriptionText() const { return m_description; }

protected:
    // Enter and Escape press OK, unless a button with the focus takes Enter itself.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cmdOK_Click();
    void cmdSysInfo_Click();

    AppContext& m_context;
    QString m_description;
};

// The small logo picture, built into the program.
inline const QString ABOUT_LOGO = QStringLiteral(":/varnolet/about-logo.png");
