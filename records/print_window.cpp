#include "records/print_window.h"

#include "platform/app_context.h"
#include "platform/clock.h"
#include "platform/line_printer.h"
#include "platform/message_boxes.h"
#include "platform/print_progress.h"
#include "platform/window_style.h"
#include "records/listing.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"
#include "store/record_file.h"

#include <QCoreApplication>
#include <QPushButton>

#include <cmath>
#include <optional>

namespace {

ListWindowPlaces printPlaces() {
    return {
        .background = QColor(192, 255, 192),
        .list = QRect(360, 600, 6135, 9735),
        .header = QCoreApplication::translate("ListWindow", EDIT_LIST_HEADER.toUtf8().constData()),
        .headerTiming = ListHeaderTiming::BeforeOpen,
        .title = QRect(8760, 600, 4815, 495),
        .titleText = QCoreApplication::translate("PrintWindow", "Print Records"),
        .titleAlignment = Qt::AlignCenter,
        .prompt = QRect(7080, 1560, 3255, 495),
        .promptText = QCoreApplication::translate("PrintWindow", "Select Single Record"),
        .promptName = QStringLiteral("S(0)"),
        .entry = QRect(7800, 2400, 1215, 420),
        .button = QRect(),
        .buttonText = QString(),
        .note = QRect(6960, 6720, 7935, 495),
        .find = QRect(7080, 7920, 6000, 420),
    };
}

Record fieldsOf(const RecordLines& lines) {
    Record record;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        record[k] = lines.field(k);
    return record;
}

std::optional<Record> readWholeRecord(const RecordFile& file, int number) {
    StoreResult<Record> result = file.readRecord(number);
    if (!result.ok())
        return std::nullopt;
    return result.value();
}

} // namespace

PrintWindow::PrintWindow(AppContext& context, QWidget* parent)
    : ListWindow(context, printPlaces(), parent) {
    setObjectName(QStringLiteral("Form6"));

    printSingleButton = makeButton(this, "Command4", QCoreApplication::translate("PrintWindow", "Print Single Record"),
                                   QRect(7200, 3480, 2775, 735));
    printAllButton = makeButton(this, "Command3", QCoreApplication::translate("PrintWindow", "Print All Records"),
                                QRect(10680, 3480, 2775, 735));
    setNumberButton(printSingleButton);

    addExitCommand("xform6");

    setTabOrder(printAllButton, printSingleButton);
    setTabOrder(printSingleButton, numberBox);
    setTabOrder(numberBox, recordList);
    setTabOrder(recordList, findBox); // the find box comes last
    printAllButton->setFocus();

    connect(printAllButton, &QPushButton::clicked, this, &PrintWindow::printAll);
    connect(printSingleButton, &QPushButton::clicked, this, &PrintWindow::printSingle);

    fillList();
}

ChildWindowTraits PrintWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("PrintWindow", "Print");
    // Opens maximized; restored, it holds all of its controls.
    t.clientTwips = QRect(60, 750, 15240, 10800);
    t.maximized = true;
    t.controlBox = false;
    return t;
}

// Every record, five to a page. The book is read twice, one record at a time: once to check it and count the
// pages, once to print; so a book that turns out short or damaged part-way prints nothing at all.
void PrintWindow::printAll() {
    if (!context().platform.messages.confirmContinue())
        return;

    const StoreResult<qint64> lines = context().recordFile.countLines();
    if (!lines.ok()) {
        context().platform.messages.info(
            QCoreApplication::translate("PrintWindow", PRINT_ALL_FAILURE_TEXT.toUtf8().constData()));
        return;
    }
    SelectionState& selection = context().selection;
    // Kept on purpose: the count is lines over eleven, a fraction after a cut-short record (docs/kept-behaviour.md).
    selection.recordCount = static_cast<double>(lines.value()) / FIELDS_PER_RECORD;

    // Only whole records are printed: lines after the last complete record are never read. A failure after the
    // records wanted (a last record cut short) does not matter; one before them does, and so does a file that
    // shrank since it was counted.
    const qint64 wanted = static_cast<qint64>(std::floor(selection.recordCount));
    const RecordFile& file = context().recordFile;
    const RecordSource book = [&file, wanted](const std::function<bool(const Record&)>& take) {
        qint64 handed = 0;
        bool taking = true;
        file.readRecords([&](int, const RecordLines& recordLines) {
            if (taking && handed < wanted) {
                ++handed;
                taking = take(fieldsOf(recordLines));
            }
        });
        return handed == wanted;
    };
    printRecords(QCoreApplication::translate("Listing", ALL_RECORDS_HEADING.toUtf8().constData()), book,
                 QCoreApplication::translate("PrintWindow", PRINT_ALL_FAILURE_TEXT.toUtf8().constData()));
}

// The record whose number is typed in; a number with a fractional part prints the record of its whole part.
void PrintWindow::printSingle() {
    SelectionState& selection = context().selection;
    selection.selectedRecord = numberBox->number();
    if (!context().platform.messages.confirmContinue())
        return;
    if (!isValidRecordNumber(selection.selectedRecord, selection)) {
        context().platform.messages.info(QCoreApplication::translate("PrintWindow", "Invalid Record Number"));
        return;
    }
    // A count past the largest record number the store takes names no record: that reads as past the end.
    const std::optional<int> number = recordNumberOf(selection.selectedRecord);
    const std::optional<Record> record = number ? readWholeRecord(context().recordFile, *number) : std::nullopt;
    if (!record) {
        context().platform.messages.info(
            QCoreApplication::translate("PrintWindow", PRINT_SINGLE_FAILURE_TEXT.toUtf8().constData()));
        return;
    }
    const QList<Record> one{*record};
    printRecords(QCoreApplication::translate("Listing", SINGLE_RECORD_HEADING.toUtf8().constData()), recordsOf(one),
                 QCoreApplication::translate("PrintWindow", PRINT_SINGLE_FAILURE_TEXT.toUtf8().constData()));
}

void PrintWindow::printRecords(const QString& heading, const RecordSource& records, const QString& unreadable) {
    LinePrinter& printer = context().platform.printer;
    MessageBoxes& messages = context().platform.messages;
    if (!printer.setFont(LISTING_FONT_NAME, LISTING_FONT_SIZE)) {
        messages.info(printer.problem());
        return;
    }
    const QString date = listingDate(today(context().platform.clock));
    const std::optional<int> pages =
        listingPageCount({printer.columns(), printer.linesPerPage()}, heading, date, records);
    if (!pages) {
        printer.abortJob();
        messages.info(unreadable);
        return;
    }
    // The job is created only once the user has answered: while the box is open nothing waits at the printer.
    messages.info(QCoreApplication::translate("PrintWindow", TURN_ON_PRINTER_TEXT.toUtf8().constData()));
    if (!printer.beginJob()) {
        messages.info(printer.problem());
        return;
    }
    PrintProgress& progress = context().platform.progress;
    progress.start(*pages);
    const ListingResult result =
        printListing(printer, heading, date, records, [&](int pagesDone) { return progress.advance(pagesDone); });
    progress.finish();
    // A cancelled print has been dropped at the printer: nothing of it is printed, and the user knows why.
    if (result == ListingResult::Cancelled)
        return;
    if (result == ListingResult::Unreadable)
        messages.info(unreadable);
    else if (result == ListingResult::PrinterFailed || !printer.endDoc())
        messages.info(printer.problem());
}
