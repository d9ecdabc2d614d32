#include "store/login_import.h"

#include "store/book_records.h"
#include "store/outside_text.h"
#include "store/record_file.h"
#include "store/text_codec.h"

#include <QCoreApplication>
#include <QHash>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// How a layout tells a row that is no login.
enum class TypeRule {
    None,
    TypeColumn, // a "type" column that says "login" for logins
    NoteUrl,    // notes carry the web location "http://sn"
};

// A known export: its header line, and which of its columns fill the record. A missing name means the website is
// taken from the web location's host.
struct Layout {
    const char* header;
    const char* website;
    const char* url;
    const char* userName;
    const char* password;
    const char* notes;
    TypeRule typeRule = TypeRule::None;
};

const std::array<Layout, 10> kLayouts = {{
    {"name,url,username,password,note", "name", "url", "username", "password", "note"},
    {"name,url,username,password", "name", "url", "username", "password", nullptr},
    {"url,username,password,httpRealm,formActionOrigin,guid,timeCreated,timeLastUsed,timePasswordChanged", nullptr,
     "url", "username", "password", nullptr},
    {"folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,login_totp", "name",
     "login_uri", "login_username", "login_password", "notes", TypeRule::TypeColumn},
    {"Group,Title,Username,Password,URL,Notes,TOTP,Icon,Last Modified,Created", "Title", "URL", "Username", "Password",
     "Notes"},
    {"Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes", "Title", "Url", "Username", "Password",
     "Notes"},
    {"url,username,password,totp,extra,name,grouping,fav", "name", "url", "username", "password", "extra",
     TypeRule::NoteUrl},
    {"url,username,password,extra,name,grouping,fav", "name", "url", "username", "password", "extra",
     TypeRule::NoteUrl},
    {"Title,URL,Username,Password,Notes,OTPAuth", "Title", "URL", "Username", "Password", "Notes"},
    {"Title,Url,Username,Password", "Title", "Url", "Username", "Password", nullptr},
}};

const std::array<const char*, FIELDS_PER_RECORD> kOwnColumns = {
    "Website",
    "Web Location",
    "User Name",
    "Password",
    "Security Question 1",
    "Answer 1",
    "Security Question 2",
    "Answer 2",
    "Security Question 3",
    "Answer 3",
    "Item 1",
};

// The same column name, blanks at either end and case aside. Compared in place: a column of the file may be many
// megabytes long, and a copy of it for each known layout would be wasted.
bool sameColumn(QStringView fileColumn, QStringView known) {
    return fileColumn.trimmed().compare(known.trimmed(), Qt::CaseInsensitive) == 0;
}

// Which column of the header each field comes from (-1: none), and how non-logins are told.
struct ColumnMap {
    QString layout;
    std::array<int, FIELDS_PER_RECORD> fieldColumn{};
    int typeColumn = -1;
    TypeRule typeRule = TypeRule::None;
    bool own = false;
    bool hasName = true;
};

bool sameColumns(const QStringList& header, const QStringList& columns) {
    if (header.size() != columns.size())
        return false;
    for (qsizetype i = 0; i < header.size(); ++i)
        if (!sameColumn(header.at(i), columns.at(i)))
            return false;
    return true;
}

std::optional<ColumnMap> recognise(const QStringList& header) {
    ColumnMap map;
    map.fieldColumn.fill(-1);
    if (sameColumns(header, ownExportColumns())) {
        map.layout = QCoreApplication::translate("Store", "this program's own export");
        for (int k = 0; k < FIELDS_PER_RECORD; ++k)
            map.fieldColumn[static_cast<std::size_t>(k)] = k;
        map.own = true;
        return map;
    }
    for (const Layout& layout : kLayouts) {
        const QStringList columns = QString::fromLatin1(layout.header).split(QLatin1Char(','));
        if (!sameColumns(header, columns))
            continue;
        const auto column = [&](const char* name) {
            return name ? static_cast<int>(columns.indexOf(QString::fromLatin1(name))) : -1;
        };
        map.layout = QString::fromLatin1(layout.header);
        map.fieldColumn[static_cast<std::size_t>(RecordField::Website)] = column(layout.website);
        map.fieldColumn[static_cast<std::size_t>(RecordField::WebLocation)] = column(layout.url);
        map.fieldColumn[static_cast<std::size_t>(RecordField::UserName)] = column(layout.userName);
        map.fieldColumn[static_cast<std::size_t>(RecordField::Password)] = column(layout.password);
        map.fieldColumn[static_cast<std::size_t>(RecordField::Item1)] = column(layout.notes);
        map.typeRule = layout.typeRule;
        map.typeColumn = layout.typeRule == TypeRule::TypeColumn ? column("type") : -1;
        map.hasName = layout.website != nullptr;
        return map;
    }
    return std::nullopt;
}

