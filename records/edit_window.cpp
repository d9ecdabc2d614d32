#include "records/edit_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "records/record_field_panel.h"
#include "records/selected_record.h"
#include "records/selection_state.h"
#include "records/store_messages.h"
#include "store/record_rewriter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString savedText(RecordPosition position) {
    return position == RecordPosition::Middle ? QStringLiteral("Information has been put in the File")
                                              : QStringLiteral("The record has been change");
}

QString deletedText(RecordPosition position) {
    return position == RecordPosition::Last ? QStringLiteral("The record has been Deleted")
                                            : QStringLiteral("The record has been deleted");
}

} // namespace

Form4::Form4(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("Form4"));
    setBackgroundColour(this, QColor(255, 255, 192));

    m_panel = new RecordFieldPanel(this, FieldPanelLayout::Edit);

    Label2 = new QLabel(QStringLiteral("Edit / Delete"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(windowFont(13.5, true));
    placeTwips(Label2, 6960, 120, 2535, 375);

    Command1 = new QPushButton(QStringLiteral("Save Edit"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(windowFont(12, true));
    Command1->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(Command1, 3600, 7680, 2655, 615);

    Command4 = new QPushButton(QStringLiteral("Delete Record"), this);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setFont(windowFont(12, true));
    Command4->setAutoDefault(true);
    placeTwips(Command4, 10680, 7680, 2655, 615);

    xform4 = new QAction(QStringLiteral("Exit"), this);
    xform4->setObjectName(QStringLiteral("xform4"));

    setTabOrder(Command1, Command4);
    setTabOrder(Command4, m_panel->Text1[0]);
    for (std::size_t k = 1; k < m_panel->Text1.size(); ++k)
        setTabOrder(m_panel->Text1[k - 1], m_panel->Text1[k]);
    Command1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    connect(Command4, &QPushButton::clicked, this, &Form4::Command4_Click);
    connect(xform4, &QAction::triggered, this, &ChildWindow::closeWindow);

    // The window keeps the number and the record as read now: both buttons act on this record, whatever number
    // is entered elsewhere later, and the rewriter refuses when the file no longer holds it unchanged. A record
    // that cannot be read shows the fields read before the failure, but is never written.
    const SelectedRecord selected = readSelectedRecord(m_context.recordFile, m_context.selection.selectedRecord);
    m_recordNumber = selected.number.value_or(0);
    m_recordRead = selected.read;
    m_asRead = selected.fields;
    m_panel->setRecord(selected.fields);
    if (!m_recordRead)
        m_context.messages.info(LIST_FAILURE_TEXT);
}

ChildWindowTraits Form4::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("Edit");
    // Opens maximized; restored, it holds all of its controls.
    t.clientTwips = QRect(60, 750, 14880, 8640);
    t.maximized = true;
    t.controlBox = false;
    return t;
}

QList<QAction*> Form4::menuActions() const {
    return {xform4};
}

void Form4::Command1_Click() {
    if (!m_context.messages.confirmContinue())
        return;
    if (!m_recordRead) {
        m_context.messages.info(unreadRecordText(RefusedChange::Save));
        return;
    }
    const StoreResult<RewriteOutcome> result =
        m_context.rewriter.replaceRecord(m_recordNumber, m_asRead, m_panel->record());
    if (!result.ok()) {
        // The window stays open with the user's text, so nothing typed is lost.
        m_context.messages.info(refusalText(result.error(), RefusedChange::Save));
        return;
    }
    m_context.selection.recordCount = result.value().recordCount;
    m_panel->clear();
    m_context.messages.info(savedText(result.value().position));
    closeWindow();
}

void Form4::Command4_Click() {
    if (!m_context.messages.confirmContinue())
        return;
    if (!m_recordRead) {
        m_context.messages.info(unreadRecordText(RefusedChange::Delete));
        return;
    }
    const StoreResult<RewriteOutcome> result = m_context.rewriter.removeRecord(m_recordNumber, m_asRead);
    if (!result.ok()) {
        m_context.messages.info(refusalText(result.error(), RefusedChange::Delete));
        return;
    }
    m_context.selection.recordCount = result.value().recordCount;
    m_panel->clear();
    m_context.messages.info(deletedText(result.value().position));
    closeWindow();
}
