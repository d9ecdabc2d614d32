#include "records/select_window.h"

#include "platform/app_context.h"
#include "platform/message_boxes.h"
#include "platform/twips.h"
#include "platform/window_host.h"
#include "records/record_list_panel.h"
#include "records/record_number_entry.h"
#include "records/selection_state.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

#include <utility>

namespace {

constexpr int kPrintZoneColumns = 14;

QFont boldFont(qreal pointSize) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(true);
    return font;
}

} // namespace

QString printedNumber(double value) {
    QString digits = QString::number(value, 'g', 15);
    digits.replace(QLatin1Char('e'), QLatin1Char('E'));
    if (!digits.startsWith(QLatin1Char('-')))
        digits.prepend(QLatin1Char(' '));
    return digits + QLatin1Char(' ');
}

Form5::Form5(AppContext& context, QWidget* parent)
    : ChildWindow(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("Form5"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 224, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    Text1 = new RecordListPanel(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    placeTwips(Text1, 960, 240, 6135, 9735);

    Label1[1] = new QLabel(QStringLiteral("Select A Record To  Be Viewed"), this);
    Label1[1]->setObjectName(QStringLiteral("Label1(1)"));
    Label1[1]->setFont(boldFont(13.5));
    placeTwips(Label1[1], 9720, 360, 4815, 495);

    Label1[0] = new QLabel(QStringLiteral("Select Record"), this);
    Label1[0]->setObjectName(QStringLiteral("Label1(0)"));
    Label1[0]->setFont(boldFont(12));
    placeTwips(Label1[0], 7560, 1440, 2175, 255);

    Text2 = new RecordNumberEntry(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    placeTwips(Text2, 7680, 1920, 1215, 420);
    Label1[0]->setBuddy(Text2);
    // The places were made for a narrower font: a title that does not fit grows to the right.
    for (QLabel* label : Label1)
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    Command1 = new QPushButton(QStringLiteral("Continue"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(boldFont(12));
    Command1->setAutoDefault(true); // Enter presses the button that has the focus
    placeTwips(Command1, 7680, 2760, 1455, 615);

    Label2 = new QLabel(QStringLiteral("Note:  If no Names appear use ADD NAME Option immediately."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(boldFont(12));
    Label2->setWordWrap(true);
    placeTwips(Label2, 7440, 5400, 7935, 495);
    // Sized for a narrower font: the note wraps onto a second line, which the label makes room for.
    Label2->resize(Label2->width(), std::max(Label2->height(), Label2->heightForWidth(Label2->width())));

    xform5 = new QAction(QStringLiteral("Exit"), this);
    xform5->setObjectName(QStringLiteral("xform5"));

    setTabOrder(Text1, Command1);
    setTabOrder(Command1, Text2);
    Text1->setFocus();

    connect(Command1, &QPushButton::clicked, this, &Form5::Command1_Click);
    connect(xform5, &QAction::triggered, this, &ChildWindow::closeWindow);

    // The list is filled as the window loads, so a failure message comes before the window is shown.
    buildRecordList(*Text1, SELECT_LIST_HEADER, ListHeaderTiming::AfterOpen, m_context.recordFile, m_context.selection,
                    m_context.messages);
}

ChildWindowTraits Form5::traits() const {
    ChildWindowTraits t;
    t.caption = QStringLiteral("Select");
    t.clientTwips = QRect(60, 750, 15240, 8265);
    t.maximized = false;
    t.controlBox = false;
    return t;
}

QList<QAction*> Form5::menuActions() const {
    return {xform5};
}

void Form5::Command1_Click() {
    SelectionState& selection = m_context.selection;
    selection.selectedRecord = Text2->number();
    printValues({selection.selectedRecord, selection.recordCount});

    if (!isValidRecordNumber(selection.selectedRecord, selection)) {
        m_context.messages.info(QStringLiteral("Invalid Record Number"));
        return;
    }
    // An open view window keeps its record and its place: the frame neither rereads nor raises it.
    m_context.windows.openChild(ChildKind::View);
    closeWindow();
}

int Form5::printZoneWidth() const {
    return kPrintZoneColumns * fontMetrics().averageCharWidth();
}

void Form5::printValues(const QList<double>& values) {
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

QStringList Form5::writtenLines() const {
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

void Form5::paintEvent(QPaintEvent* event) {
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
void Form5::resizeEvent(QResizeEvent* event) {
    m_written.clear();
    ChildWindow::resizeEvent(event);
}

void Form5::hideEvent(QHideEvent* event) {
    m_written.clear();
    ChildWindow::hideEvent(event);
}
