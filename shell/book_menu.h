#pragma once

#include "shell/earlier_books_window.h"

#include <QObject>

#include <memory>

class BookKey;
class EarlierBooks;
class MainFrame;
class QAction;
class QMenu;

// The frame's "Book" menu: "Import..." (a CSV export of another program, previewed before anything is filed),
// "Export..." (every record to a CSV file, in a window that says it holds the passwords in the clear and asks how it
// is written; a protected book asks its master password again) and "Earlier Books..." (the books kept before each
// change, one of which can be restored). Each asks for the master password first while a protected book is locked.
// Everything it writes goes through the store.
class BookMenu : public QObject {
    Q_OBJECT
public:
    // key: the frame's key of the book, which a restore leaves holding the key of the book restored.
    BookMenu(MainFrame& frame, std::shared_ptr<BookKey> key);
    ~BookMenu() override;

    QMenu* menu() const { return m_menu; }

    void importBook();
    void exportBook();
    void showEarlierBooks();

private:
    QList<EarlierBookRow> earlierBookRows(const EarlierBooks& books);
    void restore(EarlierBooks& books, EarlierBooksWindow& window, int row);

    MainFrame& m_frame;
    std::shared_ptr<BookKey> m_key;
    QMenu* m_menu = nullptr;
};
