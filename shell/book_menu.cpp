#include "shell/book_menu.h"

#include "platform/file_chooser.h"
#include "platform/menu_command.h"
#include "platform/message_boxes.h"
#include "platform/wait_cursor.h"
#include "records/store_messages.h"
#include "shell/copy_merge_command.h"
#include "shell/export_window.h"
#include "shell/import_mapping_window.h"
#include "shell/import_preview_window.h"
#include "shell/record_windows.h"
#include "shell/security_menu.h"
#include "store/book.h"
#include "store/book_records.h"
#include "store/login_export.h"
#include "store/login_import.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

namespace {

// Asked for each time: the texts are translated once the program runs, not when it is loaded. An export to import
// may be named anything (".txt", no suffix): the chooser opens on all files.
QString importFilter() {
    return QCoreApplication::translate("BookMenu", "All files (*);;CSV files (*.csv)");
}
QString exportFilter() {
    return QCoreApplication::translate("BookMenu", "CSV files (*.csv);;All files (*)");
}

QString records(qint64 n) {
    return QCoreApplication::translate("BookMenu", "%n record(s)", nullptr, int(n));
}

} // namespace

BookMenu::BookMenu(Book& book, SecurityMenu& security, RecordWindows& windows, const PlatformServices& services,
                   QWidget& window)
    : QObject(&window)
    , m_book(book)
    , m_security(security)
    , m_windows(windows)
    , m_services(services)
    , m_window(window) {
    m_menu = new QMenu(QCoreApplication::translate("BookMenu", "Book"), &window);
    m_menu->setObjectName(QStringLiteral("bookMenu"));
    m_menu->menuAction()->setObjectName(QStringLiteral("xbook"));
    addMenuCommand(m_menu, "ximport", QCoreApplication::translate("BookMenu", "Import..."), this,
                   &BookMenu::importBook);
    addMenuCommand(m_menu, "xexport", QCoreApplication::translate("BookMenu", "Export..."), this,
                   &BookMenu::exportBook);
    // The merge is written as soon as the record windows are closed, with no event handled in between: the check
    // that follows from the event loop sees the merged book (or, when the merge failed, the same book again).
    m_copyMerge = new CopyMergeCommand(book, security, services, window, [this] {
        if (!closeRecordWindowsForChange())
            return false;
        QTimer::singleShot(0, this, &BookMenu::bookChanged);
        return true;
    });
    addMenuCommand(m_menu, "xmerge", QCoreApplication::translate("BookMenu", "Merge Copies..."), m_copyMerge,
                   &CopyMergeCommand::mergeCopies);
    addMenuCommand(m_menu, "xearlier", QCoreApplication::translate("BookMenu", "Earlier Books..."), this,
                   &BookMenu::showEarlierBooks);
    addMenuCommand(m_menu, "xcheck", QCoreApplication::translate("BookMenu", "Check Book..."), this,
                   &BookMenu::checkBookRequested);
}

BookMenu::~BookMenu() = default;

bool BookMenu::closeRecordWindowsForChange() {
    if (m_windows.holdsUnfiledChanges()) {
        if (!m_services.messages.ask(
                QCoreApplication::translate("BookMenu", "The record windows close first. One of them holds changes "
                                                        "that were not filed, and they are lost."),
                QCoreApplication::translate("BookMenu", "Close Them"),
                QCoreApplication::translate("BookMenu", "Cancel")))
            return false;
    }
    m_windows.closeRecordWindowsBeforeChange();
    return true;
}

// --- Import

