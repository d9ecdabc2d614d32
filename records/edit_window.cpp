#include "records/edit_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_host.h"
#include "platform/window_style.h"
#include "records/login_commands.h"
#include "records/one_time_code_editor.h"
#include "records/record_extras_panel.h"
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

    if (context.bookHoldsExtras()) {
        m_extras = addEditableExtras(
            context.platform, this, [this] { return m_panel->record()[RecordField::Website]; }, oneTimeCode);
    } else {
        extrasNote = addExtrasNote(this);
    }

    addExitCommand("xform4");
    login = new LoginCommands(
        this, context, [this] { return std::optional<Record>(currentRecord()); }, LOGIN_NOTE_PLACE, false);
    addMenuCommand(login->menuAction());
    login->addToContextMenu(m_panel->fieldBoxes[static_cast<std::size_t>(RecordField::UserName)]);
    login->addToContextMenu(m_panel->fieldBoxes[static_cast<std::size_t>(RecordField::Password)]);

    setTabOrder(saveButton, deleteButton);
    m_panel->chainTabOrder(deleteButton);
    if (m_extras) {
        m_extras->chainTabOrder(m_panel->fieldBoxes.back());
        connect(m_extras, &RecordExtrasPanel::ownFieldCopied, login,
                [this] { login->announceCopy(QCoreApplication::translate("EditWindow", "Own field")); });
    }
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
    if (m_extras)
        m_extras->setExtras(selected.fields.extras);
    if (oneTimeCode) {
        oneTimeCode->setCode(selected.fields.extras.oneTimeCode);
        connect(oneTimeCode, &OneTimeCodeEditor::codeChanged, login, &LoginCommands::updateCommands);
    }
    login->updateCommands();
    if (!m_recordRead)
        m_context.platform.messages.info(
            QCoreApplication::translate("StoreMessages", LIST_FAILURE_TEXT.toUtf8().constData()));
}

ChildWindowTraits EditWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("EditWindow", "Edit");
    // Opens maximized; restored, it holds all of its controls.
    t.clientTwips = QRect(60, 750, 14880, m_extras ? EXTRAS_WINDOW_HEIGHT : 8640);
    t.maximized = true;
    t.controlBox = false;
    return t;
}

void EditWindow::changeRecord(RefusedChange change) {
    if (change == RefusedChange::Save && oneTimeCode && !oneTimeCode->apply())
        return;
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
                       ? m_context.rewriter.replaceRecord(m_recordNumber, m_asRead, editedRecord(), options)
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
    // The panel's rows are dropped after the message: rebuilt while it opened, they sent a burst of accessibility
    // events that kept a screen reader from reading the message out.
    if (m_extras)
        m_extras->clear();
    m_context.windows.changeFiled();
    closeWindow();
}

Record EditWindow::currentRecord() const {
    return withExtras(m_panel->record(), m_extras);
}

// The same record, changed: it keeps who it is.
Record EditWindow::editedRecord() const {
    Record edited = currentRecord();
    edited.identity = m_asRead.identity;
    return edited;
}

bool EditWindow::hasUnfiledChanges() const {
    return !currentRecord().sameContent(m_asRead) || (oneTimeCode && oneTimeCode->hasPendingText());
}
