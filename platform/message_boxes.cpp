#include "platform/message_boxes.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
QString captionOr(const QString& caption) {
    // Before the frame has opened the boxes carry the program's own name.
    return caption.isEmpty() ? QCoreApplication::applicationName() : caption;
}
} // namespace

void QtMessageBoxes::info(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, captionOr(m_caption), text, QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtMessageBoxes::confirmContinue() {
    QMessageBox box(QMessageBox::Question, captionOr(m_caption),
                    QCoreApplication::translate("MessageBoxes", CONFIRM_CONTINUE_TEXT.toUtf8().constData()),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtMessageBoxes::ask(const QString& text, const QString& yesText, const QString& noText) {
    QMessageBox box(QMessageBox::Question, captionOr(m_caption), text, QMessageBox::NoButton, m_parent);
    QPushButton* yes = box.addButton(yesText, QMessageBox::YesRole);
    box.addButton(noText, QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}
