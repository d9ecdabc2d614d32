#include "records/list_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_style.h"
#include "records/login_commands.h"
#include "records/record_list_fill.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selected_record.h"
#include "records/selection_state.h"
#include "records/store_messages.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <algorithm>
#include <limits>
#include <utility>

ListWindow::ListWindow(AppContext& context, const ListWindowPlaces& places, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context)
    , m_header(places.header)
    , m_headerTiming(places.headerTiming)
    , m_findPlace(places.find) {
    setBackgroundColour(this, places.background);

    recordList = new RecordListPanel(this);
    recordList->setObjectName(QStringLiteral("Text1"));
    placeTwips(recordList, places.list);

    titleLabel = new QLabel(places.titleText, this);
    titleLabel->setObjectName(QStringLiteral("Label1(1)"));
    titleLabel->setFont(titleFont());
    titleLabel->setAlignment(places.titleAlignment);
    placeTwips(titleLabel, places.title);

    promptLabel = new QLabel(places.promptText, this);
    promptLabel->setObjectName(places.promptName);
    promptLabel->setFont(windowFont(12, true));
    placeTwips(promptLabel, places.prompt);

    numberBox = new RecordNumberEntry(this);
    numberBox->setObjectName(QStringLiteral("Text2"));
    placeTwips(numberBox, places.entry);
    promptLabel->setBuddy(numberBox);
    // The places were made for a narrower font: a label that does not fit grows to the right.
    for (QLabel* label : {titleLabel, promptLabel})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    if (!places.buttonText.isEmpty()) {
        continueButton = makeButton(this, "Command1", places.buttonText, places.button);
        m_numberButton = continueButton;
    }

    // Kept on purpose: the two blanks after "Note:" (docs/kept-behaviour.md).
    noteLabel = new QLabel(
        QCoreApplication::translate("ListWindow", "Note:  If no Names appear use ADD NAME Option immediately."), this);
    noteLabel->setObjectName(QStringLiteral("Label2"));
    noteLabel->setFont(windowFont(12, true));
    noteLabel->setWordWrap(true);
    placeTwips(noteLabel, places.note);
    // Sized for a narrower font: the note wraps onto a second line, which the label makes room for.
    noteLabel->resize(noteLabel->width(), std::max(noteLabel->height(), noteLabel->heightForWidth(noteLabel->width())));

    // Label and box share the place's row: the label takes 900 twips, the box the rest.
    findLabel = new QLabel(QCoreApplication::translate("ListWindow", "Find"), this);
    findLabel->setObjectName(QStringLiteral("findLabel"));
    findLabel->setFont(windowFont(12, true));
    placeTwips(findLabel, places.find.x(), places.find.y(), 900, places.find.height());
    findBox = new QLineEdit(this);
    findBox->setObjectName(QStringLiteral("findBox"));
    findBox->setMaxLength(std::numeric_limits<int>::max());
    findBox->setAccessibleName(QCoreApplication::translate("ListWindow", "Find"));
    findBox->setAccessibleDescription(QCoreApplication::translate(
        "ListWindow", "Lists only the records whose website, web location or user name holds the text."));
    placeTwips(findBox, places.find.x() + 960, places.find.y(), places.find.width() - 960, places.find.height());
    findLabel->setBuddy(findBox);
    auto* toFind = new QShortcut(QKeySequence(QKeySequence::Find), this);
    toFind->setContext(Qt::WidgetWithChildrenShortcut);
    connect(toFind, &QShortcut::activated, findBox, [this] { findBox->setFocus(Qt::ShortcutFocusReason); });
    auto* emptyFind = new QAction(findBox);
    emptyFind->setShortcut(Qt::Key_Escape);
    emptyFind->setShortcutContext(Qt::WidgetShortcut);
    findBox->addAction(emptyFind);
    connect(emptyFind, &QAction::triggered, findBox, &QLineEdit::clear);
    connect(findBox, &QLineEdit::textChanged, this, &ListWindow::showFound);
    connect(findBox, &QLineEdit::returnPressed, this, &ListWindow::takeOnlyMatch);

    connect(recordList, &RecordListPanel::recordChosen, this, &ListWindow::showChosenNumber);
    connect(recordList, &RecordListPanel::recordActivated, this, &ListWindow::actOnRecord);
    connect(numberBox, &QLineEdit::returnPressed, this, &ListWindow::pressNumberButton);
}

void ListWindow::showChosenNumber(int number) {
    numberBox->setText(QString::number(number));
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

void ListWindow::addLoginCommands() {
    const QRect notePlace(m_findPlace.x(), m_findPlace.bottom() + 120, m_findPlace.width(), 375);
    login = new LoginCommands(
        this, m_context,
        [this]() -> std::optional<Record> {
            const int number = recordList->chosenRecord();
            if (number < 1)
                return std::nullopt;
            SelectedRecord chosen = readSelectedRecord(m_context.recordFile, number);
            if (!chosen.read)
                return std::nullopt;
            return chosen.fields;
        },
        notePlace, false);
    addMenuCommand(login->menuAction());
    recordList->addAction(login->copyUserName);
    recordList->addAction(login->copyPassword);
    recordList->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void ListWindow::showFound() {
    if (!m_listShown)
        return; // the list keeps what it shows while the file could not be opened
    RecordFinder::Found found = m_finder.find(findBox->text());
    m_onlyMatch = found.onlyRecord;
    recordList->setListText(std::move(found.text));
}

// With exactly one record listed, Enter puts its number in the box and the focus on the button that acts on it, so
// that a second Enter acts; nothing is pressed here.
void ListWindow::takeOnlyMatch() {
    if (m_onlyMatch < 1 || findBox->text().isEmpty())
        return;
    showChosenNumber(m_onlyMatch);
    if (m_numberButton)
        m_numberButton->setFocus(Qt::OtherFocusReason);
}

bool ListWindow::fillList() {
    const QString headerText = m_header + QStringLiteral("\r\n\r\n");
    if (m_headerTiming == ListHeaderTiming::BeforeOpen)
        recordList->setListText(headerText);

    // The lines are gathered after the header and shown once: the text is the same as growing the box line by
    // line, without redrawing it for every record of a long file or copying a long text again.
    RecordListFill fill = listRecords(m_context.recordFile, headerText);
    // The finder shares the list's text; a find text already typed narrows the new list at once.
    m_finder = RecordFinder(fill, headerText);
    m_listShown = fill.opened || m_headerTiming == ListHeaderTiming::BeforeOpen;
    if (m_listShown) {
        if (findBox->text().isEmpty())
            recordList->setListText(std::move(fill.lines));
        else
            showFound();
    }

    if (!fill.status.ok()) {
        m_context.platform.messages.info(
            QCoreApplication::translate("StoreMessages", LIST_FAILURE_TEXT.toUtf8().constData()));
        return false;
    }
    m_context.selection.recordCount = fill.count;
    return true;
}
