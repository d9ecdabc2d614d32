#pragma once

#include <QDialog>

struct ImportPlan;
class QLabel;
class QListWidget;
class QPushButton;

// What an import would do, shown before anything is written: which tool's export the file is, how many rows it
// holds, how many will be added, every row that will not be added with its line, website and reason, the rows added
// with a remark, and, once each with a count, what applies to many rows (line breaks, unused columns, codes kept). OK
// files the rows (the caller does, on Accepted); Cancel writes nothing. OK is not offered when no row would be added.
class ImportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    // path: the file read, named in the window. plainBook: the book stores Windows-1252 only.
    ImportPreviewWindow(const ImportPlan& plan, const QString& path, bool plainBook, QWidget* parent = nullptr);

    // What exec() gives when the person asked to choose the columns by hand (beside Accepted and Rejected).
    static constexpr int ChooseColumns = 2;

    QLabel* summaryLabel = nullptr;
    QLabel* skippedLabel = nullptr;     // the list's caption
    QListWidget* skippedList = nullptr; // one line per row not added
    QLabel* remarksLabel = nullptr;     // the second list's caption
    QListWidget* remarksList = nullptr; // rows added with something to say: another password; what a plain book loses
    QLabel* notesLabel = nullptr;       // what applies to many rows, each said once with a count
    QPushButton* mapButton = nullptr;   // "Choose Columns...": the file's columns mapped by hand instead
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
