#include "records/add_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "records/record_field_panel.h"
#include "store/record_file.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kAdded = QStringLiteral("Information put into the File");

// The store's message names the field it refused.
QString refusedFieldText(const StoreError& error) {
    return QStringLiteral("%1\r\n\r\nNothing was added. Change that box and press \"File Information\" again.")
        .arg(error.message);
}

QString appendFailedText(const StoreError& error) {
    return QStringLiteral("The name could not be put into the File, so nothing was added.\r\n\r\n%1")
        .arg(error.message);
}

QString sortFailedText(const StoreError& error) {
    return QStringLiteral("The name was put into the File, but the File could not be sorted afterwards, so the "
                          "new name stands at its end until the File is sorted again (by the next add, edit or "
                          "delete).\r\n\r\n%1")
        .arg(error.message);
}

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
    QFont titleFont = font();
    titleFont.setPointSizeF(13.5);
    titleFont.setBold(true);
    Label1_0->setFont(titleFont);
    moveTwips(Label1_0, 6720, 840);

    Command1 = new QPushButton(QStringLiteral("File Information"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    QFont buttonFont = font();
    buttonFont.setBold(false);
    Command1->setFont(buttonFont);
    Command1->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(Command1, 6960, 7920, 2175, 735);

    Label2 = new QLabel(
        QStringLiteral("Warning: Do Not  include BANK or EMAIL passwords in case your system is hacked."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont warningFont = font();
    warningFont.setBold(true);
    Label2->setFont(warningFont);
    Label2->setWordWrap(true);
    placeTwips(Label2, 3600, 9120, 10455, 735);

    xform8 = new QAction(QStringLiteral("Exit"), this);
    xform8->setObjectName(QStringLiteral("xform8"));

    setTabOrder(Command1, m_panel->Text1[0]);
    for (std::size_t k = 1; k < m_panel->Text1.size(); ++k)
        setTabOrder(m_panel->Text1[k - 1], m_panel->Text1[k]);

    connect(Command1, &QPushButton::clicked, this, &Form8::Command1_Click);
    connect(xform8, &QAction::triggered, this, &ChildWindow::closeWindow);
}

ChildWindowTraits Form8::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("Add");
    t.clientTwips = QRect(60, 750, 4680, 3090);
    t.maximized = false;
    t.controlBox = true;
    return t;
}

void Form8::showEvent(QShowEvent* event) {
    ChildWindow::showEvent(event);
    // Only once shown: a focus set in the constructor would show the window before the frame has placed it.
    if (!m_focusSet) {
        m_focusSet = true;
        Command1->setFocus();
    }
}

QList<QAction*> Form8::menuActions() const {
    return {xform8};
}

void Form8::Command1_Click() {
    if (!m_context.messages.confirmContinue())
        return;

    const Record record = m_panel->record();
    const StoreStatus appended = m_context.recordFile.appendRecord(record);
    if (!appended.ok()) {
        // The boxes keep their text either way, so nothing typed is lost.
        const StoreError& error = appended.error();
        m_context.messages.info(error.kind == StoreError::Kind::NotStorable ? refusedFieldText(error)
                                                                            : appendFailedText(error));
        return;
    }
    m_panel->clear();

    const StoreStatus sorted = m_context.recordFile.sortRecords();
    // The record is stored whether or not the sort worked; the window closes as after any add, so the name cannot
    // be added twice by mistake.
    m_context.messages.info(sorted.ok() ? kAdded : sortFailedText(sorted.error()));
    closeWindow();
}