void BookMenu::importBook() {
    if (!m_security.ensureUnlocked())
        return;
    MessageBoxes& messages = m_services.messages;
    const QString path =
        m_services.files.chooseFileToOpen(&m_window, QCoreApplication::translate("BookMenu", "Import"), importFilter());
    if (path.isEmpty())
        return;
    const bool plainBook = m_book.protection().kind().partial() != BookKind::Protected;
    RecordFile& book = m_book.recordFile();
    CsvEncoding encoding = CsvEncoding::Utf8;
    ImportPlanResult planned = planImportFile(path, encoding, book, !plainBook);
    if (planned.error.kind == CsvError::Kind::NotUtf8) {
        const QString offer = QCoreApplication::translate(
            "BookMenu", "\n\nIt can be read as Windows-1252 instead, the character set of Western European Windows "
                        "programs; the preview then shows what was read.");
        if (!messages.ask(planned.error.message + offer,
                          QCoreApplication::translate("BookMenu", "Read as Windows-1252"),
                          QCoreApplication::translate("BookMenu", "Cancel")))
            return;
        encoding = CsvEncoding::Windows1252;
        planned = planImportFile(path, encoding, book, !plainBook);
    }
    if (planned.error.kind == CsvError::Kind::UnknownHeader && !mapColumns(path, encoding, plainBook, planned))
        return;
    if (!planned.ok()) {
        messages.info(QCoreApplication::translate("BookMenu", "Nothing was imported. ") + planned.error.message);
        return;
    }
    // The preview may send the person to choose the columns by hand, and comes back with that plan.
    for (;;) {
        ImportPreviewWindow preview(planned.plan, path, plainBook, &m_window);
        const int answer = preview.exec();
        if (answer == QDialog::Accepted) {
            if (!closeRecordWindowsForChange())
                return;
            break;
        }
        if (answer != ImportPreviewWindow::ChooseColumns)
            return;
        if (!mapColumns(path, encoding, plainBook, planned))
            return;
        if (!planned.ok()) {
            messages.info(QCoreApplication::translate("BookMenu", "Nothing was imported. ") + planned.error.message);
            return;
        }
    }
    const std::optional<StoreStatus> added = runAskingForPlainBook(messages, [&](bool agreed) {
        ChangeOptions options;
        options.plainOverEmptiedBook = agreed;
        return book.addRecords(planned.plan.records, options, planned.plan.marks);
    });
    if (!added)
        return;
    if (!added->ok()) {
        messages.info(QCoreApplication::translate("BookMenu", "Nothing was imported. ") + added->error().message);
        return;
    }
    const qsizetype marks = qsizetype(planned.plan.marks.size());
    messages.info(QCoreApplication::translate("BookMenu", "%n record(s) added to the book.", nullptr,
                                              int(planned.plan.records.size())) +
                  (marks == 0
                       ? QString()
                       : QCoreApplication::translate("BookMenu", " %n deletion mark(s) kept.", nullptr, int(marks))));
    emit bookChanged();
}

// A header of no known layout: the person maps its columns, and the plan is made with that mapping. False when the
// mapping was cancelled; an empty file stays the error it is.
bool BookMenu::mapColumns(const QString& path, CsvEncoding encoding, bool plainBook, ImportPlanResult& planned) {
    const CsvTable table = readCsvFile(path, encoding);
    if (!table.ok() || table.rows.isEmpty())
        return true;
    ImportMappingWindow mapping(table, plainBook, &m_window);
    if (mapping.exec() != QDialog::Accepted)
        return false;
    const StoreResult<QList<Record>> records = readAllRecords(m_book.recordFile());
    if (!records.ok()) {
        planned.error = CsvError{CsvError::Kind::Unreadable, 0, records.error().message};
        return true;
    }
    planned = planMappedImport(table, mapping.mapping(), records.value(), !plainBook);
    return true;
}

// --- Export

void BookMenu::exportBook() {
    BookProtection& protection = m_book.protection();
    // A book this command has just unlocked had its master password typed a moment ago: it is not asked twice.
    const bool unlockedBefore = protection.isUnlocked();
    if (!m_security.ensureUnlocked())
        return;
    MessageBoxes& messages = m_services.messages;
    ExportWindow window(&m_window);
    if (window.exec() != QDialog::Accepted)
        return;
    // Whoever sits at an unlocked book must still know its master password to take every password out of it.
    if (unlockedBefore && protection.kind().partial() == BookKind::Protected) {
        const bool known = m_security.askMasterPassword(QString(), [&](MasterPasswords typed) {
            const WaitCursor busy;
            return outcomeOfPasswordCheck(protection.checkMasterPassword(std::move(typed.current)).error(), messages);
        });
        if (!known)
            return;
    }
    const QString path = m_services.files.chooseFileToSave(&m_window, QCoreApplication::translate("BookMenu", "Export"),
                                                           exportFilter(), QStringLiteral("logins.csv"));
    if (path.isEmpty())
        return;
    const StoreResult<qsizetype> written = ::exportBook(m_book.recordFile(), path, window.options());
    if (!written.ok()) {
        messages.info(QCoreApplication::translate("BookMenu", "Nothing was exported. ") + written.error().message);
        return;
    }
    const QString where = exportLayoutNote(window.options().layout);
    messages.info(
        QCoreApplication::translate("BookMenu", "%n record(s) written to \"%1\".", nullptr, int(written.value()))
            .arg(path) +
        (where.isEmpty() ? QString() : QLatin1Char(' ') + where));
}

