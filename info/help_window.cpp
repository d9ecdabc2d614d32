#include "info/help_window.h"

#include "info/link_label.h"
#include "info/maker.h"
#include "platform/app_context.h"
#include "platform/twips.h"
#include "platform/window_style.h"

#include <QAction>
#include <QLabel>

#include <algorithm>

frmHelp1::frmHelp1(AppContext& context, QWidget* parent)
    : ChildWindow(parent) {
    setObjectName(QStringLiteral("frmHelp1"));
    setBackgroundColour(this, Qt::white);
    setFont(windowFont(12, true));

    Label3 = makeLabel(this, "Label3", QStringLiteral("2. Other software is available at:  "));
    placeTwips(Label3, 1680, 2280, 4215, 375);
    growToText(Label3);

    lblLink = new LinkLabel(context.platform.desktop, this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    setBackgroundColour(lblLink, titleTextColour());
    placeTwips(lblLink, 6000, 2280, 4575, 375);
    lblLink->prepare(MAKER_SOFTWARE_ADDRESS);
    // The item's text, wider here than in its own font, must not run under the link.
    lblLink->move(std::max(lblLink->x(), Label3->geometry().right() + 1), lblLink->y());

    Label4 = makeLabel(this, "Label4", MAKER_DESIGNER_LINE);
    placeTwips(Label4, 1680, 2760, 8055, 375);
    growToText(Label4);

    Label5 = makeLabel(this, "Label5", QStringLiteral("4. Direct all questions to:"));
    placeTwips(Label5, 1680, 3360, 5415, 255);
    growToText(Label5);

    QFont italic = font();
    italic.setItalic(true);
    const auto addressLine = [&](const char* name, const QString& text, int top) {
        QLabel* label = makeLabel(this, name, text);
        label->setFont(italic);
        moveTwips(label, 3000, top);
        return label;
    };
    Label6 = addressLine("Label6", MAKER_NAME, 3960);
    Label7 = addressLine("Label7", MAKER_STREET, 4320);
    Label8 = addressLine("Label8", MAKER_TOWN, 4680);
    Label9 = addressLine("Label9", MAKER_TELEPHONE, 5040);

    mnuExit = addExitCommand("mnuExit");
}

ChildWindowTraits frmHelp1::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("Help 1 -- General Information.");
    t.clientTwips = QRect(0, 0, 11520, 6480); // when restored: room for every control
    t.maximized = true;
    t.controlBox = false;
    return t;
}
