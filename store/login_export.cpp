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

#include <algorithm>

QList<ExportLayout> exportLayouts() {
    return {ExportLayout::Own};
}

QString exportLayoutName(ExportLayout layout) {
    switch (layout) {
    case ExportLayout::Own:
        break;
    }
    return QCoreApplication::translate("Store", "This program's own layout (every field, extra and identity)");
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

namespace {

// Whether the records hold anything beyond their eleven fields: then the own layout carries it in columns of its own.
bool holdsMore(const QList<Record>& records) {
    return std::any_of(records.cbegin(), records.cend(),
                       [](const Record& r) { return !r.extras.isEmpty() || !r.identity.isEmpty(); });
}

void appendOwnExtras(const Record& record, QStringList& fields) {
    const RecordExtras& x = record.extras;
    fields.append(x.oneTimeCode);
    fields.append(x.notes);
    fields.append(x.webLocations.join(QLatin1Char('\n')));
    fields.append(ownFieldsText(x.ownFields));
    fields.append(x.tags.join(QLatin1Char('\n')));
    const RecordIdentity& identity = record.identity;
    if (identity.isEmpty()) {
        fields.append({QString(), QString(), QString()});
        return;
    }
    fields.append(QString::fromLatin1(identity.id.toHex()));
    fields.append(QString::number(identity.created));
    QStringList changed;
    for (const qint64 when : identity.changed)
        changed.append(QString::number(when));
    fields.append(changed.join(QLatin1Char(',')));
}

} // namespace

QByteArray exportCsv(const QList<Record>& records, const ExportOptions& options) {
    QByteArray out;
    const bool more = holdsMore(records);
    appendCsvRow(out, more ? ownExportColumns() + ownExportExtraColumns() : ownExportColumns());
    QStringList fields;
    for (const Record& record : records) {
        fields.clear();
        for (const QString& field : record.fields)
            fields.append(field);
        if (more)
            appendOwnExtras(record, fields);
        if (options.safeForSpreadsheets)
            for (QString& field : fields)
                field = spreadsheetSafe(field);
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
