#include "info/welcome_window.h"

#include "info/maker.h"
#include "platform/app_info.h"
#include "platform/twips.h"
#include "platform/window_style.h"

#include <QLabel>
#include <QPixmap>

namespace {

QFont timesFont(qreal pointSize, bool italic) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    font.setItalic(italic);
    return font;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

} // namespace

frmWelcome::frmWelcome(AppContext&, QWidget* parent)
    : ChildWindow(parent) {
    setObjectName(QStringLiteral("frmWelcome"));
    setBackgroundColour(this, QColor(192, 255, 255));
    setFont(timesFont(20.25, false));

    Label3 = makeLabel(this, "Label3", QStringLiteral("Varnolet"), timesFont(48, true));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(Label3, 3840, 1080, 8535, 1215);
    growToText(Label3);

    // Shown at its own size from the top left corner; the box cuts off what does not fit.
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(QPixmap(WELCOME_PICTURE));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    placeTwips(Picture1, 6240, 2640, 3615, 3015);
    Picture1->setFocus();

    Label5 = makeLabel(this, "Label5", versionLine(), timesFont(22.5, true));
    Label5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(Label5, 5880, 7440, 4455, 495);
    growToText(Label5);

    Label4 = makeLabel(this, "Label4", MAKER_COPYRIGHT, timesFont(14.25, true));
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(Label4, 5640, 8520, 5175, 495);
    growToText(Label4);

    Label1 = makeLabel(this, "Label1", MAKER_NAME, timesFont(14.25, true));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(Label1, 6120, 9600, 3735, 495);
    growToText(Label1);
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
