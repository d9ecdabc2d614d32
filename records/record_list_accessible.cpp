#include "records/record_list_accessible.h"

#include "records/record_list_panel.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

QAccessibleInterface* recordListFactory(const QString& key, QObject* object) {
    if (key == QLatin1StringView("RecordListPanel"))
        if (auto* panel = qobject_cast<RecordListPanel*>(object))
            return new RecordListAccessible(panel);
    return nullptr;
}

QString nothing(int* startOffset, int* endOffset) {
    *startOffset = -1;
    *endOffset = -1;
    return QString();
}

} // namespace

void installRecordListAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(recordListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

RecordListAccessible::RecordListAccessible(RecordListPanel* panel)
    : QAccessibleWidget(panel, QAccessible::EditableText) {}

RecordListPanel* RecordListAccessible::panel() const {
    return static_cast<RecordListPanel*>(widget());
}

QAccessible::State RecordListAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.editable = false;
    return s;
}

void* RecordListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Nothing is ever selected: the chosen line is the caret's line, not a selection.
void RecordListAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

int RecordListAccessible::selectionCount() const {
    return 0;
}

void RecordListAccessible::addSelection(int, int) {}
void RecordListAccessible::removeSelection(int) {}
void RecordListAccessible::setSelection(int, int, int) {}

int RecordListAccessible::cursorPosition() const {
    const int line = panel()->chosenLine();
    return line < 0 ? 0 : panel()->plainLineStart(line);
}

// Moving the caret into a record's line chooses that record, as the arrow keys do; elsewhere nothing changes.
void RecordListAccessible::setCursorPosition(int position) {
    if (position < 0 || position > characterCount())
        return;
    panel()->chooseRecord(panel()->recordOfLine(panel()->plainLineAt(position)));
}

QString RecordListAccessible::text(int startOffset, int endOffset) const {
    if (endOffset < 0) // -1: to the end
        endOffset = characterCount();
    return panel()->plainText(startOffset, endOffset);
}

int RecordListAccessible::characterCount() const {
    return panel()->plainLength();
}

std::pair<int, int> RecordListAccessible::pieceAt(int offset, QAccessible::TextBoundaryType boundaryType) const {
    const RecordListPanel* list = panel();
    const int length = list->plainLength();
    if (boundaryType == QAccessible::NoBoundary)
        return {0, length};
    const int line = list->plainLineAt(offset);
    const int lineStart = list->plainLineStart(line);
    const int lineEnd = line + 1 < list->lineCount() ? list->plainLineStart(line + 1) : length; // with its LF
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary)
        return {lineStart, lineEnd};
    if (offset >= length)
        return {length, length};
    const QStringView content = list->lineText(line);
    const int column = offset - lineStart;
    if (boundaryType == QAccessible::CharBoundary) {
        const bool pair =
            column + 1 < content.size() && content[column].isHighSurrogate() && content[column + 1].isLowSurrogate();
        return {offset, offset + (pair ? 2 : 1)};
    }
    // Words and sentences never run across a line end, so the line alone is searched.
    const QString text = content.toString() + (lineEnd > lineStart + content.size() ? QStringLiteral("\n") : QString());
    const auto kind =
        boundaryType == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence;
    QTextBoundaryFinder finder(kind, text);
    finder.setPosition(column);
    const qsizetype before = finder.isAtBoundary() ? column : finder.toPreviousBoundary();
    finder.setPosition(column);
    const qsizetype after = finder.toNextBoundary();
    const int start = before < 0 ? 0 : static_cast<int>(before);
    const int end = after <= column ? static_cast<int>(text.size()) : static_cast<int>(after);
    return {lineStart + start, lineStart + end};
}

QString RecordListAccessible::piece(std::pair<int, int> span, int* startOffset, int* endOffset) const {
    *startOffset = span.first;
    *endOffset = span.second;
    return panel()->plainText(span.first, span.second);
}

QString RecordListAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
    if (offset < 0 || offset > characterCount())
        return nothing(startOffset, endOffset);
    return piece(pieceAt(offset, boundaryType), startOffset, endOffset);
}

QString RecordListAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                               int* endOffset) const {
    if (offset < 0 || offset > characterCount())
        return nothing(startOffset, endOffset);
    if (boundaryType == QAccessible::NoBoundary)
        return piece({0, offset}, startOffset, endOffset);
    const int start = pieceAt(offset, boundaryType).first;
    if (start <= 0)
        return nothing(startOffset, endOffset);
    return piece(pieceAt(start - 1, boundaryType), startOffset, endOffset);
}

QString RecordListAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                              int* endOffset) const {
    const int length = characterCount();
    if (offset < 0 || offset > length)
        return nothing(startOffset, endOffset);
    if (boundaryType == QAccessible::NoBoundary)
        return piece({offset, length}, startOffset, endOffset);
    const int end = pieceAt(offset, boundaryType).second;
    if (end >= length)
        return nothing(startOffset, endOffset);
    return piece(pieceAt(end, boundaryType), startOffset, endOffset);
}

QRect RecordListAccessible::characterRect(int offset) const {
    const RecordListPanel* list = panel();
    if (offset < 0 || offset > characterCount())
        return QRect();
    const int line = list->plainLineAt(offset);
    const QStringView text = list->lineText(line);
    const int column = std::min(offset - list->plainLineStart(line), static_cast<int>(text.size()));
    const QFontMetrics metrics = list->fontMetrics();
    const int x = list->textX() + metrics.horizontalAdvance(text.first(column).toString());
    const int width = column < text.size() ? metrics.horizontalAdvance(text.at(column)) : metrics.averageCharWidth();
    const QRect place = list->lineRect(line);
    return QRect(list->viewport()->mapToGlobal(QPoint(x, place.top())), QSize(width, place.height()));
}

int RecordListAccessible::offsetAtPoint(const QPoint& point) const {
    const RecordListPanel* list = panel();
    const QPoint at = list->viewport()->mapFromGlobal(point);
    const int line = list->lineAtPoint(at);
    if (line < 0 || !list->viewport()->rect().contains(at))
        return -1;
    const QStringView text = list->lineText(line);
    const QFontMetrics metrics = list->fontMetrics();
    int x = list->textX();
    for (int column = 0; column < text.size(); ++column) {
        x += metrics.horizontalAdvance(text.at(column));
        if (at.x() < x)
            return list->plainLineStart(line) + column;
    }
    return list->plainLineStart(line) + static_cast<int>(text.size());
}

void RecordListAccessible::scrollToSubstring(int startIndex, int) {
    if (startIndex >= 0 && startIndex <= characterCount())
        panel()->scrollToLine(panel()->plainLineAt(startIndex));
}

// One run over the whole text: the list has a single font and colour.
QString RecordListAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    if (offset < 0 || offset > characterCount())
        return nothing(startOffset, endOffset);
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont font = panel()->font();
    return QStringLiteral("font-family:\"%1\";font-size:%2pt;font-weight:normal;font-style:normal;")
        .arg(font.family())
        .arg(font.pointSizeF());
}
