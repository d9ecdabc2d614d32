#include "records/add_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_host.h"
#include "platform/window_style.h"
#include "records/one_time_code_editor.h"
#include "records/record_extras_panel.h"
#include "records/record_field_panel.h"
#include "records/store_messages.h"
#include "store/record_file.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kAdded = QStringLiteral(QT_TRANSLATE_NOOP("AddWindow", "Information put into the File"));

} // namespace

AddWindow::AddWindow(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("Form8"));
    setBackgroundColour(this, QColor(255, 192, 192));
    setFont(windowFont(12, false));

    m_panel = new RecordFieldPanel(this, FieldPanelLayout::Add);
    m_panel->setSecretClipboard(context.platform.clipboard);

    titleLabel = new QLabel(QCoreApplication::translate("AddWindow", "Add New Name"), this);
    titleLabel->setObjectName(QStringLiteral("Label1(0)"));
    titleLabel->setFont(titleFont());
    moveTwips(titleLabel, 6720, 840);

    fileButton = makeButton(this, "Command1", QCoreApplication::translate("AddWindow", "File Information"),
                            QRect(6960, 7920, 2175, 735), false);

    // Kept on purpose: the two blanks after "Not" (docs/kept-behaviour.md).
    warningLabel =
        new QLabel(QCoreApplication::translate(
                       "AddWindow", "Warning: Do Not  include BANK or EMAIL passwords in case your system is hacked."),
                   this);
    warningLabel->setObjectName(QStringLiteral("Label2"));
    QFont warningFont = font();
    warningFont.setBold(true);
    warningLabel->setFont(warningFont);
    warningLabel->setWordWrap(true);
    placeTwips(warningLabel, 3600, 9120, 10455, 735);

    if (context.bookHoldsExtras()) {
        m_extras = addEditableExtras(
            context.platform, this, [this] { return m_panel->record()[RecordField::Website]; }, oneTimeCode);
    } else {
        extrasNote = addExtrasNote(this);
    }

    addExitCommand("xform8");

    m_panel->chainTabOrder(fileButton);
    if (m_extras)
        m_extras->chainTabOrder(m_panel->fieldBoxes.back());
    fileButton->setFocus();

    connect(fileButton, &QPushButton::clicked, this, &AddWindow::fileInformation);
}

ChildWindowTraits AddWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("AddWindow", "Add");
    t.clientTwips = QRect(60, 750, 4680, 3090);
    t.maximized = false;
    // Kept on purpose: the one child window with a close box and window buttons (docs/kept-behaviour.md).
    t.controlBox = true;
    return t;
}

void AddWindow::fileInformation() {
    if (oneTimeCode && !oneTimeCode->apply())
        return;
    if (!m_context.platform.messages.confirmContinue())
        return;

    const std::optional<StoreStatus> added = runAskingForPlainBook(m_context.platform.messages, [this](bool agreed) {
        ChangeOptions options;
        options.plainOverEmptiedBook = agreed;
        return m_context.recordFile.addRecord(currentRecord(), options);
    });
    if (!added)
        return;
    if (!added->ok()) {
        // The boxes keep their text, so nothing typed is lost.
        m_context.platform.messages.info(refusalText(added->error(), RefusedChange::Add));
        return;
    }
    m_panel->clear();
    m_context.platform.messages.info(QCoreApplication::translate("AddWindow", kAdded.toUtf8().constData()));
    // The panel's rows are dropped after the message: rebuilt while it opened, they sent a burst of accessibility
    // events that kept a screen reader from reading the message out.
    if (m_extras)
        m_extras->clear();
    m_context.windows.changeFiled();
    closeWindow();
}

Record AddWindow::currentRecord() const {
    return withExtras(m_panel->record(), m_extras);
}

bool AddWindow::hasUnfiledChanges() const {
    return !currentRecord().sameContent(Record{}) || (oneTimeCode && oneTimeCode->hasPendingText());
}
