#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

// One earlier book as the window lists it.
struct EarlierBookRow {
    QString fileName; // its name among the earlier books
    QString path;     // the kept file
    QDateTime time;
    std::optional<qint64> recordCount; // unknown for a protected one not opened yet, or a damaged one
    bool isProtected = false;
    QString changeAfter; // what the change after it was: "Delete Record: github.com", "change not recorded"
};

// The earlier books of the book, the newest first, each with the time of the change that replaced it, its record
// count and what that change was. "Restore..." (or Enter, or a double click, on a row) asks for the chosen one to be
// restored; the frame's book menu does it and hands the window the new list.
class EarlierBooksWindow : public QDialog {
    Q_OBJECT
public:
    explicit EarlierBooksWindow(QWidget* parent = nullptr);

    void setRows(const QList<EarlierBookRow>& rows);
    const QList<EarlierBookRow>& rows() const { return m_rows; }
    // Shows a count once a key has opened that row's book.
    void setRecordCount(int row, qint64 count);
    // The row chosen, or -1.
    int currentRow() const;

    QLabel* introLabel = nullptr;
    QLabel* listLabel = nullptr;
    QTreeWidget* bookList = nullptr; // columns: kept at, records, change after it
    QPushButton* restoreButton = nullptr;
    QPushButton* closeButton = nullptr;

    // How a count shows in the list.
    static QString countText(const EarlierBookRow& row);

signals:
    void restoreRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void requestRestore();
    void updateButtons();

    QList<EarlierBookRow> m_rows;
};
