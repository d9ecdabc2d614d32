#include "records/record_list_panel.h"

#include "records/record_list_accessible.h"
#include "store/protected_book.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The blank border around the text inside the box, in pixels.
constexpr int kMargin = 4;
// Lines up to this many characters are measured and drawn whole. Longer ones (a field may hold megabytes) are
// measured as so many character cells of the fixed-pitch font, and only the part in view is drawn.
constexpr int kWholeLineChars = 4096;
// Letters typed within this many milliseconds of the previous one add to the text looked for.
constexpr qint64 kTypeAheadMs = 1000;
// The line of a record: a blank, the number, seven blanks, then the website.
constexpr qsizetype kBlanksBeforeName = 7;

// The number a record line shows, after its blank; empty for a line that is not a record's.
QStringView numberOf(QStringView line) {
    qsizetype end = 1;
    while (end < line.size() && line[end].isDigit())
        ++end;
    return end > 1 ? line.sliced(1, end - 1) : QStringView();
}

// The website a record line lists, or an empty view for a line that is not a record's.
QStringView websiteOf(QStringView line) {
    const QStringView number = numberOf(line);
    return number.isNull() ? number : line.sliced(std::min(line.size(), 1 + number.size() + kBlanksBeforeName));
}

} // namespace

RecordListPanel::RecordListPanel(QWidget* parent)
    : QAbstractScrollArea(parent) {
    installRecordListAccessibility();
    QFont font(QStringLiteral("Courier"), 12);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFont(font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate("RecordListPanel", "Records"));
    viewport()->setCursor(Qt::ArrowCursor);
    setListText(QStringLiteral(" "));
}

RecordListPanel::~RecordListPanel() {
    wipeText(m_text);
    wipeText(m_typed);
}

void RecordListPanel::setListText(QString text) {
    if (text.isSharedWith(m_text)) { // the same lines again (a find text that still matches every record)
        m_chosen = -1;
        verticalScrollBar()->setValue(0);
        horizontalScrollBar()->setValue(0);
        viewport()->update();
        return;
    }
    const bool told = QAccessible::isActive();
    QString before = told ? toPlainText() : QString();
    QString former = std::exchange(m_text, std::move(text)); // a list of a protected book: wiped, not just freed
    m_chosen = -1;
    m_widestLine = 0;
    m_starts.assign(1, 0);
    m_plainStarts.assign(1, 0);
    indexFrom(0);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    if (told) {
        QString after = toPlainText();
        {
            QAccessibleTextUpdateEvent changed(this, 0, before, after);
            QAccessible::updateAccessibility(&changed);
        }
        wipeText(after);
    }
    wipeText(before);
    wipeText(former);
}

void RecordListPanel::appendListText(const QString& text) {
    const int plainBefore = m_plainLength;
    m_text += text;
    indexFrom(lineCount() - 1); // the last line may grow, or end
    if (QAccessible::isActive()) {
        QAccessibleTextInsertEvent inserted(this, plainBefore, plainText(plainBefore, m_plainLength));
        QAccessible::updateAccessibility(&inserted);
    }
}

// Indexes the lines from `line` (whose start is known) to the end of the text in one pass. The text is used as it
// is: a list of 100,000 records is several megabytes, and a copy of it would cost as much again.
void RecordListPanel::indexFrom(int line) {
    m_starts.resize(static_cast<std::size_t>(line) + 1);
    m_plainStarts.resize(static_cast<std::size_t>(line) + 1);
    const QStringView text(m_text);
    qsizetype start = m_starts.back();
    int plain = m_plainStarts.back();
    int widest = m_widestLine < line ? lineLength(m_widestLine) : -1;
    for (qsizetype lf = text.indexOf(u'\n', start); lf >= 0; lf = text.indexOf(u'\n', start)) {
        const qsizetype end = lf > start && text[lf - 1] == u'\r' ? lf - 1 : lf;
        const int length = static_cast<int>(end - start);
        if (length > widest) {
            widest = length;
            m_widestLine = lineCount() - 1;
        }
        plain += length + 1;
        start = lf + 1;
        m_starts.push_back(static_cast<int>(start));
        m_plainStarts.push_back(plain);
    }
    const int last = static_cast<int>(text.size() - start);
    if (last > widest)
        m_widestLine = lineCount() - 1;
    m_plainLength = plain + last;
    updateScrollBars();
    viewport()->update();
}

int RecordListPanel::lineLength(int line) const {
    const std::size_t at = static_cast<std::size_t>(line);
    return line + 1 < lineCount() ? m_plainStarts[at + 1] - m_plainStarts[at] - 1 : m_plainLength - m_plainStarts[at];
}

