#include "info/about_window.h"

#include "info/link_label.h"
#include "info/maker.h"
#include "platform/app_context.h"
#include "platform/app_info.h"
#include "platform/message_boxes.h"
#include "platform/system_info.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "windows/window_kinds.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

QWidget* makeLine(QWidget* parent, const char* name, const QColor& colour, const QRect& place) {
    auto* line = new QWidget(parent);
    line->setObjectName(QString::fromLatin1(name));
    setBackgroundColour(line, colour);
    line->setGeometry(place);
    return line;
}

} // namespace

AboutWindow::AboutWindow(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("frmAbout"));
    setFont(windowFont(8.25, false));

    // The about window takes the welcome window's place while it is open.
    // Kept on purpose: only the about window closes the welcome window (docs/kept-behaviour.md).
    context.windows.closeChild(ChildKind::Welcome);

    logoPicture = makeLabel(this, "picIcon");
    setBackgroundColour(logoPicture, QColor(192, 192, 192));
    logoPicture->setPixmap(QPixmap(ABOUT_LOGO));
    moveTwips(logoPicture, 120, 240); // sized to the picture

    titleLabel = makeLabel(this, "lblTitle");
    titleLabel->setFont(titleFont());
    placeTwips(titleLabel, 1650, 240, 3135, 480);

    versionLabel = makeLabel(this, "lblVersion");
    placeTwips(versionLabel, 1650, 780, 4095, 225);

    descriptionLabel = makeLabel(this, "lblDescription");
    placeTwips(descriptionLabel, 1650, 1125, 2895, 1050);

    webLink = new LinkLabel(context.platform.desktop, this);
    webLink->setObjectName(QStringLiteral("lblLink"));
    moveTwips(webLink, 1560, 2400);

    // A grey line over a white one two pixels wide, one pixel lower where they part: an etched groove.
    const int y = twipsToPixels(2760);
    const int right = twipsToPixels(5657);
    separatorLines[0] =
        makeLine(this, "Line1(0)", Qt::white, QRect(QPoint(twipsToPixels(240), y), QPoint(right, y + 1)));
    separatorLines[1] =
        makeLine(this, "Line1(1)", QColor(128, 128, 128), QRect(QPoint(twipsToPixels(225), y), QPoint(right, y)));

    disclaimerLabel = makeLabel(this, "lblDisclaimer");
    disclaimerLabel->setWordWrap(true);
    placeTwips(disclaimerLabel, 255, 2880, 3870, 825);

    okButton = new QPushButton(QCoreApplication::translate("AboutWindow", "OK"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    placeTwips(okButton, 4245, 2880, 1467, 345);

    systemInfoButton = new QPushButton(QCoreApplication::translate("AboutWindow", "&System Info..."), this);
    systemInfoButton->setObjectName(QStringLiteral("cmdSysInfo"));
    systemInfoButton->setAutoDefault(true); // Enter presses it while it has the focus
    placeTwips(systemInfoButton, 4260, 3315, 1452, 345);

    setTabOrder(okButton, systemInfoButton);
    setTabOrder(systemInfoButton, webLink);
    okButton->setFocus();

    versionLabel->setText(versionLine());
    titleLabel->setText(applicationTitle());
    m_description =
        QStringList{MAKER_COPYRIGHT, QString(), MAKER_NAME, MAKER_STREET, MAKER_TOWN}.join(QStringLiteral("\r\n"));
    // A label breaks lines at line feeds; the carriage returns are left out of what it shows.
    descriptionLabel->setText(QString(m_description).remove(QLatin1Char('\r')));
    disclaimerLabel->setText(QCoreApplication::translate("Maker", MAKER_DISTRIBUTION_NOTICE.toUtf8().constData()));
    for (QLabel* label : {titleLabel, versionLabel, descriptionLabel})
        growToText(label);
    webLink->prepare(MAKER_WEB_ADDRESS);

    connect(okButton, &QPushButton::clicked, this, &AboutWindow::returnToWelcome);
    connect(systemInfoButton, &QPushButton::clicked, this, &AboutWindow::showSystemInfo);
}

ChildWindowTraits AboutWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("AboutWindow", "About ") + applicationTitle();
    t.clientTwips = QRect(1440, 1080, 5865, 4125);
    t.maximized = false;
    t.controlBox = false;
    t.minimizeButton = false;
    t.maximizeButton = false;
    return t;
}

void AboutWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            okButton->click();
            return;
        }
        break;
    default:
        break;
    }
    ChildWindow::keyPressEvent(event);
}

void AboutWindow::returnToWelcome() {
    closeWindow();
    m_context.windows.openChild(ChildKind::Welcome);
}

void AboutWindow::showSystemInfo() {
    if (!StartSysInfo(m_context.platform.keyValues, m_context.platform.launcher))
        m_context.platform.messages.info(
            QCoreApplication::translate("SystemInfo", SYSTEM_INFO_UNAVAILABLE_TEXT.toUtf8().constData()));
}
