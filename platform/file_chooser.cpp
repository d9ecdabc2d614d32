#include "platform/file_chooser.h"

#include <QDir>
#include <QFileDialog>

QString QtFileChooser::chooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QDir::homePath(), filter);
}

QString QtFileChooser::chooseFileToSave(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, QDir::homePath(), filter);
}
