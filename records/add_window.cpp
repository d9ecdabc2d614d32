#include "records/add_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "records/record_field_panel.h"
#include "records/store_messages.h"
#include "store/record_file.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kAdded = QStringLiteral("Information put into the File");

} // namespace

Form8::Form8(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("Form8"));
    setBackgroundColour(this, QColor(255, 192, 192));
    setFont(windowFont(12, false));

    m_panel = new RecordFieldPanel(this, FieldPanelLayout::Add);

    Label1_0 = new QLabel(QStringLiteral("Add New Name"), this);
    Label1_0->setObjectName(QStringLiteral("Label1(0)"));
    Label1_0->setFont(titleFont());
    moveTwips(Label1_0, 6720, 840);

    Command1 = makeButton(this, "Command1", QStringLiteral("File Information"), QRect(6960, 7920, 2175, 735), false);

    Label2 = new QLabel(
        QStringLiteral("Warning: Do Not  include BANK or EMAIL passwords in case your system is hacked."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont warningFont = font();
    warningFont.setBold(true);
    Label2->setFont(warningFont);
    Label2->setWordWrap(true);
    placeTwips(Label2, 3600, 9120, 10455, 735);

    xform8 = addExitCommand("xform8");

    m_panel->chainTabOrder(Command1);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form8::Command1_Click);
}

ChildWindowTraits Form8::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("Add");
    t.clientTwips = QRect(60, 750, 4680, 3090);
    t.maximized = false;
    t.controlBox = true;
    return t;
}

void Form8::Command1_Click() {
    if (!m_context.platform.messages.confirmContinue())
        return;

    const StoreStatus added = m_context.recordFile.addRecord(m_panel->record());
    if (!added.ok()) {
        // The boxes keep their text, so nothing typed is lost.
        m_context.platform.messages.info(refusalText(added.error(), RefusedChange::Add));
        return;
    }
    m_panel->clear();
    m_context.platform.messages.info(kAdded);
    closeWindow();
}