// The header line as a message quotes it: only as much of it is joined as is shown, however long it is.
QString quotedHeader(const QStringList& fields) {
    QString joined;
    for (qsizetype i = 0; i < fields.size() && joined.size() <= OUTSIDE_TEXT_SHOWN_MAX; ++i) {
        if (i > 0)
            joined += QLatin1Char(',');
        joined += QStringView(fields.at(i)).first(std::min(fields.at(i).size(), OUTSIDE_TEXT_SHOWN_MAX + 1));
    }
    return quoteOutsideText(joined);
}

CsvError unknownHeader(const QList<CsvRow>& rows) {
    QStringList known;
    known.append(ownExportColumns().join(QLatin1Char(',')));
    for (const Layout& layout : kLayouts)
        known.append(QString::fromLatin1(layout.header));
    const QString expected =
        QCoreApplication::translate("Store", "expected the header line of a known export, one of:\n") +
        known.join(QLatin1Char('\n'));
    if (rows.isEmpty())
        return CsvError{CsvError::Kind::UnknownHeader, 1,
                        QCoreApplication::translate("Store", "Line 1: the file is empty; ") + expected};
    return CsvError{CsvError::Kind::UnknownHeader, rows.first().line,
                    QCoreApplication::translate("Store", "Line %1: the header \"%2\" is not one this program knows; ")
                            .arg(rows.first().line)
                            .arg(quotedHeader(rows.first().fields)) +
                        expected};
}

QString joinedLineBreaks(const QString& text, bool& joined) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    joined = true;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), IMPORT_LINE_BREAK);
    out.replace(QLatin1Char('\r'), IMPORT_LINE_BREAK);
    out.replace(QLatin1Char('\n'), IMPORT_LINE_BREAK);
    return out;
}

// The web location's host ("https://www.example.com/login" gives "www.example.com"); a location without a scheme
// is read as a web address; one with no host stands for itself.
QString hostOf(const QString& location) {
    const QString trimmed = location.trimmed();
    QString host = QUrl(trimmed).host();
    if (host.isEmpty() && !trimmed.isEmpty())
        host = QUrl(QStringLiteral("https://") + trimmed).host();
    return host.isEmpty() ? trimmed : host;
}

// The first character of the text a plain book cannot store, or an empty string. The store's one codec decides;
// characters it holds for certain (ASCII and Latin-1) are let through without asking it.
QString firstUnstorable(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            continue;
        const qsizetype length =
            QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        Record probe;
        probe[0] = text.mid(i, length);
        if (!checkStorable(probe, QString()).ok())
            return probe[0];
        i += length - 1;
    }
    return {};
}

// The key rows are told apart by: website, user name and password, or every field for the own layout.
QString loginKey(const Record& record, bool everyField) {
    QString key;
    const auto add = [&](RecordField f) {
        const QString& text = record[f];
        key += QString::number(text.size()) + QLatin1Char(':') + text;
    };
    if (everyField) {
        for (int k = 0; k < FIELDS_PER_RECORD; ++k)
            add(static_cast<RecordField>(k));
    } else {
        add(RecordField::Website);
        add(RecordField::UserName);
        add(RecordField::Password);
    }
    return key;
}

bool allEmpty(const QStringList& fields) {
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.trimmed().isEmpty(); });
}

} // namespace

QStringList ownExportColumns() {
    QStringList columns;
    for (const char* name : kOwnColumns)
        columns.append(QString::fromLatin1(name));
    return columns;
}

bool ImportPlan::hasSkipped(ImportSkip reason) const {
    return std::any_of(skipped.cbegin(), skipped.cend(), [&](const SkippedRow& r) { return r.reason == reason; });
}

