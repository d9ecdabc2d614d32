#include "platform/line_edit_wipe.h"

#include "store/protected_book.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

QString takeLineEditText(QLineEdit& box) {
    QString text = box.text();
    const QSignalBlocker quiet(box);
    box.setText(QString()); // a new, empty buffer; the undo steps go (setText starts the history afresh)
    return text;
}

void wipeLineEdit(QLineEdit& box) {
    QString text = takeLineEditText(box);
    wipeText(text);
}

void wipePlainTextEdit(QPlainTextEdit& box) {
    const QSignalBlocker quiet(box);
    const QSignalBlocker quietDocument(box.document());
    // Turning the undo off drops its steps, each holding a piece of the text.
    const bool undo = box.isUndoRedoEnabled();
    box.setUndoRedoEnabled(false);
    box.clear();
    box.setUndoRedoEnabled(undo);
}

void wipeLineEdits(QWidget& window) {
    if (auto* box = qobject_cast<QLineEdit*>(&window))
        wipeLineEdit(*box);
    for (QLineEdit* box : window.findChildren<QLineEdit*>())
        wipeLineEdit(*box);
    if (auto* box = qobject_cast<QPlainTextEdit*>(&window))
        wipePlainTextEdit(*box);
    for (QPlainTextEdit* box : window.findChildren<QPlainTextEdit*>())
        wipePlainTextEdit(*box);
}