// --- Earlier books

QList<EarlierBookRow> BookMenu::earlierBookRows(const EarlierBooks& books) {
    const StoreResult<QString> folder = books.folder();
    const StoreResult<QList<EarlierBook>> listed = books.list();
    if (!folder.ok() || !listed.ok()) {
        m_services.messages.info((folder.ok() ? listed.error() : folder.error()).message);
        return {};
    }
    QList<EarlierBookRow> rows;
    for (const EarlierBook& earlier : listed.value())
        rows.append({earlier.fileName, folder.value() + QLatin1Char('/') + earlier.fileName, earlier.time,
                     earlier.recordCount, earlier.isProtected, earlier.changeText()});
    return rows;
}

void BookMenu::showEarlierBooks() {
    // Restoring an earlier book is the way back from a damaged one, which no password opens: the window opens all
    // the same (the list needs no key, and a protected earlier book asks for its own password as it is restored).
    if (m_security.unlockBook() == SecurityMenu::BookAccess::GivenUp)
        return;
    EarlierBooks books = m_book.earlierBooks();
    EarlierBooksWindow window(&m_window);
    window.setRows(earlierBookRows(books));
    connect(&window, &EarlierBooksWindow::restoreRequested, this,
            [this, &window, &books](int row) { restore(books, window, row); });
    window.exec();
}

void BookMenu::restore(EarlierBooks& books, EarlierBooksWindow& window, int index) {
    MessageBoxes& messages = m_services.messages;
    EarlierBookRow row = window.rows().at(index);
    // A protected earlier book opens with the master password it was saved with; the store keeps its key for the
    // restore.
    if (row.isProtected && !row.recordCount) {
        const bool opened = m_security.askMasterPassword(row.path, [&](MasterPasswords typed) {
            const WaitCursor busy;
            const StoreResult<qint64> count = books.open(row.fileName, std::move(typed.current));
            if (!count.ok())
                return outcomeOfPasswordCheck(count.error(), messages);
            row.recordCount = count.value();
            return MasterPasswordOutcome::Done;
        });
        if (!opened)
            return;
        window.setRecordCount(index, *row.recordCount);
    }

    const bool bookProtected = m_book.protection().kind().partial() == BookKind::Protected;
    // A restore that protects the book keeps no plain copy of it: the plain book it replaces goes with the others.
    const bool protects = row.isProtected && !bookProtected;
    QString text =
        QCoreApplication::translate("BookMenu", "The book becomes the earlier book kept at %1, with %2.%3")
            .arg(row.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                 row.recordCount ? records(*row.recordCount)
                                 : QCoreApplication::translate("BookMenu", "an unknown number of records"),
                 protects ? QString()
                          : QCoreApplication::translate(
                                "BookMenu", " The book as it is now is kept among the earlier books first, so that "
                                            "this can be undone too."));
    if (protects)
        text += QCoreApplication::translate(
            "BookMenu", "\n\nThat earlier book is protected: the book becomes protected with the master "
                        "password that earlier book was saved with. No plain copy of the book is kept once it "
                        "is protected: the book as it is now and its plain earlier books are removed, so this "
                        "cannot be undone.");
    else if (!row.isProtected && bookProtected)
        text += QCoreApplication::translate(
            "BookMenu", "\n\nThat earlier book is plain: the book is then no longer protected, and anyone who "
                        "can read the file can read every login.");
    messages.info(text);
    if (!messages.confirmContinue() || !closeRecordWindowsForChange())
        return;

    const StoreStatus restored = books.restore(row.fileName);
    if (!restored.ok()) {
        messages.info(QCoreApplication::translate("BookMenu", "Nothing was restored. ") + restored.error().message);
        return;
    }
    m_security.bookReplaced();
    messages.info(QCoreApplication::translate("BookMenu", "The earlier book was restored."));
    emit bookChanged();
    window.setRows(earlierBookRows(books));
}
