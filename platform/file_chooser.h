#pragma once

#include <QString>

class QWidget;

// The desktop's file choosers, for the files the user names (an export to read, a file to write). Tests put a
// stand-in that answers from a queue.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // The file chosen to be read, or an empty text when the user cancelled. The filter's first entry is chosen.
    virtual QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter) = 0;
    // The file chosen to be written (the chooser itself asks before an existing one is replaced), or an empty text.
    // suggestedName is offered in the home directory, and its suffix is added to a name typed without one.
    virtual QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& filter,
                                     const QString& suggestedName) = 0;
};

// The real choosers: QFileDialog, starting in the user's home directory.
class QtFileChooser : public FileChooser {
public:
    QString chooseFileToOpen(QWidget* parent, const QString& caption, const QString& filter) override;
    QString chooseFileToSave(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& suggestedName) override;
};
