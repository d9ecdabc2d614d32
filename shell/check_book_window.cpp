#include "shell/check_book_window.h"

#include "platform/app_context.h"
#include "platform/clock.h"
#include "platform/file_chooser.h"
#include "platform/line_printer.h"
#include "platform/message_boxes.h"
#include "platform/window_host.h"
#include "platform/window_style.h"
#include "records/listing.h"
#include "records/selection_state.h"
#include "store/change_note.h"
#include "store/protected_book.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "windows/window_kinds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// The first of the records a finding names (as many as a reuse finding names), and "..." when count is more.
QString numberList(const QList<int>& numbers, qsizetype count) {
    QStringList shown;
    for (qsizetype i = 0; i < numbers.size() && i < MOST_NAMED_OTHERS; ++i)
        shown.append(QString::number(numbers.at(i)));
    if (count > shown.size())
        shown.append(QStringLiteral("..."));
    return shown.join(QStringLiteral(", "));
}

int roundedBits(double bits) {
    return int(std::floor(std::max(bits, 0.0)));
}

// The counts a numerus text takes are ints; a breach count past that is still "very many".
int asCount(qint64 n) {
    return int(std::min<qint64>(n, INT_MAX));
}

// Breaks a printed line at blanks to fit width characters, cutting a word longer than that.
QStringList fitted(const QString& text, int width) {
    QStringList lines;
    QString rest = text;
    width = std::max(width, 10);
    while (rest.size() > width) {
        int cut = int(rest.lastIndexOf(QLatin1Char(' '), width));
        if (cut <= 0)
            cut = width;
        lines.append(rest.left(cut));
        rest = rest.mid(cut).trimmed();
    }
    lines.append(rest);
    return lines;
}

constexpr int WEBSITE_COLUMN_MAX = 240; // pixels
constexpr int PRINT_POSITION = 10;      // the column the rows start at, under the header's heading
constexpr int CONTINUATION_INDENT = 4;  // a row's further lines, indented beneath it

} // namespace

QString checkKey(const QString& website, const QString& userName) {
    return website + QChar(0x1f) + userName;
}

QString spokenFindingText(const CheckFinding& finding) {
    const int others = std::max(finding.otherCount, int(finding.others.size()));
    switch (finding.kind) {
    case CheckFindingKind::VeryWeakPassword:
        return QCoreApplication::translate("CheckBookWindow", "very weak password (%1 bits)")
            .arg(roundedBits(finding.bits));
    case CheckFindingKind::ReusedPassword:
        return QCoreApplication::translate("CheckBookWindow", "reused password, %n other record(s)", nullptr, others);
    case CheckFindingKind::ReusedAnswer:
        return QCoreApplication::translate("CheckBookWindow", "reused answer %1, %n other record(s)", nullptr, others)
            .arg(finding.answer);
    case CheckFindingKind::WeakPassword:
        return QCoreApplication::translate("CheckBookWindow", "weak password (%1 bits)").arg(roundedBits(finding.bits));
    case CheckFindingKind::GuessableAnswer:
        return QCoreApplication::translate("CheckBookWindow", "guessable answer %1").arg(finding.answer);
    case CheckFindingKind::OldPassword:
        return QCoreApplication::translate("CheckBookWindow", "old password, unchanged since %1")
            .arg(QDateTime::fromMSecsSinceEpoch(finding.changed).date().toString(Qt::ISODate));
    case CheckFindingKind::BreachedPassword:
        return QCoreApplication::translate("CheckBookWindow", "in the breach list (seen %Ln time(s))", nullptr,
                                           asCount(finding.breachCount));
    case CheckFindingKind::OneTimeCodeBeside:
        return QCoreApplication::translate("CheckBookWindow",
                                           "one-time codes kept beside their passwords in %n record(s)", nullptr,
                                           int(finding.records.size()));
    }
    return {};
}

QString findingText(const CheckFinding& finding) {
    const QString spoken = spokenFindingText(finding);
    switch (finding.kind) {
    case CheckFindingKind::ReusedPassword:
    case CheckFindingKind::ReusedAnswer:
        return spoken + QStringLiteral(": ") + numberList(finding.others, finding.otherCount);
    case CheckFindingKind::OneTimeCodeBeside:
        return spoken + QStringLiteral(": ") + numberList(finding.records, finding.records.size()) +
               QStringLiteral(" ") +
               QCoreApplication::translate("CheckBookWindow",
                                           "(information: the second factor then lives beside the first)");
    default:
        return spoken;
    }
}