QStringView RecordListPanel::lineText(int line) const {
    return QStringView(m_text).sliced(m_starts[static_cast<std::size_t>(line)], lineLength(line));
}

int RecordListPanel::plainLineAt(int offset) const {
    const auto after = std::upper_bound(m_plainStarts.begin(), m_plainStarts.end(), offset);
    return std::max(0, static_cast<int>(after - m_plainStarts.begin()) - 1);
}

QString RecordListPanel::plainText(int start, int end) const {
    start = std::clamp(start, 0, m_plainLength);
    end = std::clamp(end, start, m_plainLength);
    QString text;
    text.reserve(end - start);
    for (int line = plainLineAt(start); line < lineCount() && plainLineStart(line) < end; ++line) {
        const int lineStart = plainLineStart(line);
        const int from = std::max(start, lineStart) - lineStart;
        const int to = std::min(end - lineStart, lineLength(line));
        if (to > from)
            text += lineText(line).sliced(from, to - from);
        if (lineStart + lineLength(line) < end) // its LF
            text += u'\n';
    }
    return text;
}

int RecordListPanel::recordOfLine(int line) const {
    // The header and the empty line come first; a text ended by a line end shows an empty line after the last.
    // The number is the one the line shows: a list narrowed by a find text keeps every record's own number.
    if (line < 2 || line >= lineCount())
        return 0;
    bool ok = false;
    const int number = numberOf(lineText(line)).toInt(&ok);
    return ok ? number : 0;
}

bool RecordListPanel::chooseRecord(int number) {
    if (number < 1)
        return false;
    int line = number + 1; // where the whole list shows it
    if (recordOfLine(line) != number) {
        line = -1;
        for (int at = 2; at < lineCount() && line < 0; ++at)
            if (recordOfLine(at) == number)
                line = at;
        if (line < 0)
            return false;
    }
    chooseLine(line);
    return true;
}

int RecordListPanel::firstRecordLine() const {
    return recordOfLine(2) > 0 ? 2 : -1;
}

int RecordListPanel::lastRecordLine() const {
    for (int line = lineCount() - 1; line >= 2 && line >= lineCount() - 2; --line)
        if (recordOfLine(line) > 0)
            return line;
    return -1;
}

int RecordListPanel::recordLineNear(int line) const {
    const int first = firstRecordLine();
    const int last = lastRecordLine();
    if (first < 0 || last < 0)
        return -1;
    return std::clamp(line, first, last);
}

void RecordListPanel::chooseLine(int line) {
    line = recordLineNear(line);
    if (line < 0)
        return;
    const bool moved = line != m_chosen;
    m_chosen = line;
    scrollToLine(line);
    viewport()->update();
    // The chosen line carries the caret, at its start: a screen reader reads the line the caret moves to.
    if (moved && QAccessible::isActive()) {
        QAccessibleTextCursorEvent caret(this, plainLineStart(line));
        QAccessible::updateAccessibility(&caret);
    }
    emit recordChosen(recordOfLine(line));
}

int RecordListPanel::visibleLines() const {
    const int lineHeight = fontMetrics().lineSpacing();
    return std::max(1, (viewport()->height() - kMargin) / std::max(1, lineHeight));
}

void RecordListPanel::updateScrollBars() {
    const QFontMetrics metrics = fontMetrics();
    const int shown = visibleLines();
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max(0, lineCount() - shown));
    vertical->setPageStep(shown);
    vertical->setSingleStep(1);

    const qint64 textWidth = lineWidth(m_widestLine);
    const int contentWidth = static_cast<int>(std::min<qint64>(2 * kMargin + textWidth, INT_MAX / 2));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, contentWidth - viewport()->width()));
    horizontal->setPageStep(viewport()->width());
    horizontal->setSingleStep(std::max(1, metrics.averageCharWidth()));
}

void RecordListPanel::scrollToLine(int line) {
    QScrollBar* vertical = verticalScrollBar();
    const int shown = visibleLines();
    if (line < vertical->value())
        vertical->setValue(line);
    else if (line >= vertical->value() + shown)
        vertical->setValue(line - shown + 1);
}

QRect RecordListPanel::lineRect(int line) const {
    const int lineHeight = fontMetrics().lineSpacing();
    return QRect(0, kMargin + (line - verticalScrollBar()->value()) * lineHeight, viewport()->width(), lineHeight);
}

int RecordListPanel::lineAtPoint(const QPoint& viewportPoint) const {
    const int lineHeight = std::max(1, fontMetrics().lineSpacing());
    if (viewportPoint.y() < kMargin)
        return -1;
    const int line = verticalScrollBar()->value() + (viewportPoint.y() - kMargin) / lineHeight;
    return line < lineCount() ? line : -1;
}

