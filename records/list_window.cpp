#include "records/list_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "records/record_list_fill.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"
#include "records/store_messages.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>

ListWindow::ListWindow(AppContext& context, const ListWindowPlaces& places, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context)
    , m_header(places.header)
    , m_headerTiming(places.headerTiming) {
    setBackgroundColour(this, places.background);

    Text1 = new RecordListPanel(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    placeTwips(Text1, places.list);

    Label1[1] = new QLabel(places.titleText, this);
    Label1[1]->setObjectName(QStringLiteral("Label1(1)"));
    Label1[1]->setFont(titleFont());
    Label1[1]->setAlignment(places.titleAlignment);
    placeTwips(Label1[1], places.title);

    Label1[0] = new QLabel(places.promptText, this);
    Label1[0]->setObjectName(places.promptName);
    Label1[0]->setFont(windowFont(12, true));
    placeTwips(Label1[0], places.prompt);

    Text2 = new RecordNumberEntry(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    placeTwips(Text2, places.entry);
    Label1[0]->setBuddy(Text2);
    // The places were made for a narrower font: a label that does not fit grows to the right.
    for (QLabel* label : Label1)
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    if (!places.buttonText.isEmpty()) {
        Command1 = makeButton(this, "Command1", places.buttonText, places.button);
        m_numberButton = Command1;
    }

    Label2 = new QLabel(QStringLiteral("Note:  If no Names appear use ADD NAME Option immediately."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(windowFont(12, true));
    Label2->setWordWrap(true);
    placeTwips(Label2, places.note);
    // Sized for a narrower font: the note wraps onto a second line, which the label makes room for.
    Label2->resize(Label2->width(), std::max(Label2->height(), Label2->heightForWidth(Label2->width())));

    connect(Text1, &RecordListPanel::recordChosen, this, &ListWindow::showChosenNumber);
    connect(Text1, &RecordListPanel::recordActivated, this, &ListWindow::actOnRecord);
    connect(Text2, &QLineEdit::returnPressed, this, &ListWindow::pressNumberButton);
}

void ListWindow::showChosenNumber(int number) {
    Text2->setText(QString::number(number));
}

void ListWindow::actOnRecord(int number) {
    showChosenNumber(number);
    pressNumberButton();
}

// Pressed as a person would press it, so the window's own handler runs: the same question, the same checks.
void ListWindow::pressNumberButton() {
    if (m_numberButton)
        m_numberButton->click();
}

bool ListWindow::fillList() {
    const QString headerText = m_header + QStringLiteral("\r\n\r\n");
    if (m_headerTiming == ListHeaderTiming::BeforeOpen)
        Text1->setListText(headerText);

    // The lines are gathered after the header and shown once: the text is the same as growing the box line by
    // line, without redrawing it for every record of a long file or copying a long text again.
    RecordListFill fill = listRecords(m_context.recordFile, headerText);
    if (fill.opened || m_headerTiming == ListHeaderTiming::BeforeOpen)
        Text1->setListText(std::move(fill.lines));

    if (!fill.status.ok()) {
        m_context.platform.messages.info(LIST_FAILURE_TEXT);
        return false;
    }
    m_context.selection.recordCount = fill.count;
    return true;
}