CheckBookWindow::CheckBookWindow(AppContext& context, CheckBookChoices& choices, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context)
    , m_choices(choices) {
    setObjectName(QStringLiteral("checkBookWindow"));
    auto* layout = new QVBoxLayout(this);

    summaryLabel = makeNote(this, "summaryLabel", QString());
    layout->addWidget(summaryLabel);

    findingsTable = new QTableWidget(0, 3, this);
    findingsTable->setObjectName(QStringLiteral("findingsTable"));
    findingsTable->setAccessibleName(QCoreApplication::translate("CheckBookWindow", "What to fix"));
    findingsTable->setHorizontalHeaderLabels({QCoreApplication::translate("CheckBookWindow", "Number"),
                                              QCoreApplication::translate("CheckBookWindow", "Website"),
                                              QCoreApplication::translate("CheckBookWindow", "What")});
    findingsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    findingsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    findingsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    findingsTable->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    findingsTable->verticalHeader()->hide();
    findingsTable->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    findingsTable->installEventFilter(this);
    layout->addWidget(findingsTable, 1);

    plainNote = makeNote(this, "plainNote",
                         QCoreApplication::translate(
                             "CheckBookWindow",
                             "A plain book keeps no change times, so old passwords are not found. A record left out "
                             "of the check in a plain book stays out only until the program ends."));
    layout->addWidget(plainNote);
    breachNote = makeNote(this, "breachNote", QString());
    layout->addWidget(breachNote);

    auto* running = new QHBoxLayout;
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setAccessibleName(QCoreApplication::translate("CheckBookWindow", "Records checked"));
    cancelButton = new QPushButton(QCoreApplication::translate("CheckBookWindow", "Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    running->addWidget(progressBar, 1);
    running->addWidget(cancelButton);
    layout->addLayout(running);
    progressBar->hide();
    cancelButton->hide();

    showIgnoredBox = new QCheckBox(QCoreApplication::translate("CheckBookWindow", "&Show Ignored"), this);
    showIgnoredBox->setObjectName(QStringLiteral("showIgnoredBox"));
    layout->addWidget(showIgnoredBox);

    auto* buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char* name, const QString& text) {
        auto* made = new QPushButton(text, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAutoDefault(true); // Enter presses the button that has the focus
        buttons->addWidget(made);
        return made;
    };
    openButton = button("openButton", QCoreApplication::translate("CheckBookWindow", "&Open"));
    ignoreButton = button("ignoreButton", QCoreApplication::translate("CheckBookWindow", "&Ignore in Check Book"));
    breachListButton = button("breachListButton", QCoreApplication::translate("CheckBookWindow", "&Breach List..."));
    printButton = button("printButton", QCoreApplication::translate("CheckBookWindow", "&Print"));
    buttons->addStretch(1);
    closeButton = button("closeButton", QCoreApplication::translate("CheckBookWindow", "Close"));
    layout->addLayout(buttons);

    ignoreAction = new QAction(ignoreButton->text(), this);
    ignoreAction->setObjectName(QStringLiteral("ignoreAction"));
    findingsTable->addAction(ignoreAction);
    findingsTable->setContextMenuPolicy(Qt::ActionsContextMenu);

    setTabOrder(findingsTable, showIgnoredBox);
    setTabOrder(showIgnoredBox, openButton);
    setTabOrder(openButton, ignoreButton);
    setTabOrder(ignoreButton, breachListButton);
    setTabOrder(breachListButton, printButton);
    setTabOrder(printButton, closeButton);
    setTabOrder(closeButton, cancelButton);

    connect(findingsTable, &QTableWidget::cellDoubleClicked, this, &CheckBookWindow::openRecord);
    connect(findingsTable, &QTableWidget::currentCellChanged, this, &CheckBookWindow::updateButtons);
    connect(openButton, &QPushButton::clicked, this, &CheckBookWindow::openRecord);
    connect(ignoreButton, &QPushButton::clicked, this, &CheckBookWindow::toggleIgnored);
    connect(ignoreAction, &QAction::triggered, this, &CheckBookWindow::toggleIgnored);
    connect(showIgnoredBox, &QCheckBox::toggled, this, &CheckBookWindow::fillTable);
    connect(breachListButton, &QPushButton::clicked, this, &CheckBookWindow::chooseBreachList);
    connect(printButton, &QPushButton::clicked, this, &CheckBookWindow::printRows);
    connect(closeButton, &QPushButton::clicked, this, &ChildWindow::closeWindow);
    connect(cancelButton, &QPushButton::clicked, this, [this] { m_cancelled = true; });

    findingsTable->setFocus();
}

CheckBookWindow::~CheckBookWindow() = default;

ChildWindowTraits CheckBookWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("CheckBookWindow", "Check Book");
    t.clientTwips = QRect(240, 240, 11400, 6600);
    t.controlBox = true;
    return t;
}

void CheckBookWindow::runCheck() {
    // The progress lets events through, and one of them may ask for another check: it follows this one.
    if (m_running) {
        m_recheck = true;
        return;
    }
    m_running = true;
    m_cancelled = false;
    m_protected = m_context.bookHoldsExtras();
    // The second before the progress shows counts the reading of the book too.
    QElapsedTimer clock;
    clock.start();

    QList<Record> records;
    const StoreStatus read =
        m_context.recordFile.readRecords([&](int, const RecordLines& lines) { records.append(lines.record()); });
    m_readError = read.ok() ? QString() : read.error().message;

    m_checked.clear();
    m_checked.reserve(records.size());
    bool allHaveTimes = m_protected && !records.isEmpty();
    for (const Record& record : std::as_const(records)) {
        CheckedRecord checked;
        checked.website = record[RecordField::Website];
        checked.key = checkKey(record[RecordField::Website], record[RecordField::UserName]);
        checked.id = record.identity.id;
        checked.ignored = m_protected ? record.extras.ignoredInCheck : m_choices.plainIgnored.contains(checked.key);
        allHaveTimes = allHaveTimes && !record.identity.isEmpty();
        m_checked.append(checked);
    }

    CheckOptions options;
    options.now = m_context.platform.clock.nowUtc().toMSecsSinceEpoch();
    options.hasChangeTimes = allHaveTimes;
    options.breachListPath = m_choices.breachListPath;

    // While the check lets events through the window's commands wait (each returns at once); Cancel, and Lock,
    // which closes the window, stop it.
    const auto progress = [this, &clock](int done, int total) {
        if (m_cancelled)
            return false;
        if (progressBar->isHidden() && clock.elapsed() >= progressAfterMs) {
            progressBar->show();
            cancelButton->show();
            if (isAncestorOf(QApplication::focusWidget()))
                cancelButton->setFocus();
        }
        if (!progressBar->isHidden()) {
            progressBar->setRange(0, std::max(total, 1));
            progressBar->setValue(std::min(done, std::max(total, 1)));
            QCoreApplication::processEvents();
        }
        return !m_cancelled;
    };
    m_report = checkBook(
        records, options, [this](int n) { return n >= 1 && n <= m_checked.size() && m_checked.at(n - 1).ignored; },
        progress);
    for (Record& record : records)
        wipeRecord(record);
    records.clear();

    const bool cancelFocused = cancelButton->hasFocus();
    progressBar->hide();
    cancelButton->hide();
    m_running = false;
    fillTable();
    if (cancelFocused)
        findingsTable->setFocus();
    if (m_recheck) {
        m_recheck = false;
        QTimer::singleShot(0, this, &CheckBookWindow::runCheck);
    }
}

void CheckBookWindow::fillTable() {
    if (m_running)
        return; // the run fills it when it ends
    const int keptRow = std::max(currentRow(), 0);
    m_rows.clear();
    for (const CheckFinding& finding : std::as_const(m_report.findings)) {
        CheckRow row;
        row.record = finding.record;
        row.website = finding.website;
        row.what = findingText(finding);
        row.spoken = finding.record ? QCoreApplication::translate("CheckBookWindow", "record %1, %2, %3")
                                          .arg(finding.record)
                                          .arg(finding.website, spokenFindingText(finding))
                                    : spokenFindingText(finding);
        m_rows.append(row);
    }
    if (showIgnoredBox->isChecked()) {
        for (int i = 0; i < m_checked.size(); ++i) {
            if (!m_checked.at(i).ignored)
                continue;
            CheckRow row;
            row.record = i + 1;
            row.website = m_checked.at(i).website;
            row.what = QCoreApplication::translate("CheckBookWindow", "left out of the check");
            row.spoken = QCoreApplication::translate("CheckBookWindow", "record %1, %2, %3")
                             .arg(row.record)
                             .arg(row.website, row.what);
            row.ignored = true;
            m_rows.append(row);
        }
    }

    findingsTable->setRowCount(0);
    findingsTable->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const CheckRow& row = m_rows.at(r);
        auto* number = new QTableWidgetItem(row.record ? QString::number(row.record) : QString());
        number->setData(Qt::AccessibleTextRole, row.spoken);
        findingsTable->setItem(r, 0, number);
        findingsTable->setItem(r, 1, new QTableWidgetItem(row.website));
        findingsTable->setItem(r, 2, new QTableWidgetItem(row.what));
    }
    findingsTable->resizeColumnToContents(0);
    // A website may be long: the column takes what it needs up to a bound, the rest shows elided.
    findingsTable->resizeColumnToContents(1);
    findingsTable->setColumnWidth(1, std::min(findingsTable->columnWidth(1), WEBSITE_COLUMN_MAX));
    if (!m_rows.isEmpty())
        findingsTable->setCurrentCell(std::min(keptRow, int(m_rows.size()) - 1), 0);

    QStringList summary{
        QCoreApplication::translate("CheckBookWindow", "%n record(s) checked", nullptr, m_report.checked)};
    if (m_report.ignored)
        summary.append(QCoreApplication::translate("CheckBookWindow", "%1 left out").arg(m_report.ignored));
    QString text = summary.join(QStringLiteral(", ")) + QStringLiteral(": ") +
                   (m_report.findings.isEmpty() ? QCoreApplication::translate("CheckBookWindow", "nothing to fix.")
                                                : QCoreApplication::translate("CheckBookWindow", "%n finding(s).",
                                                                              nullptr, int(m_report.findings.size())));
    if (m_report.cancelled)
        text += QLatin1Char(' ') +
                QCoreApplication::translate("CheckBookWindow",
                                            "The check was cancelled: the rows show what it found before.");
    if (!m_readError.isEmpty())
        text += QLatin1Char(' ') +
                QCoreApplication::translate("CheckBookWindow", "The book could not be read to its end: %1")
                    .arg(m_readError);
    summaryLabel->setText(text);
    summaryLabel->setAccessibleName(text);

    plainNote->setVisible(!m_protected);
    QString breach;
    if (m_choices.breachListPath.isEmpty())
        breach = QCoreApplication::translate(
            "CheckBookWindow", "No breach list is chosen. \"Breach List...\" compares each password with a list you "
                               "downloaded; nothing is sent anywhere.");
    else if (!m_report.breachListError.isEmpty())
        breach = m_report.breachListError; // it names the list, and the place in it
    else
        breach =
            QCoreApplication::translate("CheckBookWindow", "The passwords were compared with the breach list \"%1\".")
                .arg(m_choices.breachListPath);
    breachNote->setText(breach);
    breachNote->setAccessibleName(breach);
    updateButtons();
}

