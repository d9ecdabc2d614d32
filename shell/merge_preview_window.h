#pragma once

#include <QDialog>

struct CopyMerge;
class QLabel;
class QListWidget;
class QPushButton;

// What merging a conflict copy into the book would do, shown before anything is written: the records the copy adds,
// those it changed (field by field), those it deleted (naming an edit made here that the deletion drops), and those
// changed on both sides, whose other value is kept as an own field. Merge files it all in one change (the caller
// does, on Accepted); Cancel writes nothing and leaves the copy where it is.
class MergePreviewWindow : public QDialog {
    Q_OBJECT
public:
    MergePreviewWindow(const CopyMerge& merge, QWidget* parent = nullptr);

    QLabel* summaryLabel = nullptr;
    QLabel* itemsLabel = nullptr;     // the list's caption
    QListWidget* itemsList = nullptr; // one line per record the merge touches
    QLabel* warningLabel = nullptr;   // a union: deleted records may come back
    QPushButton* mergeButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
