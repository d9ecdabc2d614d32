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

frmAbout::frmAbout(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("frmAbout"));
    setFont(windowFont(8.25, false));

    // The about window takes the welcome window's place while it is open.
    context.windows.closeChild(ChildKind::Welcome);

    picIcon = makeLabel(this, "picIcon");
    setBackgroundColour(picIcon, QColor(192, 192, 192));
    picIcon->setPixmap(QPixmap(ABOUT_LOGO));
    moveTwips(picIcon, 120, 240); // sized to the picture

    lblTitle = makeLabel(this, "lblTitle");
    lblTitle->setFont(titleFont());
    placeTwips(lblTitle, 1650, 240, 3135, 480);

    lblVersion = makeLabel(this, "lblVersion");
    placeTwips(lblVersion, 1650, 780, 4095, 225);

    lblDescription = makeLabel(this, "lblDescription");
    placeTwips(lblDescription, 1650, 1125, 2895, 1050);

    lblLink = new LinkLabel(context.platform.desktop, this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    moveTwips(lblLink, 1560, 2400);

    // A grey line over a white one two pixels wide, one pixel lower where they part: an etched groove.
    const int y = twipsToPixels(2760);
    const int right = twipsToPixels(5657);
    Line1[0] = makeLine(this, "Line1(0)", Qt::white, QRect(QPoint(twipsToPixels(240), y), QPoint(right, y + 1)));
    Line1[1] =
        makeLine(this, "Line1(1)", QColor(128, 128, 128), QRect(QPoint(twipsToPixels(225), y), QPoint(right, y)));

    lblDisclaimer = makeLabel(this, "lblDisclaimer");
    lblDisclaimer->setWordWrap(true);
    placeTwips(lblDisclaimer, 255, 2880, 3870, 825);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    placeTwips(cmdOK, 4245, 2880, 1467, 345);

    cmdSysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdSysInfo->setAutoDefault(true); // Enter presses it while it has the focus
    placeTwips(cmdSysInfo, 4260, 3315, 1452, 345);

    setTabOrder(cmdOK, cmdSysInfo);
    setTabOrder(cmdSysInfo, lblLink);
    cmdOK->setFocus();

    lblVersion->setText(versionLine());
    lblTitle->setText(applicationTitle());
    m_description =
        QStringList{MAKER_COPYRIGHT, QString(), MAKER_NAME, MAKER_STREET, MAKER_TOWN}.join(QStringLiteral("\r\n"));
    // A label breaks lines at line feeds; the carriage returns are left out of what it shows.
    lblDescription->setText(QString(m_description).remove(QLatin1Char('\r')));
    lblDisclaimer->setText(MAKER_DISTRIBUTION_NOTICE);
    for (QLabel* label : {lblTitle, lblVersion, lblDescription})
        growToText(label);
    lblLink->prepare(MAKER_WEB_ADDRESS);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
}

ChildWindowTraits frmAbout::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("About ") + applicationTitle();
    t.clientTwips = QRect(1440, 1080, 5865, 4125);
    t.maximized = false;
    t.controlBox = false;
    t.minimizeButton = false;
    t.maximizeButton = false;
    return t;
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            cmdOK->click();
            return;
        }
        break;
    default:
        break;
    }
    ChildWindow::keyPressEvent(event);
}

void frmAbout::cmdOK_Click() {
    closeWindow();
    m_context.windows.openChild(ChildKind::Welcome);
}

void frmAbout::cmdSysInfo_Click() {
    if (!StartSysInfo(m_context.platform.keyValues, m_context.platform.launcher))
        m_context.platform.messages.info(SYSTEM_INFO_UNAVAILABLE_TEXT);
}
