#include "info/help_window.h"

#include "info/link_label.h"
#include "info/maker.h"
#include "platform/app_context.h"
#include "platform/twips.h"
#include "platform/window_style.h"

#include <QCoreApplication>
#include <QLabel>

#include <algorithm>

HelpWindow::HelpWindow(AppContext& context, QWidget* parent)
    : ChildWindow(parent) {
    setObjectName(QStringLiteral("frmHelp1"));
    setBackgroundColour(this, Qt::white);
    setFont(windowFont(12, true));

    softwareLabel =
        makeLabel(this, "Label3", QCoreApplication::translate("HelpWindow", "2. Other software is available at:  "));
    placeTwips(softwareLabel, 1680, 2280, 4215, 375);
    growToText(softwareLabel);

    softwareLink = new LinkLabel(context.platform.desktop, this);
    softwareLink->setObjectName(QStringLiteral("lblLink"));
    setBackgroundColour(softwareLink, titleTextColour());
    placeTwips(softwareLink, 6000, 2280, 4575, 375);
    softwareLink->prepare(MAKER_SOFTWARE_ADDRESS);
    // The item's text, wider here than in its own font, must not run under the link.
    softwareLink->move(std::max(softwareLink->x(), softwareLabel->geometry().right() + 1), softwareLink->y());

    designerLabel =
        makeLabel(this, "Label4", QCoreApplication::translate("Maker", MAKER_DESIGNER_LINE.toUtf8().constData()));
    placeTwips(designerLabel, 1680, 2760, 8055, 375);
    growToText(designerLabel);

    questionsLabel =
        makeLabel(this, "Label5", QCoreApplication::translate("HelpWindow", "4. Direct all questions to:"));
    placeTwips(questionsLabel, 1680, 3360, 5415, 255);
    growToText(questionsLabel);

    QFont italic = font();
    italic.setItalic(true);
    const auto addressLine = [&](const char* name, const QString& text, int top) {
        QLabel* label = makeLabel(this, name, text);
        label->setFont(italic);
        moveTwips(label, 3000, top);
        return label;
    };
    makerLabel = addressLine("Label6", MAKER_NAME, 3960);
    streetLabel = addressLine("Label7", MAKER_STREET, 4320);
    townLabel = addressLine("Label8", MAKER_TOWN, 4680);
    telephoneLabel = addressLine("Label9", MAKER_TELEPHONE, 5040);

    addExitCommand("mnuExit");
}

ChildWindowTraits HelpWindow::traits() const {
    ChildWindowTraits t;
    // Kept on purpose: the caption as it stands (docs/kept-behaviour.md).
    t.caption = QCoreApplication::translate("HelpWindow", "Help 1 -- General Information.");
    t.clientTwips = QRect(0, 0, 11520, 6480); // when restored: room for every control
    t.maximized = true;
    t.controlBox = false;
    return t;
}
