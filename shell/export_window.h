#pragma once

#include "store/login_export.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// What an export is to be: its layout and whether it is written safe for spreadsheets, under the warning that the
// file holds every password in the clear. OK goes on to the file chooser (the caller does, on Accepted); Cancel
// writes nothing. It shows no record.
class ExportWindow : public QDialog {
    Q_OBJECT
public:
    explicit ExportWindow(QWidget* parent = nullptr);

    // The choices made in the window.
    ExportOptions options() const;

    QLabel* warningLabel = nullptr; // every password in the clear
    QLabel* layoutLabel = nullptr;  // the layout box's caption
    QComboBox* layoutBox = nullptr;
    QCheckBox* spreadsheetBox = nullptr; // "Safe for spreadsheets", off by default
    QLabel* spreadsheetNote = nullptr;   // what it does, and that such a file does not import back exactly
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
