#include "records/edit_list_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/window_host.h"
#include "platform/window_style.h"
#include "records/list_window_controls.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

Form2::Form2(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("Form2"));
    setBackgroundColour(this, QColor(255, 255, 192));
    const ListWindowControls c = buildListWindowControls(
        this, {QRect(720, 360, 5655, 9735), QStringLiteral("Select A Record to Edit/Delete"),
               QRect(7680, 480, 5295, 375), QStringLiteral("Select Record Number"), QRect(7080, 1920, 2175, 255),
               QRect(7320, 2280, 1215, 420), QRect(7320, 3120, 1455, 615), QRect(6720, 5880, 7935, 495)});
    Text1 = c.Text1;
    Label1 = c.Label1;
    Text2 = c.Text2;
    Command1 = c.Command1;
    Label2 = c.Label2;

    xform2 = new QAction(QStringLiteral("Exit"), this);
    xform2->setObjectName(QStringLiteral("xform2"));

    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Text1);
    Text2->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(xform2, &QAction::triggered, this, &ChildWindow::closeWindow);

    buildRecordList(*Text1, EDIT_LIST_HEADER, ListHeaderTiming::BeforeOpen, m_context.recordFile, m_context.selection,
                    m_context.messages);
}

ChildWindowTraits Form2::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("Edit");
    // Opens maximized; restored, it holds all of its controls.
    t.clientTwips = QRect(60, 750, 14760, 10200);
    t.maximized = true;
    t.controlBox = false;
    return t;
}

QList<QAction*> Form2::menuActions() const {
    return {xform2};
}

void Form2::Command1_Click() {
    SelectionState& selection = m_context.selection;
    selection.selectedRecord = Text2->number();
    if (!isValidRecordNumber(selection.selectedRecord, selection)) {
        m_context.messages.info(QStringLiteral("Check the Record Number"));
        return;
    }
    // An edit window already open keeps the record it shows and is only raised.
    m_context.windows.openChild(ChildKind::Edit);
    m_context.windows.bringToFront(ChildKind::Edit);
    closeWindow();
}
