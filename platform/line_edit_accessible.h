#pragma once

#include <QAccessibleWidget>

class QLineEdit;
enum class TextSide;

// What a text box lets a screen reader read: its text, or, while it hides a password, one bullet per character
// (nothing at all when it echoes nothing). Every text the box hands to accessibility comes from here.
QString readableText(const QLineEdit* box);
// Whether the box hides its text from the screen.
bool hidesText(const QLineEdit* box);
// count of the bullets the box shows in place of hidden characters.
QString bullets(const QLineEdit* box, qsizetype count);
// Hides the box's text behind bullets or shows it, and tells assistive technology that the state passwordEdit
// changed; while accessibility is active the box's accessible object is replaced by a new one, so that a reader
// which keeps the role it read once for an object reads the role anew ("password text" or "text").
void setTextHidden(QLineEdit* box, bool hidden);

// The accessible face of every one-line text box, in place of the toolkit's own: every text query answers, also at
// the end of the text, through textPiece(), as the numbered list's do; the attribute run at any offset is the whole
// text, so that a reader that builds what it says from the runs reads the text whole; a box that hides a password has
// the state passwordEdit (the bridge then gives it the role "password text") and reads as bullets. Everything goes
// through the box's public interface.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit LineEditAccessible(QLineEdit* box);

    // The factory for QAccessible::installFactory: this interface for every QLineEdit but a spin box's own.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString& text) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    QLineEdit* box() const;
    QString piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side, int* startOffset,
                  int* endOffset) const;
};
