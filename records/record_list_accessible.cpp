#include "records/record_list_accessible.h"

#include "platform/text_boundaries.h"
#include "records/record_list_panel.h"

#include <QFontMetrics>

#include <algorithm>

namespace {

QAccessibleInterface* recordListFactory(const QString& key, QObject* object) {
    if (key == QLatin1StringView("RecordListPanel"))
        if (auto* panel = qobject_cast<RecordListPanel*>(object))
            return new RecordListAccessible(panel);
    return nullptr;
}

// The panel's text as textPiece() reads it, a line at a time from the panel's line index.
class PanelLines final : public TextLines {
public:
    explicit PanelLines(const RecordListPanel* panel)
        : m_panel(panel) {}
    int length() const override { return m_panel->plainLength(); }
    int lineAt(int offset) const override { return m_panel->plainLineAt(offset); }
    int lineStart(int line) const override { return m_panel->plainLineStart(line); }
    int lineEnd(int line) const override {
        return line + 1 < m_panel->lineCount() ? m_panel->plainLineStart(line + 1) : length();
    }
    QString lineText(int line) const override { return m_panel->plainText(lineStart(line), lineEnd(line)); }

private:
    const RecordListPanel* m_panel;
};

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

QString RecordListAccessible::piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side, int* startOffset,
                                    int* endOffset) const {
    const TextPiece found = textPiece(PanelLines(panel()), offset, boundary, side, cursorPosition());
    *startOffset = found.start;
    *endOffset = found.end;
    return found.start < 0 ? QString() : panel()->plainText(found.start, found.end);
}

QString RecordListAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                           int* endOffset) const {
    return piece(offset, boundaryType, TextSide::At, startOffset, endOffset);
}

QString RecordListAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                               int* endOffset) const {
    return piece(offset, boundaryType, TextSide::Before, startOffset, endOffset);
}

QString RecordListAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                              int* endOffset) const {
    return piece(offset, boundaryType, TextSide::After, startOffset, endOffset);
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
