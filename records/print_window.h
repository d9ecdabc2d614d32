#pragma once

#include "records/list_window.h"
#include "records/listing.h"
#include "store/record.h"

#include <QList>

struct AppContext;
class QPushButton;

// The print window: lists every record with its number and prints the one whose number is typed in, or
// every record, on the system printer.
class PrintWindow : public ListWindow {
    Q_OBJECT
public:
    explicit PrintWindow(AppContext& context, QWidget* parent = nullptr);

    ChildWindowTraits traits() const override;

    QPushButton* printSingleButton = nullptr; // "Print Single Record"
    QPushButton* printAllButton = nullptr;    // "Print All Records"

private:
    void printAll();
    void printSingle();
    // One print job: the font and the printer, a first pass over the records that counts the pages, "Turn on the
    // printer", then the job itself with its progress, the records read again as they print, and the end of the
    // document. Tells the user when the printer is missing, fails or does not take the job, or (with `unreadable`)
    // when the records cannot all be read; then nothing is printed. A print the user cancels is dropped without a
    // word.
    void printRecords(const QString& heading, const RecordSource& records, const QString& unreadable);
};

// The all-records print's message for a file that cannot be read.
// Kept on purpose: both texts say "empty" for a file that cannot be read (docs/kept-behaviour.md).
inline const QString PRINT_ALL_FAILURE_TEXT =
    QStringLiteral(QT_TRANSLATE_NOOP("PrintWindow", "The file is empty.\r\n\r\nUse ADD NAME option now."));
// The single-record print's message for a record that cannot be read.
inline const QString PRINT_SINGLE_FAILURE_TEXT = QStringLiteral(QT_TRANSLATE_NOOP("PrintWindow", "File is empty"));
inline const QString TURN_ON_PRINTER_TEXT = QStringLiteral(QT_TRANSLATE_NOOP("PrintWindow", "Turn on the printer"));