int CheckBookWindow::currentRow() const {
    const int row = findingsTable->currentRow();
    return row >= 0 && row < m_rows.size() ? row : -1;
}

void CheckBookWindow::updateButtons() {
    const int row = currentRow();
    const bool onRecord = row >= 0 && m_rows.at(row).record > 0;
    const QString text = row >= 0 && m_rows.at(row).ignored
                             ? QCoreApplication::translate("CheckBookWindow", "Check &Again")
                             : QCoreApplication::translate("CheckBookWindow", "&Ignore in Check Book");
    ignoreButton->setText(text);
    ignoreAction->setText(text);
    openButton->setEnabled(onRecord);
    ignoreButton->setEnabled(onRecord);
    ignoreAction->setEnabled(onRecord);
}

bool CheckBookWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == findingsTable && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openRecord();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void CheckBookWindow::hideEvent(QHideEvent* event) {
    // Closed (by Lock, too) while the check runs: it stops, and the records it read go with it.
    m_cancelled = true;
    ChildWindow::hideEvent(event);
}

void CheckBookWindow::openRecord() {
    const int row = currentRow();
    if (row < 0 || !m_rows.at(row).record || m_running)
        return;
    // An edit window already open keeps its record, and its typing: it only comes to the front.
    WindowHost& windows = m_context.windows;
    if (!windows.isOpen(ChildKind::Edit)) {
        m_context.selection.selectedRecord = m_rows.at(row).record;
        windows.openChild(ChildKind::Edit);
    }
    windows.bringToFront(ChildKind::Edit);
}

