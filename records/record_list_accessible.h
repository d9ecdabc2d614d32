#pragma once

#include <QAccessibleWidget>

class RecordListPanel;
enum class TextSide;

// Gives every RecordListPanel the accessible interface below; installing it again does nothing.
void installRecordListAccessibility();

// The numbered list as assistive technology sees it: a read-only multi-line text named "Records", the same text the
// panel shows (LF line ends), whose caret is at the start of the chosen line. Every text query is answered from the
// panel's line index through textPiece(), line by line, as the text boxes' are: each always moves on or says there
// is nothing more (offsets -1), so a reader walking the text cannot stall. The whole text is one run of the panel's
// font.
class RecordListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit RecordListAccessible(RecordListPanel* panel);

    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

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

private:
    RecordListPanel* panel() const;
    QString piece(int offset, QAccessible::TextBoundaryType boundary, TextSide side, int* startOffset,
                  int* endOffset) const;
};
