#include "records/select_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"
#include "windows/window_kinds.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPushButton>

#include <utility>

namespace {

constexpr int kPrintZoneColumns = 14;

ListWindowPlaces selectPlaces() {
    return {
        .background = QColor(255, 224, 192),
        .list = QRect(960, 240, 6135, 9735),
        .header = QCoreApplication::translate("ListWindow", SELECT_LIST_HEADER.toUtf8().constData()),
        // Kept on purpose: with a missing file the list keeps its one blank, no header (docs/kept-behaviour.md).
        .headerTiming = ListHeaderTiming::AfterOpen,
        .title = QRect(9720, 360, 4815, 495),
        // Kept on purpose: the two blanks after "To" (docs/kept-behaviour.md).
        .titleText = QCoreApplication::translate("SelectWindow", "Select A Record To  Be Viewed"),
        .prompt = QRect(7560, 1440, 2175, 255),
        .promptText = QCoreApplication::translate("SelectWindow", "Select Record"),
        .entry = QRect(7680, 1920, 1215, 420),
        .button = QRect(7680, 2760, 1455, 615),
        .buttonText = QCoreApplication::translate("SelectWindow", "Continue"),
        .note = QRect(7440, 5400, 7935, 495),
        .find = QRect(7560, 6600, 6000, 420),
    };
}

} // namespace

QString printedNumber(double value) {
    QString digits = QString::number(value, 'g', 15);
    digits.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (!digits.startsWith(QLatin1Char('-')))
        digits.prepend(QLatin1Char(' '));
    return digits + QLatin1Char(' ');
}

SelectWindow::SelectWindow(AppContext& context, QWidget* parent)
    : ListWindow(context, selectPlaces(), parent) {
    setObjectName(QStringLiteral("Form5"));

    addExitCommand("xform5");
    addLoginCommands();

    setTabOrder(recordList, continueButton);
    setTabOrder(continueButton, numberBox);
    setTabOrder(numberBox, findBox); // the find box comes last
    recordList->setFocus();

    connect(continueButton, &QPushButton::clicked, this, &SelectWindow::viewRecord);

    // The list is filled as the window loads, so a failure message comes before the window is shown.
    fillList();
}

ChildWindowTraits SelectWindow::traits() const {
    ChildWindowTraits t;
    t.caption = QCoreApplication::translate("SelectWindow", "Select");
    t.clientTwips = QRect(60, 750, 15240, 8265);
    t.maximized = false;
    t.controlBox = false;
    return t;
}

void SelectWindow::viewRecord() {
    SelectionState& selection = context().selection;
    selection.selectedRecord = numberBox->number();
    // Kept on purpose: Continue writes both numbers on the window, gone once repainted (docs/kept-behaviour.md).
    printValues({selection.selectedRecord, selection.recordCount});

    if (!isValidRecordNumber(selection.selectedRecord, selection)) {
        // Kept on purpose: the edit-list window says "Check the Record Number" instead (docs/kept-behaviour.md).
        context().platform.messages.info(QCoreApplication::translate("SelectWindow", "Invalid Record Number"));
        return;
    }
    // An open view window keeps its record and its place: the frame neither rereads nor raises it.
    context().windows.openChild(ChildKind::View);
    closeWindow();
}

int SelectWindow::printZoneWidth() const {
    return kPrintZoneColumns * fontMetrics().averageCharWidth();
}

void SelectWindow::printValues(const QList<double>& values) {
    const QFontMetrics metrics = fontMetrics();
    const int zone = printZoneWidth();
    int x = 0;
    for (double value : values) {
        const QString text = printedNumber(value);
        m_written.append({QPoint(x, m_textY), text});
        // The next value starts at the next print zone after this one ends.
        const int end = x + metrics.horizontalAdvance(text);
        x = (end / zone + 1) * zone;
    }
    m_textY += metrics.height();
    update();
}

QStringList SelectWindow::writtenLines() const {
    QStringList lines;
    const int zone = printZoneWidth();
    int lineY = -1;
    for (const WrittenItem& item : m_written) {
        if (lines.isEmpty() || item.position.y() != lineY) {
            lines.append(QString());
            lineY = item.position.y();
        }
        QString& line = lines.last();
        const int column = item.position.x() / zone * kPrintZoneColumns;
        line = line.leftJustified(column, QLatin1Char(' ')) + item.text;
    }
    return lines;
}

void SelectWindow::paintEvent(QPaintEvent* event) {
    ChildWindow::paintEvent(event);
    if (m_written.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics = fontMetrics();
    for (const WrittenItem& item : std::as_const(m_written))
        painter.drawText(item.position + QPoint(0, metrics.ascent()), item.text);
}

// The written text belongs to the window's surface as it was drawn: once the window is laid out anew or hidden, it
// is gone, while the text position stays where it was.
void SelectWindow::resizeEvent(QResizeEvent* event) {
    m_written.clear();
    ChildWindow::resizeEvent(event);
}

void SelectWindow::hideEvent(QHideEvent* event) {
    m_written.clear();
    ChildWindow::hideEvent(event);
}
