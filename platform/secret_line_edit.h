#pragma once

#include <QLineEdit>
#include <QPointer>

class QMenu;
class SecretClipboard;

// A text box whose text never feeds the primary selection, which any program on the display may read without the
// user asking (X11 offers a box's selected text there as soon as it is selected). With `Copies::Secret` its text
// also leaves the box only through the clipboard for secrets: copy and cut, by key (Ctrl+C, Ctrl+Insert, Ctrl+X,
// Shift+Delete) or by the context menu; it is never dragged out. While the text is hidden (echo mode Password) it
// is not copied at all, as with any box. With `Copies::Ordinary` copying is the toolkit's own.
class SecretLineEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class Copies { Secret, Ordinary };

    explicit SecretLineEdit(Copies copies, QWidget* parent = nullptr);

    // Where a secret box's copies go; with none they go nowhere.
    void setSecretClipboard(SecretClipboard* clipboard);
    // The box's standard context menu, its Cut and Copy going the box's way.
    QMenu* createContextMenu();

    // The selected text to the clipboard for secrets; false when nothing was copied (hidden, nothing selected, no
    // clipboard). An ordinary box copies as the toolkit does.
    bool copySelection();
    // Copies the selection as copySelection() does, then removes it from an editable box; nothing is removed that
    // was not copied.
    void cutSelection();

signals:
    // A secret box put its selection on the clipboard for secrets.
    void copiedToSecretClipboard();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void keepOffSelection();

    Copies m_copies;
    QPointer<SecretClipboard> m_clipboard;
};

// The context menu of a box: a SecretLineEdit's own, the standard one of any other.
QMenu* createBoxContextMenu(QLineEdit* box);
