#include "store/login_export.h"

#include "store/atomic_write.h"
#include "store/book_records.h"
#include "store/csv.h"
#include "store/data_file_rewrite.h"
#include "store/login_import.h"
#include "store/record_file.h"
#include "store/store_errors.h"
#include "store/store_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QList<ExportLayout> exportLayouts() {
    return {ExportLayout::Own};
}

QString exportLayoutName(ExportLayout layout) {
    switch (layout) {
    case ExportLayout::Own:
        break;
    }
    return QCoreApplication::translate("Store", "This program's own layout (all eleven fields)");
}

QString spreadsheetSafe(const QString& field) {
    if (field.isEmpty())
        return field;
    switch (field.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        return QLatin1Char('\'') + field;
    default:
        return field;
    }
}

QByteArray exportCsv(const QList<Record>& records, const ExportOptions& options) {
    QByteArray out;
    appendCsvRow(out, ownExportColumns());
    QStringList fields;
    for (const Record& record : records) {
        fields.clear();
        for (const QString& field : record.fields)
            fields.append(options.safeForSpreadsheets ? spreadsheetSafe(field) : field);
        appendCsvRow(out, fields);
    }
    return out;
}

StoreResult<qsizetype> exportBook(const RecordFile& book, const QString& path, const ExportOptions& options) {
    // The export replaces the file at path: never the book itself.
    const StoreResult<QByteArray> bookFile = realDataFile(book.directory());
    if (!bookFile.ok())
        return bookFile.error();
    const QString chosen = QFileInfo(path).canonicalFilePath();
    if (!chosen.isEmpty() && chosen == QFileInfo(QFile::decodeName(bookFile.value())).canonicalFilePath())
        return storeError(
            StoreError::Kind::IoFailure,
            QCoreApplication::translate("Store", "\"%1\" is the login book itself; the export needs a file of its own.")
                .arg(path));
    const StoreResult<QList<Record>> records = readAllRecords(book);
    if (!records.ok())
        return records.error();
    const QByteArray bytes = exportCsv(records.value(), options);
    const QByteArray file = QFile::encodeName(path);
    // A fresh name for the copy: the file chosen is no file of the book's, and no lock covers it.
    const ReplaceTarget target{file, file, nativeDirectoryOf(file), true};
    if (StoreStatus written = replaceFileAtomically(target, {QByteArrayView(bytes)}, nullptr); !written.ok())
        return written.error();
    return records.value().size();
}
