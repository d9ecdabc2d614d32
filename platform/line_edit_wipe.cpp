#include "platform/line_edit_wipe.h"

#include "store/protected_book.h"

#include <QLineEdit>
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

void wipeLineEdits(QWidget& window) {
    if (auto* box = qobject_cast<QLineEdit*>(&window))
        wipeLineEdit(*box);
    for (QLineEdit* box : window.findChildren<QLineEdit*>())
        wipeLineEdit(*box);
}