int RecordListPanel::textX() const {
    return kMargin - horizontalScrollBar()->value();
}

void RecordListPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QFontMetrics metrics = fontMetrics();
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const QRect area = event->rect();
    const int top = verticalScrollBar()->value();
    const int first = top + std::max(0, area.top() - kMargin) / lineHeight;
    const int last = std::min(lineCount() - 1, top + std::max(0, area.bottom() - kMargin) / lineHeight);
    const bool focused = hasFocus();
    for (int line = first; line <= last; ++line) {
        const QRect place = lineRect(line);
        if (line == m_chosen) {
            // The chosen line shows in the selection colours; without the focus, in their inactive shade.
            const QPalette::ColorGroup group = focused ? QPalette::Active : QPalette::Inactive;
            painter.fillRect(place, palette().color(group, QPalette::Highlight));
            painter.setPen(palette().color(group, QPalette::HighlightedText));
        } else {
            painter.setPen(palette().color(QPalette::Text));
        }
        drawLine(painter, line, place.top() + metrics.ascent());
    }
}

qint64 RecordListPanel::lineWidth(int line) const {
    const QStringView text = lineText(line);
    if (text.size() <= kWholeLineChars) {
        m_charactersMeasured += text.size();
        return fontMetrics().horizontalAdvance(text.toString());
    }
    return text.size() * cellWidth();
}

int RecordListPanel::cellWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char(' ')));
}

void RecordListPanel::drawLine(QPainter& painter, int line, int baseline) const {
    const QStringView text = lineText(line);
    qsizetype from = 0;
    qsizetype count = text.size();
    if (count > kWholeLineChars) {
        // The characters under the viewport, with one cell to spare on each side, at their cells' places.
        const int cell = cellWidth();
        from = std::min<qsizetype>(text.size(), std::max(0, horizontalScrollBar()->value() / cell - 1));
        if (from > 0 && from < text.size() && text[from].isLowSurrogate())
            --from;
        count = std::min<qsizetype>(text.size() - from, viewport()->width() / cell + 3);
    }
    m_charactersDrawn += count;
    painter.drawText(QPoint(textX() + static_cast<int>(from * cellWidth()), baseline),
                     text.mid(from, count).toString());
}

void RecordListPanel::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void RecordListPanel::scrollContentsBy(int, int) {
    viewport()->update();
}

void RecordListPanel::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateScrollBars();
}

void RecordListPanel::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void RecordListPanel::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void RecordListPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    // A click on the header, the empty line or below the last line changes nothing.
    const int line = lineAtPoint(event->position().toPoint());
    if (recordOfLine(line) > 0)
        chooseLine(line);
}

void RecordListPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const int line = lineAtPoint(event->position().toPoint());
    if (recordOfLine(line) == 0)
        return;
    chooseLine(line);
    emit recordActivated(recordOfLine(line));
}

void RecordListPanel::keyPressEvent(QKeyEvent* event) {
    const int first = firstRecordLine();
    const int chosen = m_chosen;
    const int page = visibleLines();
    const bool none = chosen < 0;
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up:
        target = none ? first : chosen - 1;
        break;
    case Qt::Key_Down:
        target = none ? first : chosen + 1;
        break;
    case Qt::Key_PageUp:
        target = none ? first : chosen - page;
        break;
    case Qt::Key_PageDown:
        target = none ? first : chosen + page;
        break;
    case Qt::Key_Home:
        target = first;
        break;
    case Qt::Key_End:
        target = lastRecordLine();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (chosenRecord() > 0) {
            emit recordActivated(chosenRecord());
            return;
        }
        return event->ignore();
    case Qt::Key_Left:
    case Qt::Key_Right:
        return QAbstractScrollArea::keyPressEvent(event);
    default: {
        const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
        const QString typed = event->text();
        if (!(event->modifiers() & commands) && !typed.isEmpty() && typed.at(0).isPrint()) {
            typeAhead(typed);
            return;
        }
        return QAbstractScrollArea::keyPressEvent(event);
    }
    }
    if (first < 0) // no record listed: the keys only scroll
        return QAbstractScrollArea::keyPressEvent(event);
    chooseLine(target);
}

void RecordListPanel::typeAhead(const QString& typed) {
    if (!m_typedTimer.isValid() || m_typedTimer.elapsed() > kTypeAheadMs)
        m_typed.clear();
    m_typedTimer.start();
    m_typed += typed;
    // The first record whose website starts with the letters typed; none: nothing changes.
    const int last = lastRecordLine();
    for (int line = firstRecordLine(); line >= 0 && line <= last; ++line) {
        if (websiteOf(lineText(line)).startsWith(m_typed, Qt::CaseInsensitive)) {
            chooseLine(line);
            return;
        }
    }
}
