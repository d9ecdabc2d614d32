#pragma once

#include "platform/platform_services.h"
#include "shell/earlier_books_window.h"
#include "store/csv.h"

#include <QObject>

class Book;
class CopyMergeCommand;
class EarlierBooks;
class QAction;
class QMenu;
class QWidget;
class RecordWindows;
class SecurityMenu;
struct ImportPlanResult;

// The frame's "Book" menu: "Import..." (a CSV export of another program, previewed before anything is filed),
// "Export..." (every record to a CSV file, in a window that says it holds the passwords in the clear and asks how it
// is written; a protected book asks its master password again) and "Earlier Books..." (the books kept before each
// change, one of which can be restored), and "Merge Copies..." (the conflict copies a sync tool left beside the book,
// shell/copy_merge_command.h). Each asks for the master password first while a protected book is locked.
// Everything it writes goes through the store.
class BookMenu : public QObject {
    Q_OBJECT
public:
    // book: the book, whose key a restore leaves holding the key of the book restored. security: asks for master
    // passwords. window: the frame, the parent of the menu's windows.
    BookMenu(Book& book, SecurityMenu& security, RecordWindows& windows, const PlatformServices& services,
             QWidget& window);
    ~BookMenu() override;

    QMenu* menu() const { return m_menu; }

    void importBook();
    void exportBook();
    void showEarlierBooks();

signals:
    // "Check Book...": the frame hosts the check window (it asks for the master password first, as this menu does).
    void checkBookRequested();
    // The book changed as a whole (an import, a restore, a merge): an open check looks at it again.
    void bookChanged();

public:
    // The conflict copies' merge: on demand here, and offered by the frame.
    CopyMergeCommand& copyMerge() const { return *m_copyMerge; }

private:
    QList<EarlierBookRow> earlierBookRows(const EarlierBooks& books);
    void restore(EarlierBooks& books, EarlierBooksWindow& window, int row);
    // Before a change that renumbers or replaces the book as a whole (an import, a restore): closes the record
    // windows, whose numbers and texts would no longer match it. One holding unfiled changes is closed only after
    // the user agrees; false when the user keeps it, and then nothing may change.
    bool closeRecordWindowsForChange();
    bool mapColumns(const QString& path, CsvEncoding encoding, bool plainBook, ImportPlanResult& planned);

    Book& m_book;
    SecurityMenu& m_security;
    RecordWindows& m_windows;
    PlatformServices m_services;
    QWidget& m_window;
    QMenu* m_menu = nullptr;
    CopyMergeCommand* m_copyMerge = nullptr;
};
