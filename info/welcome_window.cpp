#include "info/welcome_window.h"

#include "info/maker.h"
#include "platform/app_info.h"
#include "platform/twips.h"
#include "platform/window_style.h"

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

frmWelcome::frmWelcome(AppContext&, QWidget* parent)
    : ChildWindow(parent) {
    setObjectName(QStringLiteral("frmWelcome"));
    setBackgroundColour(this, QColor(192, 255, 255));
    setFont(timesFont(20.25, false));

    Label3 = makeLabel(this, "Label3", QStringLiteral("Varnolet"));
    Label3->setFont(timesFont(48, true));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(Label3, 3840, 1080, 8535, 1215);
    growToText(Label3);

    // Shown at its own size from the top left corner; the box cuts off what does not fit.
    Picture1 = makeLabel(this, "Picture1");
    Picture1->setPixmap(QPixmap(WELCOME_PICTURE));
    Picture1->setFocusPolicy(Qt::StrongFocus);
    placeTwips(Picture1, 6240, 2640, 3615, 3015);
    Picture1->setFocus();

    Label5 = makeLabel(this, "Label5", versionLine());
    Label5->setFont(timesFont(22.5, true));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(Label5, 5880, 7440, 4455, 495);
    growToText(Label5);

    Label4 = makeLabel(this, "Label4", MAKER_COPYRIGHT);
    Label4->setFont(timesFont(14.25, true));
    placeTwips(Label4, 5640, 8520, 5175, 495);
    growToText(Label4);

    Label1 = makeLabel(this, "Label1", MAKER_NAME);
    Label1->setFont(timesFont(14.25, true));
    placeTwips(Label1, 6120, 9600, 3735, 495);
    growToText(Label1);

    // The picture is the one control a screen reader comes to: it carries the program's name and, as its
    // description, what the window's labels say.
    Picture1->setAccessibleName(Label3->text());
    QStringList texts;
    for (const QLabel* label : {Label3, Label5, Label4, Label1})
        texts.append(label->text());
    Picture1->setAccessibleDescription(texts.join(QStringLiteral(", ")));
}

ChildWindowTraits frmWelcome::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("Welcome");
    t.clientTwips = QRect(0, 0, 12960, 10800); // when restored: room for every control
    t.maximized = true;
    t.controlBox = false;
    t.minimizeButton = false;
    return t;
}