void CheckBookWindow::toggleIgnored() {
    const int row = currentRow();
    if (row < 0 || !m_rows.at(row).record || m_running)
        return;
    const int n = m_rows.at(row).record;
    const bool ignore = !m_rows.at(row).ignored;
    const CheckedRecord checked = m_checked.value(n - 1);
    MessageBoxes& messages = m_context.platform.messages;
    if (!m_protected) {
        if (ignore)
            m_choices.plainIgnored.insert(checked.key);
        else
            m_choices.plainIgnored.remove(checked.key);
        runCheck();
        return;
    }

    // The record is read again and must still be the one checked: another copy of the program may have changed the
    // book meanwhile.
    StoreResult<Record> read = m_context.recordFile.readRecord(n);
    if (!read.ok() || read.value().identity.id != checked.id) {
        messages.info(QCoreApplication::translate(
                          "CheckBookWindow",
                          "Nothing was changed: the book is not as it was when it was checked. It is checked again "
                          "now.") +
                      (read.ok() ? QString() : QLatin1Char(' ') + read.error().message));
        runCheck();
        return;
    }
    Record replacement = read.value();
    replacement.extras.ignoredInCheck = ignore;
    ChangeOptions options;
    options.note = ChangeNote{
        ignore ? QStringLiteral("Ignore in Check Book") : QStringLiteral("Check Again"), checked.website, true, {}};
    const StoreResult<RewriteOutcome> changed = m_context.rewriter.replaceRecord(n, read.value(), replacement, options);
    wipeRecord(replacement);
    if (!changed.ok()) {
        messages.info(QCoreApplication::translate("CheckBookWindow", "Nothing was changed. ") +
                      changed.error().message);
        return;
    }
    messages.info(
        ignore ? QCoreApplication::translate("CheckBookWindow", "Record %1, %2, is left out of the check from now on.")
                     .arg(n)
                     .arg(checked.website)
               : QCoreApplication::translate("CheckBookWindow", "Record %1, %2, is checked again.")
                     .arg(n)
                     .arg(checked.website));
    // A change of the book like any other: the frame has every open check run again, this one included.
    m_context.windows.changeFiled();
}

