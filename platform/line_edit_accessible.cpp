#include "platform/line_edit_accessible.h"

#include "platform/text_boundaries.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

bool hidesText(const QLineEdit* box) {
    return box->echoMode() != QLineEdit::Normal;
}

QString readableText(const QLineEdit* box) {
    switch (box->echoMode()) {
    case QLineEdit::Normal:
        return box->text();
    case QLineEdit::NoEcho:
        return {};
    case QLineEdit::Password:
    case QLineEdit::PasswordEchoOnEdit:
        break;
    }
    return bullets(box, box->text().size());
}

QString bullets(const QLineEdit* box, qsizetype count) {
    return QString(count, QChar(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box)));
}

void setTextHidden(QLineEdit* box, bool hidden) {
    if (hidesText(box) == hidden)
        return;
    box->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    QAccessible::State changed;
    changed.passwordEdit = true;
    QAccessibleStateChangeEvent event(box, changed);
    QAccessible::updateAccessibility(&event);
}

LineEditAccessible::LineEditAccessible(QLineEdit* box)
    : QAccessibleWidget(box, QAccessible::EditableText) {}

QAccessibleInterface* LineEditAccessible::create(const QString& className, QObject* object) {
    auto* box = qobject_cast<QLineEdit*>(object);
    // A spin box speaks for its own box.
    if (className != QLatin1String("QLineEdit") || !box || box->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    return new LineEditAccessible(box);
}

QLineEdit* LineEditAccessible::box() const {
    return static_cast<QLineEdit*>(widget());
}

void* LineEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LineEditAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = box()->isReadOnly();
    s.editable = !s.readOnly;
    s.selectableText = true;
    s.passwordEdit = hidesText(box());
    return s;
}

QString LineEditAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Value)
        return readableText(box());
    return QAccessibleWidget::text(t);
}

void LineEditAccessible::setText(QAccessible::Text t, const QString& text) {
    if (t == QAccessible::Value) {
        if (!box()->isReadOnly())
            box()->setText(text);
        return;
    }
    QAccessibleWidget::setText(t, text);
}

void LineEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || !box()->hasSelectedText())
        return;
    *startOffset = box()->selectionStart();
    *endOffset = box()->selectionEnd();
}

int LineEditAccessible::selectionCount() const {
    return box()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void LineEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        box()->deselect();
}

void LineEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const int size = characterCount();
    startOffset = std::clamp(startOffset, 0, size);
    endOffset = std::clamp(endOffset, 0, size);
    box()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditAccessible::cursorPosition() const {
    return std::min(box()->cursorPosition(), characterCount());
}

void LineEditAccessible::setCursorPosition(int position) {
    box()->setCursorPosition(std::clamp(position, 0, characterCount()));
}

QString LineEditAccessible::text(int startOffset, int endOffset) const {
    const QString all = readableText(box());
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    endOffset = std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

QString LineEditAccessible::piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side, int* startOffset,
                                  int* endOffset) const {
    const QString all = readableText(box());
    const TextPiece found = textPiece(all, offset, boundary, side, cursorPosition());
    *startOffset = found.start;
    *endOffset = found.end;
    return found.start < 0 ? QString() : all.mid(found.start, found.end - found.start);
}

QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const {
    return piece(offset, boundaryType, TextSide::Before, startOffset, endOffset);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                            int* endOffset) const {
    return piece(offset, boundaryType, TextSide::After, startOffset, endOffset);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const {
    return piece(offset, boundaryType, TextSide::At, startOffset, endOffset);
}

int LineEditAccessible::characterCount() const {
    return int(readableText(box()).size());
}

QRect LineEditAccessible::characterRect(int offset) const {
    // The box tells where its caret is; a character's place is the caret's moved by the width of the text between.
    const QString shown = box()->displayText();
    if (offset < 0 || offset >= shown.size())
        return {};
    const QFontMetrics metrics = box()->fontMetrics();
    const QRect caret = box()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int caretAt = std::min(box()->cursorPosition(), int(shown.size()));
    const int x =
        caret.x() + metrics.horizontalAdvance(shown.left(offset)) - metrics.horizontalAdvance(shown.left(caretAt));
    const QRect local(x, caret.y(), metrics.horizontalAdvance(shown.at(offset)), caret.height());
    return QRect(box()->mapToGlobal(local.topLeft()), local.size());
}

int LineEditAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = box()->mapFromGlobal(point);
    if (!box()->rect().contains(local))
        return -1;
    return std::min(box()->cursorPositionAt(local), characterCount());
}

void LineEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The box scrolls to show its caret: first the end, then the start.
    setCursorPosition(endIndex);
    setCursorPosition(startIndex);
}

QString LineEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run over the whole text, with no attributes of its own.
    const int size = characterCount();
    if (offset < 0 || offset > size) {
        *startOffset = *endOffset = -1;
        return {};
    }
    *startOffset = 0;
    *endOffset = size;
    return {};
}

void LineEditAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void LineEditAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void LineEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    if (box()->isReadOnly())
        return;
    // Through a selection, so the box checks its length and mask and keeps its undo as for typed text.
    const int size = int(box()->text().size());
    startOffset = std::clamp(startOffset, 0, size);
    endOffset = std::clamp(endOffset, startOffset, size);
    box()->setSelection(startOffset, endOffset - startOffset);
    if (text.isEmpty()) {
        if (endOffset > startOffset)
            box()->del();
    } else {
        box()->insert(text);
    }
}
