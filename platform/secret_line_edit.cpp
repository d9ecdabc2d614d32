#include "platform/secret_line_edit.h"

#include "platform/secret_clipboard.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

SecretLineEdit::SecretLineEdit(Copies copies, QWidget* parent)
    : QLineEdit(parent)
    , m_copies(copies) {
    // A drag would hand the text to whatever takes the drop, past the clipboard for secrets.
    setDragEnabled(false);
    // The toolkit puts the selected text into the primary selection itself, after a mouse selection, a double
    // click, Ctrl+A or Shift+arrow, with no way to ask it not to. The selection is taken back at once, before the
    // event loop runs again: X11 hands the data over only when another program asks for it later, so nothing of it
    // is ever served.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::selectionChanged, this, &SecretLineEdit::keepOffSelection);
}

void SecretLineEdit::setSecretClipboard(SecretClipboard* clipboard) {
    m_clipboard = clipboard;
}

// Only this box's own selected text is taken back; what another box or program put there stays. The selection is
// this program's, so reading it asks no one.
void SecretLineEdit::keepOffSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->ownsSelection() || !hasSelectedText())
        return;
    if (clipboard->text(QClipboard::Selection) == selectedText())
        clipboard->clear(QClipboard::Selection);
}

bool SecretLineEdit::copySelection() {
    if (m_copies == Copies::Ordinary) {
        const bool copies = hasSelectedText() && echoMode() == QLineEdit::Normal; // what the toolkit copies
        copy();
        return copies;
    }
    if (echoMode() != QLineEdit::Normal || !hasSelectedText() || !m_clipboard)
        return false;
    if (!m_clipboard->copy(selectedText()))
        return false;
    emit copiedToSecretClipboard();
    return true;
}

void SecretLineEdit::cutSelection() {
    if (m_copies == Copies::Ordinary) {
        cut();
        return;
    }
    if (!isReadOnly() && copySelection())
        del();
}

void SecretLineEdit::keyPressEvent(QKeyEvent* event) {
    if (m_copies == Copies::Secret) {
        if (event->matches(QKeySequence::Copy)) {
            copySelection();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Cut)) {
            cutSelection();
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

QMenu* SecretLineEdit::createContextMenu() {
    QMenu* menu = createStandardContextMenu();
    if (m_copies == Copies::Secret) {
        // The commands have no names to find them by; their connections to the box's own slots tell them apart.
        for (QAction* action : menu->actions()) {
            // The toolkit connects them by name (Qt 6.4); a later one may connect them by member instead.
            bool copies = disconnect(action, SIGNAL(triggered()), this, SLOT(copy()));
            copies = disconnect(action, &QAction::triggered, this, &QLineEdit::copy) || copies;
            bool cuts = disconnect(action, SIGNAL(triggered()), this, SLOT(cut()));
            cuts = disconnect(action, &QAction::triggered, this, &QLineEdit::cut) || cuts;
            if (copies)
                connect(action, &QAction::triggered, this, [this] { copySelection(); });
            if (cuts)
                connect(action, &QAction::triggered, this, [this] { cutSelection(); });
        }
    }
    return menu;
}

void SecretLineEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* createBoxContextMenu(QLineEdit* box) {
    if (auto* secret = qobject_cast<SecretLineEdit*>(box))
        return secret->createContextMenu();
    return box->createStandardContextMenu();
}