void CheckBookWindow::chooseBreachList() {
    if (m_running)
        return;
    const QString path =
        m_context.platform.files.chooseFileToOpen(this, QCoreApplication::translate("CheckBookWindow", "Breach List"),
                                                  QCoreApplication::translate("CheckBookWindow", "All files (*)"));
    if (path.isEmpty())
        return;
    m_choices.breachListPath = path;
    runCheck();
}

// One line per row, as the table shows it, after the listings' header; nothing secret is in a row.
void CheckBookWindow::printRows() {
    if (m_running)
        return;
    LinePrinter& printer = m_context.platform.printer;
    MessageBoxes& messages = m_context.platform.messages;
    if (!printer.setFont(LISTING_FONT_NAME, LISTING_FONT_SIZE)) {
        messages.info(printer.problem());
        return;
    }
    if (!printer.beginJob()) {
        messages.info(printer.problem());
        return;
    }
    const int columns = printer.columns();
    const int width = columns - PRINT_POSITION + 1;
    QList<ListingLine> body;
    const auto add = [&](const QString& text) {
        // Continuation lines are indented, so they are fitted to the narrower room.
        const QStringList first = fitted(text, width);
        body.append(ListingLine{PRINT_POSITION, first.first()});
        if (first.size() > 1) {
            const QString rest = text.mid(first.first().size()).trimmed();
            for (const QString& part : fitted(rest, width - CONTINUATION_INDENT))
                body.append(ListingLine{PRINT_POSITION + CONTINUATION_INDENT, part});
        }
    };
    add(summaryLabel->text());
    if (!plainNote->isHidden())
        add(plainNote->text());
    add(breachNote->text());
    body.append(ListingLine{});
    for (const CheckRow& row : std::as_const(m_rows))
        add(row.record ? QStringLiteral("%1  %2  %3").arg(row.record).arg(row.website, row.what) : row.what);

    const QString heading = QCoreApplication::translate("CheckBookWindow", "Check Book");
    if (printLines(printer, heading, listingDate(today(m_context.platform.clock)), body) != ListingResult::Printed) {
        messages.info(printer.problem());
        return;
    }
    if (!printer.endDoc())
        messages.info(printer.problem());
}
