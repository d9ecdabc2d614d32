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
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QList<ExportLayout> exportLayouts() {
    return {ExportLayout::Own, ExportLayout::Bitwarden, ExportLayout::KeePassXC};
}

QString exportLayoutName(ExportLayout layout) {
    switch (layout) {
    case ExportLayout::Own:
        break;
    case ExportLayout::Bitwarden:
        return QCoreApplication::translate("Store", "Bitwarden's CSV layout");
    case ExportLayout::KeePassXC:
        return QCoreApplication::translate("Store", "KeePassXC's CSV layout");
    }
    return QCoreApplication::translate("Store", "This program's own layout (every field, extra and identity)");
}

QString exportLayoutNote(ExportLayout layout) {
    switch (layout) {
    case ExportLayout::Own:
        break;
    case ExportLayout::Bitwarden:
        return QCoreApplication::translate(
            "Store", "The security questions and answers, Item 1, the own fields and the tags after the first (the "
                     "folder) went into Bitwarden's custom fields, each under its own name; the further web "
                     "locations follow the first in its web location column.");
    case ExportLayout::KeePassXC:
        return QCoreApplication::translate(
            "Store", "The security questions and answers, Item 1, the own fields, the further web locations and the "
                     "tags after the first (the group) went into the notes, one labelled line each (\"Answer 1: "
                     "...\").");
    }
    return {};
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
bool holdsMore(const QList<Record>& records, const DeletionMarks& marks) {
    return !marks.empty() || std::any_of(records.cbegin(), records.cend(), [](const Record& r) {
        return !r.extras.isEmpty() || r.extras.ignoredInCheck || !r.identity.isEmpty();
    });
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
    } else {
        fields.append(QString::fromLatin1(identity.id.toHex()));
        fields.append(QString::number(identity.created));
        QStringList changed;
        for (const qint64 when : identity.changed)
            changed.append(QString::number(when));
        fields.append(changed.join(QLatin1Char(',')));
    }
    fields.append(x.ignoredInCheck ? QStringLiteral("yes") : QString());
    fields.append(QString()); // not deleted
}

// A deletion mark as a row of the own layout: the id and the time, every other column empty.
QStringList ownMarkRow(const DeletionMark& mark) {
    QStringList fields(FIELDS_PER_RECORD + ownExportExtraColumns().size());
    const qsizetype id = FIELDS_PER_RECORD + ownExportExtraColumns().indexOf(QStringLiteral("Id"));
    fields[id] = QString::fromLatin1(mark.id.toHex());
    fields.last() = QString::number(mark.when);
    return fields;
}

// What a peer's layout has no column for, as "name: value" lines: the security questions and answers, Item 1,
// the own fields, and, where asked for, the further web locations and the tags after the first. Line breaks inside
// a value become IMPORT_LINE_BREAK, so that each stays on its line.
QStringList labelledLines(const Record& record, bool webLocations) {
    QStringList lines;
    const auto add = [&](const QString& name, const QString& value) {
        if (!value.isEmpty())
            lines.append(name + QStringLiteral(": ") + QString(value).replace(QLatin1Char('\n'), IMPORT_LINE_BREAK));
    };
    const QStringList names = ownExportColumns();
    for (int k = int(RecordField::SecurityQuestion1); k <= int(RecordField::Item1); ++k)
        add(names.at(k), record[k]);
    for (const OwnField& own : record.extras.ownFields)
        add(own.name, own.value);
    if (webLocations)
        for (const QString& location : record.extras.webLocations)
            add(QStringLiteral("Web Location"), location);
    if (record.extras.tags.size() > 1)
        add(QStringLiteral("Tags"), record.extras.tags.mid(1).join(QStringLiteral(", ")));
    return lines;
}

QString isoTime(qint64 ms) {
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate) : QString();
}

QStringList bitwardenColumns() {
    return QString::fromLatin1(
               "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp")
        .split(QLatin1Char(','));
}

QStringList bitwardenRow(const Record& r) {
    const RecordExtras& x = r.extras;
    const QString folder = x.tags.value(0);
    QStringList locations{r[RecordField::WebLocation]};
    locations.append(x.webLocations);
    locations.removeAll(QString());
    return {folder, QString(), QStringLiteral("login"), r[RecordField::Website], x.notes,
            labelledLines(r, false).join(QLatin1Char('\n')), QStringLiteral("0"),
            // Several locations are written separated by commas, or one a line when one of them holds a comma.
            locations.join(std::any_of(locations.cbegin(), locations.cend(),
                                       [](const QString& l) { return l.contains(QLatin1Char(',')); })
                               ? QLatin1Char('\n')
                               : QLatin1Char(',')),
            r[RecordField::UserName], r[RecordField::Password], x.oneTimeCode};
}

QStringList keepassxcColumns() {
    return QString::fromLatin1("Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created")
        .split(QLatin1Char(','));
}

QStringList keepassxcRow(const Record& r) {
    const RecordExtras& x = r.extras;
    QStringList notes;
    if (!x.notes.isEmpty())
        notes.append(x.notes);
    notes.append(labelledLines(r, true));
    const QString group = x.tags.isEmpty() ? QStringLiteral("Root") : QStringLiteral("Root/") + x.tags.first();
    return {group,
            r[RecordField::Website],
            r[RecordField::UserName],
            r[RecordField::Password],
            r[RecordField::WebLocation],
            notes.join(QLatin1Char('\n')),
            x.oneTimeCode,
            QStringLiteral("0"),
            isoTime(r.identity.lastChanged()),
            isoTime(r.identity.created)};
}

} // namespace

QByteArray exportCsv(const QList<Record>& records, const ExportOptions& options, const DeletionMarks& marks) {
    QByteArray out;
    const bool more = holdsMore(records, options.layout == ExportLayout::Own ? marks : DeletionMarks());
    switch (options.layout) {
    case ExportLayout::Own:
        appendCsvRow(out, more ? ownExportColumns() + ownExportExtraColumns() : ownExportColumns());
        break;
    case ExportLayout::Bitwarden:
        appendCsvRow(out, bitwardenColumns());
        break;
    case ExportLayout::KeePassXC:
        appendCsvRow(out, keepassxcColumns());
        break;
    }
    QStringList fields;
    for (const Record& record : records) {
        switch (options.layout) {
        case ExportLayout::Own:
            fields = QStringList(record.fields.cbegin(), record.fields.cend());
            if (more)
                appendOwnExtras(record, fields);
            break;
        case ExportLayout::Bitwarden:
            fields = bitwardenRow(record);
            break;
        case ExportLayout::KeePassXC:
            fields = keepassxcRow(record);
            break;
        }
        if (options.safeForSpreadsheets)
            for (QString& field : fields)
                field = spreadsheetSafe(field);
        appendCsvRow(out, fields);
    }
    if (options.layout == ExportLayout::Own)
        for (const DeletionMark& mark : marks)
            appendCsvRow(out, ownMarkRow(mark));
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
    DeletionMarks marks;
    const StoreResult<QList<Record>> records = readAllRecords(book, &marks);
    if (!records.ok())
        return records.error();
    const QByteArray bytes = exportCsv(records.value(), options, marks);
    const QByteArray file = QFile::encodeName(path);
    // A fresh name for the copy: the file chosen is no file of the book's, and no lock covers it.
    const ReplaceTarget target{file, file, nativeDirectoryOf(file), true};
    if (StoreStatus written = replaceFileAtomically(target, {QByteArrayView(bytes)}, nullptr); !written.ok())
        return written.error();
    return records.value().size();
}
