#include "records/view_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "records/login_commands.h"
#include "records/one_time_code_view.h"
#include "records/record_extras_panel.h"
#include "records/record_field_panel.h"
#include "records/selected_record.h"
#include "records/selection_state.h"
#include "records/store_messages.h"
#include "store/protected_book.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

ViewWindow::ViewWindow(AppContext& context, QWidget* parent)
    : ChildWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setBackgroundColour(this, QColor(255, 224, 192));
    setFont(windowFont(12, false));

    m_panel = new RecordFieldPanel(this, FieldPanelLayout::View);
    m_panel->setSecretClipboard(context.platform.clipboard);

    titleLabel = new QLabel(QCoreApplication::translate("ViewWindow", "Selected Name"), this);
    titleLabel->setObjectName(QStringLiteral("Label2"));
    titleLabel->setFont(titleFont());
    placeTwips(titleLabel, 7560, 600, 2535, 375);

    if (context.bookHoldsExtras()) {
        m_extras = new RecordExtrasPanel(ExtrasPanelMode::Show, this);
        m_extras->setSecretClipboard(context.platform.clipboard);
        // The one-time code's row heads the panel: only a protected book holds a code.
        oneTimeCode = new OneTimeCodeView(context.platform.clock, this);
        oneTimeCode->setMinimumSize(twipsSize(4800, 420)); // it paints itself: the panel's layout needs its size
        m_extras->setCodeWidget(oneTimeCode);
    } else {
        extrasNote = addExtrasNote(this);
    }

    addExitCommand("xexit1");
    login = new LoginCommands(
        this, context, [this] { return std::optional<Record>(withExtras(m_panel->record(), m_extras)); },
        LOGIN_NOTE_PLACE, true);
    addMenuCommand(login->menuAction());
    login->addToContextMenu(m_panel->fieldBoxes[static_cast<std::size_t>(RecordField::UserName)]);
    login->addToContextMenu(m_panel->fieldBoxes[static_cast<std::size_t>(RecordField::Password)]);

    m_panel->chainTabOrder();
    if (m_extras) {
        m_extras->chainTabOrder(m_panel->fieldBoxes.back());
        connect(m_extras, &RecordExtrasPanel::ownFieldCopied, login,
                [this] { login->announceCopy(QCoreApplication::translate("ViewWindow", "Own field")); });
    }
    m_panel->fieldBoxes[0]->setFocus();

    // The record is read once, as the window loads; it does not follow later changes of the number or the file.
    // When it cannot be read (the file lost records or was damaged since the number was entered), the boxes show
    // the fields read before the failure and the others stay empty.
    const SelectedRecord selected = readSelectedRecord(context.recordFile, context.selection.selectedRecord);
    m_panel->setRecord(selected.fields);
    if (m_extras) {
        m_extras->setExtras(selected.fields.extras);
        m_extras->setChanged(selected.fields.identity);
    }
    if (oneTimeCode)
        oneTimeCode->setCode(selected.fields.extras.oneTimeCode);
    login->updateCommands();
    if (!selected.read)
        context.platform.messages.info(
            QCoreApplication::translate("StoreMessages", LIST_FAILURE_TEXT.toUtf8().constData()));
}

ViewWindow::~ViewWindow() = default;

ChildWindowTraits ViewWindow::traits() const {
    ChildWindowTraits t;
    // Kept on purpose: captioned as the select window (docs/kept-behaviour.md).
    t.caption = QCoreApplication::translate("ViewWindow", "Select");
    // Restored, it holds the panel below its controls; the plain book's window keeps its size.
    t.clientTwips = m_extras ? QRect(165, 555, 15135, EXTRAS_WINDOW_HEIGHT) : QRect(165, 555, 13290, 7395);
    t.maximized = true;
    t.controlBox = false;
    return t;
}
