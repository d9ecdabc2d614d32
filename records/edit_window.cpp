#include "records/edit_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_host.h"
#include "platform/window_style.h"
#include "records/login_commands.h"
#include "records/record_field_panel.h"
#include "records/selected_record.h"
#include "records/selection_state.h"
#include "records/store_messages.h"
#include "store/record_rewriter.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Kept on purpose: the texts depend on where the record was, "change" and "Deleted" too (docs/kept-behaviour.md).
QString savedText(RecordPosition position) {
    return position == RecordPosition::Middle
               ? QCoreApplication::translate("EditWindow", "Information has been put in the File")
               : QCoreApplication::translate("EditWindow", "The record has been change");
}

QString deletedText(RecordPosition position) {
    return position == RecordPosition::Last ? QCoreApplication::translate("EditWindow", "The record has been Deleted")
                                            : QCoreApplication::translate("EditWindow", "The record has been deleted");
}

} // namespace

EditWindow::EditWindow(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("Form4"));
    setBackgroundColour(this, QColor(255, 255, 192));

    m_panel = new RecordFieldPanel(this, FieldPanelLayout::Edit);
    m_panel->setSecretClipboard(context.platform.clipboard);

    titleLabel = new QLabel(QCoreApplication::translate("EditWindow", "Edit / Delete"), this);
    titleLabel->setObjectName(QStringLiteral("Label2"));
    titleLabel->setFont(titleFont());
    placeTwips(titleLabel, 6960, 120, 2535, 375);

    saveButton = makeButton(this, "Command1", QCoreApplication::translate("EditWindow", "Save Edit"),
                            QRect(3600, 7680, 2655, 615));
    deleteButton = makeButton(this, "Command4", QCoreApplication::translate("EditWindow", "Delete Record"),
                              QRect(10680, 7680, 2655, 615));

    addExitCommand("xform4");
    login = new LoginCommands(
        this, context, [this] { return std::optional<Record>(m_panel->record()); }, LOGIN_NOTE_PLACE, false);
    addMenuCommand(login->menuAction());
    login->addToContextMenu(m_panel->fieldBoxes[static_cast<std::size_t>(RecordField::UserName)]);
    login->addToContextMenu(m_panel->fieldBoxes[static_cast<std::size_t>(RecordField::Password)]);

    setTabOrder(saveButton, deleteButton);
    m_panel->chainTabOrder(deleteButton);
    saveButton->setFocus();

    connect(saveButton, &QPushButton::clicked, this, [this] { changeRecord(RefusedChange::Save); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { changeRecord(RefusedChange::Delete); });

    // The window keeps the number and the record as read now: both buttons act on this record, whatever number
    // is entered elsewhere later, and the rewriter refuses when the file no longer holds it unchanged. A record
    // that cannot be read shows the fields read before the failure, but is never written.
    const SelectedRecord selected = readSelectedRecord(m_context.recordFile, m_context.selection.selectedRecord);
    m_recordNumber = selected.number.value_or(0);
    m_recordRead = selected.read;
    m_asRead = selected.fields;
    m_panel->setRecord(selected.fields);
    if (!m_recordRead)
        m_context.platform.messages.info(
            QCoreApplication::translate("StoreMessages", LIST_FAILURE_TEXT.toUtf8().constData()));
}

ChildWindowTraits EditWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("EditWindow", "Edit");
    // Opens maximized; restored, it holds all of its controls.
    t.clientTwips = QRect(60, 750, 14880, 8640);
    t.maximized = true;
    t.controlBox = false;
    return t;
}

void EditWindow::changeRecord(RefusedChange change) {
    if (!m_context.platform.messages.confirmContinue())
        return;
    if (!m_recordRead) {
        m_context.platform.messages.info(unreadRecordText(change));
        return;
    }
    const std::optional<StoreResult<RewriteOutcome>> changed =
        runAskingForPlainBook(m_context.platform.messages, [&](bool agreed) {
            ChangeOptions options;
            options.plainOverEmptiedBook = agreed;
            return change == RefusedChange::Save
                       ? m_context.rewriter.replaceRecord(m_recordNumber, m_asRead, m_panel->record(), options)
                       : m_context.rewriter.removeRecord(m_recordNumber, m_asRead, options);
        });
    if (!changed)
        return;
    const StoreResult<RewriteOutcome>& result = *changed;
    if (!result.ok()) {
        // The window stays open with the user's text, so nothing typed is lost.
        m_context.platform.messages.info(refusalText(result.error(), change));
        return;
    }
    // Kept on purpose: the count stays the one from before the change (docs/kept-behaviour.md).
    m_context.selection.recordCount = result.value().recordCount;
    m_panel->clear();
    const RecordPosition position = result.value().position;
    m_context.platform.messages.info(change == RefusedChange::Save ? savedText(position) : deletedText(position));
    m_context.windows.changeFiled();
    closeWindow();
}

bool EditWindow::hasUnfiledChanges() const {
    return m_panel->record() != m_asRead;
}