ImportPlanResult planImport(const CsvTable& table, const QList<Record>& book, bool anyCharacter) {
    ImportPlanResult result;
    if (!table.ok()) {
        result.error = table.error;
        return result;
    }
    const std::optional<ColumnMap> map = table.rows.isEmpty() ? std::nullopt : recognise(table.rows.first().fields);
    if (!map) {
        result.error = unknownHeader(table.rows);
        return result;
    }
    ImportPlan& plan = result.plan;
    plan.layout = map->layout;
    plan.rowsTotal = table.rows.size() - 1;
    const qsizetype columns = table.rows.first().fields.size();

    // Where each login was seen first: 0 for the book, else the line in the file.
    QHash<QString, qint64> seen;
    seen.reserve(book.size() + table.rows.size());
    for (const Record& record : book)
        seen.insert(loginKey(record, map->own), 0);

    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const CsvRow& row = table.rows.at(r);
        const auto skip = [&](ImportSkip reason, const QString& why) {
            plan.skipped.append(SkippedRow{row.line, reason,
                                           QCoreApplication::translate("Store", "Line %1: %2").arg(row.line).arg(why)});
        };
        if (row.fields.size() == 1 && row.fields.first().isEmpty()) {
            skip(ImportSkip::Empty, QCoreApplication::translate("Store", "an empty row."));
            continue;
        }
        if (row.fields.size() != columns) {
            skip(ImportSkip::FieldCount, QCoreApplication::translate("Store", "%1 fields, where the header has %2.")
                                             .arg(row.fields.size())
                                             .arg(columns));
            continue;
        }
        if (map->typeRule == TypeRule::TypeColumn && map->typeColumn >= 0) {
            const QString type = row.fields.at(map->typeColumn).trimmed();
            if (type.compare(QLatin1String("login"), Qt::CaseInsensitive) != 0) {
                skip(ImportSkip::NotLogin, QCoreApplication::translate("Store", "a row of type \"%1\", not a login.")
                                               .arg(quoteOutsideText(type)));
                continue;
            }
        }
        const int urlColumn = map->fieldColumn[static_cast<std::size_t>(RecordField::WebLocation)];
        if (map->typeRule == TypeRule::NoteUrl && row.fields.at(urlColumn).trimmed() == QLatin1String("http://sn")) {
            skip(ImportSkip::NotLogin, QCoreApplication::translate("Store", "a note, not a login."));
            continue;
        }
        // Every field of the own layout is a record's field; of another, only the columns that carry a login.
        if (!map->own && allEmpty(row.fields)) {
            skip(ImportSkip::Empty, QCoreApplication::translate("Store", "an empty row."));
            continue;
        }

        Record record;
        bool joined = false;
        for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
            const int column = map->fieldColumn[static_cast<std::size_t>(k)];
            if (column >= 0)
                record[k] = joinedLineBreaks(row.fields.at(column), joined);
        }
        if (!map->own && (!map->hasName || record[RecordField::Website].trimmed().isEmpty()))
            record[RecordField::Website] = hostOf(record[RecordField::WebLocation]);
        if (!map->own && std::all_of(record.fields.cbegin(), record.fields.cend(),
                                     [](const QString& f) { return f.trimmed().isEmpty(); })) {
            skip(ImportSkip::Empty,
                 QCoreApplication::translate("Store", "no website, web location, user name, password or notes."));
            continue;
        }

        const QString key = loginKey(record, map->own);
        if (const auto first = seen.constFind(key); first != seen.cend()) {
            const QString what = map->own
                                     ? QCoreApplication::translate("Store", "the same record")
                                     : QCoreApplication::translate("Store", "the same website, user name and password");
            skip(ImportSkip::Duplicate,
                 first.value() == 0
                     ? QCoreApplication::translate("Store", "%1 as a record already in the book.").arg(what)
                     : QCoreApplication::translate("Store", "%1 as line %2.").arg(what).arg(first.value()));
            continue;
        }
        seen.insert(key, row.line);

        if (!anyCharacter) {
            bool refused = false;
            for (int k = 0; k < FIELDS_PER_RECORD && !refused; ++k) {
                const QString c = firstUnstorable(record[k]);
                if (c.isEmpty())
                    continue;
                refused = true;
                skip(ImportSkip::NotStorable,
                     QCoreApplication::translate(
                         "Store", "the %1 holds \"%2\", a character a plain book cannot store; protecting the book "
                                  "first would keep this row.")
                         .arg(QString::fromLatin1(kOwnColumns[static_cast<std::size_t>(k)]), c));
            }
            if (refused)
                continue;
        }
        if (joined)
            plan.joinedLines.append(row.line);
        plan.records.append(std::move(record));
        plan.recordLines.append(row.line);
    }
    return result;
}

ImportPlanResult planImportFile(const QString& path, CsvEncoding encoding, const RecordFile& book, bool anyCharacter) {
    const CsvTable table = readCsvFile(path, encoding);
    ImportPlanResult result;
    if (!table.ok()) {
        result.error = table.error;
        return result;
    }
    const StoreResult<QList<Record>> records = readAllRecords(book);
    if (!records.ok()) {
        result.error = CsvError{CsvError::Kind::Unreadable, 0, records.error().message};
        return result;
    }
    return planImport(table, records.value(), anyCharacter);
}
