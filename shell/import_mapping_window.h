#pragma once

#include "store/login_import.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// For a CSV file whose header is of no known layout: the person says what each column is (the website, the web
// location, the user name, the password, a security question or answer, Item 1, the notes, the one-time code, tags,
// an own field named after the column, or nothing), and sees the first rows as they would be filed, updated as a
// choice changes. OK goes on to the import preview; it stays disabled, with a note saying why, while no column is
// the website, the web location or the user name.
class ImportMappingWindow : public QDialog {
    Q_OBJECT
public:
    // table: the file read (its first row the header). plainBook: notes go to Item 1, and extras are not kept.
    ImportMappingWindow(const CsvTable& table, bool plainBook, QWidget* parent = nullptr);

    std::vector<ColumnMapping> mapping() const;

    // The rows shown: the first ones of the file, at most this many.
    static constexpr int SHOWN_ROWS = 5;

    QList<QLabel*> columnLabels;       // each column's header, the buddy of its choice
    QList<QComboBox*> choiceBoxes;     // each column's choice
    QTableWidget* rowsTable = nullptr; // the first rows as they would be filed
    QLabel* whyLabel = nullptr;        // why OK is disabled; hidden when it is not
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void choiceChanged();
    void describeChoice(QComboBox* box);

    CsvTable m_head; // the header and the first rows
    bool m_plainBook = false;
    QStringList m_firstValues; // each column's, as its box's description tells them
};
