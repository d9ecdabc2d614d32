#pragma once

#include <QDialog>

struct ImportPlan;
class QLabel;
class QListWidget;
class QPushButton;

// What an import would do, shown before anything is written: how many rows the file holds, how many will be added,
// every row that will not be added with its line and reason, and what became of line breaks. OK files the rows
// (the caller does, on Accepted); Cancel writes nothing. OK is not offered when no row would be added.
class ImportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // path: the file read, named in the window. plainBook: the book stores Windows-1252 only.
    ImportPreviewWindow(const ImportPlan& plan, const QString& path, bool plainBook, QWidget* parent = nullptr);

    QLabel* summaryLabel = nullptr;
    QLabel* skippedLabel = nullptr;     // the list's caption
    QListWidget* skippedList = nullptr; // one line per row not added
    QLabel* notesLabel = nullptr;       // line breaks joined; rows a protected book would keep
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
