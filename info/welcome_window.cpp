#include "info/welcome_window.h"

#include "info/maker.h"
#include "platform/app_info.h"
#include "platform/twips.h"
#include "platform/window_style.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QStringList>

namespace {

QFont timesFont(qreal pointSize, bool italic) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

} // namespace

WelcomeWindow::WelcomeWindow(AppContext&, QWidget* parent)
    : ChildWindow(parent) {
    setObjectName(QStringLiteral("frmWelcome"));
    setBackgroundColour(this, QColor(192, 255, 255));
    setFont(timesFont(20.25, false));

    titleLabel = makeLabel(this, "Label3", QStringLiteral("Varnolet"));
    titleLabel->setFont(timesFont(48, true));
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(titleLabel, 3840, 1080, 8535, 1215);
    growToText(titleLabel);

    // Shown at its own size from the top left corner; the box cuts off what does not fit.
    picture = makeLabel(this, "Picture1");
    picture->setPixmap(QPixmap(WELCOME_PICTURE));
    picture->setFocusPolicy(Qt::StrongFocus);
    placeTwips(picture, 6240, 2640, 3615, 3015);
    picture->setFocus();

    versionLabel = makeLabel(this, "Label5", versionLine());
    versionLabel->setFont(timesFont(22.5, true));
    versionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(versionLabel, 5880, 7440, 4455, 495);
    growToText(versionLabel);

    copyrightLabel = makeLabel(this, "Label4", MAKER_COPYRIGHT);
    copyrightLabel->setFont(timesFont(14.25, true));
    placeTwips(copyrightLabel, 5640, 8520, 5175, 495);
    growToText(copyrightLabel);

    makerLabel = makeLabel(this, "Label1", MAKER_NAME);
    makerLabel->setFont(timesFont(14.25, true));
    placeTwips(makerLabel, 6120, 9600, 3735, 495);
    growToText(makerLabel);

    // The picture is the one control a screen reader comes to: it carries the program's name and, as its
    // description, what the window's labels say.
    picture->setAccessibleName(titleLabel->text());
    QStringList texts;
    for (const QLabel* label : {titleLabel, versionLabel, copyrightLabel, makerLabel})
        texts.append(label->text());
    picture->setAccessibleDescription(texts.join(QStringLiteral(", ")));
}

ChildWindowTraits WelcomeWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("WelcomeWindow", "Welcome");
    t.clientTwips = QRect(0, 0, 12960, 10800); // when restored: room for every control
    t.maximized = true;
    t.controlBox = false;
    t.minimizeButton = false;
    return t;
}
