#include "records/edit_list_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_host.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

QFont boldFont(qreal pointSize) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

} // namespace

Form2::Form2(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("Form2"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    Text1 = new RecordListPanel(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    placeTwips(Text1, 720, 360, 5655, 9735);

    Label1[1] = new QLabel(QStringLiteral("Select A Record to Edit/Delete"), this);
    Label1[1]->setObjectName(QStringLiteral("Label1(1)"));
    Label1[1]->setFont(boldFont(13.5));
    placeTwips(Label1[1], 7680, 480, 5295, 375);

    Label1[0] = new QLabel(QStringLiteral("Select Record Number"), this);
    Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
    Label1[0]->setFont(boldFont(12));
    placeTwips(Label1[0], 7080, 1920, 2175, 255);

    Text2 = new RecordNumberEntry(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    placeTwips(Text2, 7320, 2280, 1215, 420);
    Label1[0]->setBuddy(Text2);
    // The places were made for a narrower font: a title that does not fit grows to the right.
    for (QLabel* label : Label1)
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    Command1 = new QPushButton(QStringLiteral("Continue"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(boldFont(12));
    Command1->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(Command1, 7320, 3120, 1455, 615);

    Label2 = new QLabel(QStringLiteral("Note:  If no Names appear use ADD NAME Option immediately."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(boldFont(12));
    Label2->setWordWrap(true);
    placeTwips(Label2, 6720, 5880, 7935, 495);
    // Sized for a narrower font: the note wraps onto a second line, which the label makes room for.
    Label2->resize(Label2->width(), std::max(Label2->height(), Label2->heightForWidth(Label2->width())));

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
