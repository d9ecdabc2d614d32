#include "records/edit_list_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"
#include "windows/window_kinds.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

ListWindowPlaces editListPlaces() {
    return {
        .background = QColor(255, 255, 192),
        .list = QRect(720, 360, 5655, 9735),
        .header = QCoreApplication::translate("ListWindow", EDIT_LIST_HEADER.toUtf8().constData()),
        .headerTiming = ListHeaderTiming::BeforeOpen,
        .title = QRect(7680, 480, 5295, 375),
        .titleText = QCoreApplication::translate("EditListWindow", "Select A Record to Edit/Delete"),
        .prompt = QRect(7080, 1920, 2175, 255),
        .promptText = QCoreApplication::translate("EditListWindow", "Select Record Number"),
        .entry = QRect(7320, 2280, 1215, 420),
        .button = QRect(7320, 3120, 1455, 615),
        .buttonText = QCoreApplication::translate("EditListWindow", "Continue"),
        .note = QRect(6720, 5880, 7935, 495),
        .find = QRect(7080, 7080, 6000, 420),
    };
}

} // namespace

EditListWindow::EditListWindow(AppContext& context, QWidget* parent)
    : ListWindow(context, editListPlaces(), parent) {
    setObjectName(QStringLiteral("Form2"));

    addExitCommand("xform2");
    addLoginCommands();

    setTabOrder(numberBox, continueButton);
    setTabOrder(continueButton, recordList);
    setTabOrder(recordList, findBox); // the find box comes last
    numberBox->setFocus();

    connect(continueButton, &QPushButton::clicked, this, &EditListWindow::editRecord);

    fillList();
}

ChildWindowTraits EditListWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("EditListWindow", "Edit");
    // Opens maximized; restored, it holds all of its controls.
    t.clientTwips = QRect(60, 750, 14760, 10200);
    t.maximized = true;
    t.controlBox = false;
    return t;
}

void EditListWindow::editRecord() {
    SelectionState& selection = context().selection;
    selection.selectedRecord = numberBox->number();
    if (!isValidRecordNumber(selection.selectedRecord, selection)) {
        context().platform.messages.info(QCoreApplication::translate("EditListWindow", "Check the Record Number"));
        return;
    }
    // An edit window already open keeps the record it shows and is only raised.
    context().windows.openChild(ChildKind::Edit);
    context().windows.bringToFront(ChildKind::Edit);
    closeWindow();
}
