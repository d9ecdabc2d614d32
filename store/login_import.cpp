#include "store/login_import.h"

#include "store/one_time_code.h"

#include "store/book_records.h"
#include "store/outside_text.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/text_codec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <libpsl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

// Where a column of an export lands.
enum class Target {
    Unused,       // of no use to the layout: an own field named after the column, in a protected book
    Ignored,      // read by the layout itself (the type of a row)
    Field,        // one of the eleven fields (ColumnRule::field)
    Notes,        // the record's notes; Item 1 in a plain book
    Code,         // a one-time code
    Urls,         // one or more web locations: the first to the field, the others further
    MoreUrls,     // further web locations
    Tag,          // one tag: a folder, a group, a collection, a vault
    Tags,         // tags separated by commas or semicolons
    FlagTag,      // a tag (ColumnRule::tag) when the column says yes: a favourite, archived
    Own,          // an own field named after the column (hidden when ColumnRule::hidden)
    UserOrOwn,    // the user name when the row has none, else an own field
    CustomFields, // own fields written one a line as "name: value"
    Created,      // the creation time: milliseconds or seconds since 1970, or an ISO 8601 time
    Changed,      // the last change, likewise
    Group,        // a tag, and a group "Recycle Bin" is the trash
    Trash,        // a row the column marks yes is deleted
    Type,         // the kind of a row: login, note, card, identity, folder
    OwnCode,      // this program's own export: the extras and identity as exportCsv writes them
    OwnNotes,
    OwnUrls,
    OwnFields,
    OwnTags,
    OwnId,
    OwnCreated,
    OwnChanged,
    OwnIgnored,
    OwnDeleted, // a row that is a deletion mark: the time of the deletion
};

struct ColumnRule {
    const char* name;
    Target target;
    int field = -1;
    bool hidden = false;
    const char* tag = nullptr;
    bool optional = false; // the layout is recognised without it
};

ColumnRule field(const char* name, RecordField f) {
    return {name, Target::Field, static_cast<int>(f)};
}
ColumnRule to(const char* name, Target target) {
    return {name, target};
}
ColumnRule hidden(const char* name) {
    return {name, Target::Own, -1, true};
}
ColumnRule flag(const char* name, const char* tag) {
    return {name, Target::FlagTag, -1, false, tag};
}
ColumnRule optionalOwn(const char* name, Target target) {
    return {name, target, -1, false, nullptr, true};
}

// How a layout tells a row that is no login.
enum class TypeRule {
    None,
    TypeColumn, // a "type" column: a folder is no entry; a note becomes a record of notes
    NoteUrl,    // notes carry the web location "http://sn"
};

// A known export: the tools that write it, and where each of its columns lands. A layout without a website column
// takes the website from the web location's host.
struct Layout {
    const char* tools;
    std::vector<ColumnRule> columns;
    TypeRule typeRule = TypeRule::None;
    bool own = false;
};

using F = RecordField;
using T = Target;

const std::vector<Layout>& layouts() {
    static const std::vector<Layout> known = {
        {QT_TRANSLATE_NOOP("Store", "Chrome, Edge or Opera export"),
         {field("name", F::Website), field("url", F::WebLocation), field("username", F::UserName),
          field("password", F::Password), to("note", T::Notes)}},
        {QT_TRANSLATE_NOOP("Store", "Chrome, Edge or Opera export"),
         {field("name", F::Website), field("url", F::WebLocation), field("username", F::UserName),
          field("password", F::Password)}},
        {QT_TRANSLATE_NOOP("Store", "Firefox export"),
         {to("url", T::Urls), field("username", F::UserName), field("password", F::Password), to("httpRealm", T::Own),
          to("formActionOrigin", T::Own), to("guid", T::Own), to("timeCreated", T::Created), to("timeLastUsed", T::Own),
          to("timePasswordChanged", T::Changed)}},
        {QT_TRANSLATE_NOOP("Store", "Bitwarden export"),
         {to("folder", T::Tag), flag("favorite", QT_TRANSLATE_NOOP("Store", "favourite")), to("type", T::Type),
          field("name", F::Website), to("notes", T::Notes), to("fields", T::CustomFields),
          flag("reprompt", QT_TRANSLATE_NOOP("Store", "reprompt")), to("login_uri", T::Urls),
          field("login_username", F::UserName), field("login_password", F::Password), to("login_totp", T::Code)},
         TypeRule::TypeColumn},
        {QT_TRANSLATE_NOOP("Store", "KeePassXC export"),
         {to("Group", T::Group), field("Title", F::Website), field("Username", F::UserName),
          field("Password", F::Password), to("URL", T::Urls), to("Notes", T::Notes), to("TOTP", T::Code),
          to("Icon", T::Own), to("Last Modified", T::Changed), to("Created", T::Created)}},
        {QT_TRANSLATE_NOOP("Store", "1Password export"),
         {field("Title", F::Website), to("Url", T::Urls), field("Username", F::UserName),
          field("Password", F::Password), to("OTPAuth", T::Code),
          flag("Favorite", QT_TRANSLATE_NOOP("Store", "favourite")),
          flag("Archived", QT_TRANSLATE_NOOP("Store", "archived")), to("Tags", T::Tags), to("Notes", T::Notes)}},
        {QT_TRANSLATE_NOOP("Store", "LastPass export"),
         {to("url", T::Urls), field("username", F::UserName), field("password", F::Password), to("totp", T::Code),
          to("extra", T::Notes), field("name", F::Website), to("grouping", T::Tag),
          flag("fav", QT_TRANSLATE_NOOP("Store", "favourite"))},
         TypeRule::NoteUrl},
        {QT_TRANSLATE_NOOP("Store", "LastPass export"),
         {to("url", T::Urls), field("username", F::UserName), field("password", F::Password), to("extra", T::Notes),
          field("name", F::Website), to("grouping", T::Tag), flag("fav", QT_TRANSLATE_NOOP("Store", "favourite"))},
         TypeRule::NoteUrl},
        {QT_TRANSLATE_NOOP("Store", "Safari or Apple Passwords export"),
         {field("Title", F::Website), to("URL", T::Urls), field("Username", F::UserName),
          field("Password", F::Password), to("Notes", T::Notes), to("OTPAuth", T::Code)}},
        {QT_TRANSLATE_NOOP("Store", "Safari or 1Password export"),
         {field("Title", F::Website), to("Url", T::Urls), field("Username", F::UserName),
          field("Password", F::Password)}},
        {QT_TRANSLATE_NOOP("Store", "Dashlane export"),
         {field("username", F::UserName), to("username2", T::UserOrOwn), to("username3", T::UserOrOwn),
          field("title", F::Website), field("password", F::Password), to("note", T::Notes), to("url", T::Urls),
          to("category", T::Tag), to("otpSecret", T::Code)}},
        {QT_TRANSLATE_NOOP("Store", "Proton Pass export"),
         {to("type", T::Type), field("name", F::Website), to("url", T::Urls), to("email", T::UserOrOwn),
          field("username", F::UserName), field("password", F::Password), to("note", T::Notes), to("totp", T::Code),
          to("createTime", T::Created), to("modifyTime", T::Changed), to("vault", T::Tag)},
         TypeRule::TypeColumn},
        {QT_TRANSLATE_NOOP("Store", "NordPass export"),
         {field("name", F::Website),
          to("url", T::Urls),
          to("additional_urls", T::MoreUrls),
          field("username", F::UserName),
          field("password", F::Password),
          to("note", T::Notes),
          to("cardholdername", T::Own),
          hidden("cardnumber"),
          hidden("cvc"),
          hidden("pin"),
          to("expirydate", T::Own),
          to("zipcode", T::Own),
          to("folder", T::Tag),
          to("full_name", T::Own),
          to("phone_number", T::Own),
          to("email", T::UserOrOwn),
          to("address1", T::Own),
          to("address2", T::Own),
          to("city", T::Own),
          to("country", T::Own),
          to("state", T::Own),
          to("type", T::Type),
          to("custom_fields", T::CustomFields)},
         TypeRule::TypeColumn},
        {QT_TRANSLATE_NOOP("Store", "KeePass 2 export"),
         {field("Account", F::Website), field("Login Name", F::UserName), field("Password", F::Password),
          to("Web Site", T::Urls), to("Comments", T::Notes)}},
    };
    return known;
}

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

// The own export's columns after the eleven fields: a protected book's extras and identity.
const std::vector<ColumnRule>& ownExtraColumns() {
    static const std::vector<ColumnRule> columns = {
        optionalOwn("One-Time Code", T::OwnCode),
        optionalOwn("Notes", T::OwnNotes),
        optionalOwn("Further Web Locations", T::OwnUrls),
        optionalOwn("Own Fields", T::OwnFields),
        optionalOwn("Tags", T::OwnTags),
        optionalOwn("Id", T::OwnId),
        optionalOwn("Created", T::OwnCreated),
        optionalOwn("Changed", T::OwnChanged),
        optionalOwn("Ignore in Check Book", T::OwnIgnored),
        optionalOwn("Deleted", T::OwnDeleted),
    };
    return columns;
}

const Layout& ownLayout() {
    static const Layout own = [] {
        Layout layout{QT_TRANSLATE_NOOP("Store", "this program's own export"), {}, TypeRule::None, true};
        for (int k = 0; k < FIELDS_PER_RECORD; ++k)
            layout.columns.push_back(field(kOwnColumns[static_cast<std::size_t>(k)], static_cast<RecordField>(k)));
        for (const ColumnRule& rule : ownExtraColumns())
            layout.columns.push_back(rule);
        return layout;
    }();
    return own;
}

// The same column name, blanks at either end and case aside. Compared in place: a column of the file may be many
// megabytes long, and a copy of it for each known layout would be wasted.
bool sameColumn(QStringView fileColumn, QStringView known) {
    return fileColumn.trimmed().compare(known.trimmed(), Qt::CaseInsensitive) == 0;
}

// What each column of the header is, once its layout is known.
struct ColumnUse {
    Target target = Target::Unused;
    int field = -1;
    bool hidden = false;
    QString name; // as the header writes it, trimmed
    QString tag;
};

struct ColumnMap {
    QString layout;
    std::vector<ColumnUse> columns;
    TypeRule typeRule = TypeRule::None;
    bool own = false;
    bool pairs = false; // Enpass: title, pairs of a field's name and value, note
    bool hasName = false;
    int typeColumn = -1;
    int urlColumn = -1;
};

// How many of the layout's columns the header holds, each where; nullopt when one it needs is missing.
std::optional<ColumnMap> matchLayout(const QStringList& header, const Layout& layout) {
    ColumnMap map;
    map.columns.resize(static_cast<std::size_t>(header.size()));
    for (qsizetype i = 0; i < header.size(); ++i)
        map.columns[static_cast<std::size_t>(i)].name = QStringView(header.at(i)).trimmed().left(200).toString();
    for (const ColumnRule& rule : layout.columns) {
        const QString name = QString::fromLatin1(rule.name);
        qsizetype found = -1;
        for (qsizetype i = 0; i < header.size() && found < 0; ++i)
            if (map.columns[static_cast<std::size_t>(i)].target == Target::Unused && sameColumn(header.at(i), name))
                found = i;
        if (found < 0) {
            if (rule.optional)
                continue;
            return std::nullopt;
        }
        ColumnUse& use = map.columns[static_cast<std::size_t>(found)];
        use.target = rule.target;
        use.field = rule.field;
        use.hidden = rule.hidden;
        use.tag = rule.tag ? QCoreApplication::translate("Store", rule.tag) : QString();
        if (rule.target == Target::Type)
            map.typeColumn = static_cast<int>(found);
        if (rule.target == Target::Urls || (rule.target == Target::Field && rule.field == int(F::WebLocation)))
            map.urlColumn = static_cast<int>(found);
        if (rule.target == Target::Field && rule.field == int(F::Website))
            map.hasName = true;
    }
    // A column that marks a row deleted is the trash, in whichever export it comes.
    for (std::size_t i = 0; i < map.columns.size(); ++i) {
        ColumnUse& use = map.columns[i];
        for (const char16_t* trash : {u"deleted", u"trashed", u"trash", u"in_trash", u"is_deleted"})
            if (use.target == Target::Unused && sameColumn(header.at(qsizetype(i)), QStringView(trash)))
                use.target = Target::Trash;
    }
    map.layout = QCoreApplication::translate("Store", layout.tools);
    map.typeRule = layout.typeRule;
    map.own = layout.own;
    return map;
}

qsizetype usedColumns(const ColumnMap& map) {
    return std::count_if(map.columns.cbegin(), map.columns.cend(),
                         [](const ColumnUse& use) { return use.target != Target::Unused; });
}

// Enpass writes "Title", then "Field","Value" pairs, then "Note"; its documentation writes a column of dots for
// "and so on" between them, which is let pass.
bool isPairsHeader(const QStringList& header) {
    QStringList names;
    for (const QString& column : header)
        if (column.trimmed().isEmpty() || column.trimmed().count(QLatin1Char('.')) != column.trimmed().size())
            names.append(column);
    if (names.size() < 4 || names.size() % 2 != 0 || !sameColumn(names.first(), u"Title") ||
        !sameColumn(names.last(), u"Note"))
        return false;
    for (qsizetype i = 1; i + 1 < names.size(); i += 2)
        if (!sameColumn(names.at(i), u"Field") || !sameColumn(names.at(i + 1), u"Value"))
            return false;
    return true;
}

std::optional<ColumnMap> recognise(const QStringList& header) {
    if (isPairsHeader(header)) {
        ColumnMap map;
        map.layout = QCoreApplication::translate("Store", "Enpass export");
        map.pairs = true;
        map.hasName = true;
        map.columns.resize(static_cast<std::size_t>(header.size()));
        for (ColumnUse& use : map.columns)
            use.target = Target::Ignored;
        return map;
    }
    std::optional<ColumnMap> best = matchLayout(header, ownLayout());
    if (best)
        return best;
    // The layout that uses the most of the header's columns; layouts of the same columns name every tool.
    for (const Layout& layout : layouts()) {
        std::optional<ColumnMap> map = matchLayout(header, layout);
        if (!map)
            continue;
        if (!best || usedColumns(*map) > usedColumns(*best))
            best = std::move(map);
    }
    return best;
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

QString layoutColumns(const Layout& layout) {
    QStringList names;
    for (const ColumnRule& rule : layout.columns)
        if (!rule.optional)
            names.append(QString::fromLatin1(rule.name));
    return names.join(QLatin1Char(','));
}

CsvError unknownHeader(const QList<CsvRow>& rows) {
    QStringList known;
    known.append(layoutColumns(ownLayout()));
    for (const Layout& layout : layouts())
        known.append(layoutColumns(layout));
    known.append(QStringLiteral("Title,Field,Value,...,Note"));
    const QString expected =
        QCoreApplication::translate("Store", "expected the header line of a known export, in any order, one of:\n") +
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

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

QString joinedLineBreaks(const QString& text, bool& joined) {
    if (!hasLineBreak(text))
        return text;
    joined = true;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), IMPORT_LINE_BREAK);
    out.replace(QLatin1Char('\r'), IMPORT_LINE_BREAK);
    out.replace(QLatin1Char('\n'), IMPORT_LINE_BREAK);
    return out;
}

// Line breaks of notes as a protected book keeps them: LF alone.
QString notesText(const QString& text) {
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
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

void addKeyPart(QString& key, const QString& text) {
    key += QString::number(text.size()) + QLatin1Char(':') + text;
}

// Every field and extra: how rows of the own export are told apart.
QString everythingKey(const Record& record) {
    QString key;
    for (const QString& f : record.fields)
        addKeyPart(key, f);
    const RecordExtras& x = record.extras;
    addKeyPart(key, x.oneTimeCode);
    addKeyPart(key, x.notes);
    addKeyPart(key, x.webLocations.join(QLatin1Char('\n')));
    for (const OwnField& own : x.ownFields) {
        addKeyPart(key, own.name);
        addKeyPart(key, own.value);
        key += own.hidden ? QLatin1Char('h') : QLatin1Char('s');
    }
    addKeyPart(key, x.tags.join(QLatin1Char('\n')));
    return key;
}

// The website as logins are compared by when there is no web location: case and accents aside.
QString foldedWebsite(const QString& website) {
    const QString decomposed = website.trimmed().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.toCaseFolded();
}

// A book's record or an earlier row as rows are compared with it: its line (0: a record of the book, then its
// number in the book) and its website.
struct Seen {
    qint64 line = 0;
    qsizetype recordNumber = 0;
    QString website;
};

// The logins seen so far, found by their site, user name and, for the same login, password. Two logins are for the
// same site when the registrable domains of their web locations match; when one of them has no web location, when
// their websites match, case and accents aside.
class LoginIndex {
public:
    enum Match { SameLogin = 0, SameUser = 1 };

    // What a record is found by: computed once for each record.
    struct Keys {
        QString domain;  // empty without a web location
        QString website; // folded
        QString user;
        QString password;
    };
    static Keys keysOf(const Record& record) {
        return {registrableDomain(record[F::WebLocation]), foldedWebsite(record[F::Website]), record[F::UserName],
                record[F::Password]};
    }

    const Seen* find(const Keys& keys, Match match) const {
        const auto at = [&](const QHash<QString, Seen>& table, const QString& site) -> const Seen* {
            const auto found = table.constFind(key(site, keys, match));
            return found == table.cend() ? nullptr : &found.value();
        };
        const std::size_t m = match;
        if (keys.domain.isEmpty())
            return at(m_websiteAll[m], keys.website);
        if (const Seen* found = at(m_domain[m], keys.domain))
            return found;
        return at(m_websiteNoDomain[m], keys.website);
    }

    // The first seen of each stays.
    void add(const Keys& keys, const Seen& seen) {
        for (const Match match : {SameLogin, SameUser}) {
            const std::size_t m = match;
            const QString byWebsite = key(keys.website, keys, match);
            insertFirst(m_websiteAll[m], byWebsite, seen);
            if (keys.domain.isEmpty())
                insertFirst(m_websiteNoDomain[m], byWebsite, seen);
            else
                insertFirst(m_domain[m], key(keys.domain, keys, match), seen);
        }
    }
    void reserve(qsizetype n) {
        for (std::size_t m = 0; m < 2; ++m) {
            m_domain[m].reserve(n);
            m_websiteAll[m].reserve(n);
        }
    }

private:
    static QString key(const QString& site, const Keys& keys, Match match) {
        QString k;
        addKeyPart(k, site);
        addKeyPart(k, keys.user);
        if (match == SameLogin)
            addKeyPart(k, keys.password);
        return k;
    }
    static void insertFirst(QHash<QString, Seen>& table, const QString& k, const Seen& seen) {
        if (!table.contains(k))
            table.insert(k, seen);
    }
    std::array<QHash<QString, Seen>, 2> m_domain;
    std::array<QHash<QString, Seen>, 2> m_websiteNoDomain;
    std::array<QHash<QString, Seen>, 2> m_websiteAll;
};

bool allEmpty(const QStringList& fields) {
    return std::all_of(fields.cbegin(), fields.cend(), [](const QString& f) { return f.trimmed().isEmpty(); });
}

bool saysYes(const QString& text) {
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("yes") ||
           t == QLatin1String("x") || t == QLatin1String("y");
}

// A time of an export: milliseconds or seconds since 1970 (told apart by size), or an ISO 8601 time (UTC when it
// names no zone). 0 when it is none of these.
qint64 exportTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool number = false;
    const qint64 value = t.toLongLong(&number);
    if (number)
        return value > 100000000000LL ? value : value * 1000;
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(t, Qt::ISODate);
    if (!time.isValid())
        return 0;
    if (time.timeSpec() == Qt::LocalTime && !t.endsWith(QLatin1Char('Z')) && !t.contains(QLatin1Char('+')))
        time.setTimeSpec(Qt::UTC);
    return std::max<qint64>(0, time.toMSecsSinceEpoch());
}

// Web locations of one column: one a line, or separated by commas when each piece looks like a web location (a
// location may hold a comma itself); a list written as ["a","b"] too.
QStringList splitLocations(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        t = t.mid(1, t.size() - 2);
    const auto unquoted = [](QString part) {
        part = part.trimmed();
        if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
            part = part.mid(1, part.size() - 2);
        return part;
    };
    const auto looksLikeLocation = [](const QString& part) {
        return !part.isEmpty() && !part.contains(QLatin1Char(' ')) &&
               (part.contains(QLatin1String("://")) || part.contains(QLatin1Char('.')));
    };
    QStringList out;
    for (const QString& line : notesText(t).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList pieces = line.split(QLatin1Char(','));
        for (QString& piece : pieces)
            piece = unquoted(piece);
        if (pieces.size() > 1 && std::all_of(pieces.cbegin(), pieces.cend(), looksLikeLocation)) {
            out.append(pieces);
            continue;
        }
        if (const QString whole = unquoted(line); !whole.isEmpty())
            out.append(whole);
    }
    return out;
}

bool hiddenName(const QString& name) {
    static const QRegularExpression secret(QStringLiteral("pass|pin|cvc|cvv|secret|card ?number|security code"),
                                           QRegularExpression::CaseInsensitiveOption);
    return secret.match(name).hasMatch();
}

// Own fields written one a line as "name: value"; a line without a colon is a value named after the column.
void addCustomFields(const QString& text, const QString& column, std::vector<OwnField>& out) {
    for (const QString& line : notesText(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            const QString name = line.left(colon).trimmed();
            out.push_back(OwnField{name, line.mid(colon + 1).trimmed(), hiddenName(name)});
        } else {
            out.push_back(OwnField{column, line.trimmed(), false});
        }
    }
}

} // namespace

QString ownFieldsText(const std::vector<OwnField>& fields) {
    QStringList lines;
    const auto escaped = [](QString text) {
        text.replace(QLatin1Char('%'), QStringLiteral("%25"));
        text.replace(QLatin1Char('\t'), QStringLiteral("%09"));
        text.replace(QLatin1Char('\n'), QStringLiteral("%0A"));
        text.replace(QLatin1Char('\r'), QStringLiteral("%0D"));
        return text;
    };
    for (const OwnField& own : fields)
        lines.append((own.hidden ? QStringLiteral("h") : QStringLiteral("s")) + QLatin1Char('\t') + escaped(own.name) +
                     QLatin1Char('\t') + escaped(own.value));
    return lines.join(QLatin1Char('\n'));
}

namespace {

// The text of ownFieldsText's escapes, read in one pass; an unknown escape stands for itself.
QString unescaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView next = QStringView(text).mid(i + 1, 2);
        if (text.at(i) == QLatin1Char('%') && next.size() == 2) {
            if (next == u"25" || next == u"09" || next == u"0A" || next == u"0D") {
                out += QChar(next.toUShort(nullptr, 16));
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// One row read into a record: everything the row says, as a protected book keeps it.
struct RowReading {
    Record record;
    bool trashed = false;
    bool folder = false;
    bool note = false;     // a secure note: notes without a login
    QString badCodeColumn; // a one-time code that cannot be used, kept as a hidden own field
    bool identityGiven = false;
    QString deleted; // the own layout's "Deleted": the row is a deletion mark
};

void addTag(QStringList& tags, const QString& tag) {
    const QString t = tag.trimmed();
    if (!t.isEmpty() && !tags.contains(t))
        tags.append(t);
}

void setCode(RowReading& reading, const QString& value, const QString& column) {
    const QString code = value.trimmed();
    if (code.isEmpty())
        return;
    if (reading.record.extras.oneTimeCode.isEmpty() && usableOneTimeCode(code)) {
        reading.record.extras.oneTimeCode = code;
        return;
    }
    reading.record.extras.ownFields.push_back(OwnField{column, code, true});
    reading.badCodeColumn = column;
}

void appendNotes(QString& notes, const QString& more) {
    if (more.trimmed().isEmpty())
        return;
    if (!notes.isEmpty())
        notes += QLatin1Char('\n');
    notes += notesText(more);
}

void readColumn(RowReading& reading, const ColumnUse& use, const QString& value) {
    Record& record = reading.record;
    RecordExtras& x = record.extras;
    switch (use.target) {
    case Target::Ignored:
        return;
    case Target::Field:
        record[use.field] = value;
        return;
    case Target::Notes:
        appendNotes(x.notes, value);
        return;
    case Target::Code:
        setCode(reading, value, use.name);
        return;
    case Target::Urls:
    case Target::MoreUrls: {
        QStringList locations = splitLocations(value);
        if (use.target == Target::Urls && !locations.isEmpty() && record[F::WebLocation].isEmpty())
            record[F::WebLocation] = locations.takeFirst();
        x.webLocations.append(locations);
        return;
    }
    case Target::Tag:
        addTag(x.tags, value);
        return;
    case Target::Tags:
        for (const QString& tag : value.split(QRegularExpression(QStringLiteral("[,;]"))))
            addTag(x.tags, tag);
        return;
    case Target::FlagTag:
        if (saysYes(value))
            addTag(x.tags, use.tag);
        else if (!value.trimmed().isEmpty() && value.trimmed() != QLatin1String("0") &&
                 value.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0)
            x.ownFields.push_back(OwnField{use.name, value, false});
        return;
    case Target::Group: {
        const QStringList path = value.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (std::any_of(path.cbegin(), path.cend(),
                        [](const QString& p) { return p.trimmed().compare(u"Recycle Bin", Qt::CaseInsensitive) == 0; }))
            reading.trashed = true;
        // Every entry of a KeePassXC export is inside the group "Root": no tag of its own.
        const qsizetype start = !path.isEmpty() && path.first().trimmed() == QLatin1String("Root") ? 1 : 0;
        addTag(x.tags, path.mid(start).join(QLatin1Char('/')));
        return;
    }
    case Target::Trash:
        reading.trashed = reading.trashed || saysYes(value);
        return;
    case Target::Type: {
        const QString type = value.trimmed().toLower();
        reading.folder = type == QLatin1String("folder");
        reading.note = type == QLatin1String("note") || type == QLatin1String("securenote") ||
                       type == QLatin1String("secure note") || type == QLatin1String("secure_note");
        if (!type.isEmpty() && type != QLatin1String("login") && type != QLatin1String("password") && !reading.folder &&
            !reading.note)
            addTag(x.tags, type);
        return;
    }
    case Target::Unused:
    case Target::Own:
        if (!value.trimmed().isEmpty())
            x.ownFields.push_back(OwnField{use.name, value, use.hidden});
        return;
    case Target::UserOrOwn:
        if (value.trimmed().isEmpty())
            return;
        if (record[F::UserName].trimmed().isEmpty())
            record[F::UserName] = value;
        else
            x.ownFields.push_back(OwnField{use.name, value, false});
        return;
    case Target::CustomFields: {
        // A custom field named after a field of ours (as this program's export to the layout writes them) goes back
        // to that field when it is empty, and "Tags" to the tags.
        std::vector<OwnField> custom;
        addCustomFields(value, use.name, custom);
        for (OwnField& own : custom) {
            const qsizetype k = ownExportColumns().indexOf(own.name);
            if (k >= int(F::SecurityQuestion1) && record[int(k)].isEmpty()) {
                record[int(k)] = own.value;
            } else if (own.name == QLatin1String("Tags")) {
                for (const QString& tag : own.value.split(QLatin1Char(',')))
                    addTag(x.tags, tag);
            } else {
                x.ownFields.push_back(std::move(own));
            }
        }
        return;
    }
    case Target::Created:
        record.identity.created = exportTime(value);
        return;
    case Target::Changed:
        record.identity.changed.fill(exportTime(value));
        return;
    case Target::OwnCode:
        x.oneTimeCode = value;
        return;
    case Target::OwnNotes:
        x.notes = notesText(value);
        return;
    case Target::OwnUrls:
        x.webLocations = notesText(value).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return;
    case Target::OwnFields:
        for (const QString& line : notesText(value).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(QLatin1Char('\t'));
            if (parts.size() == 3)
                x.ownFields.push_back(
                    OwnField{unescaped(parts.at(1)), unescaped(parts.at(2)), parts.at(0) == QLatin1String("h")});
        }
        return;
    case Target::OwnTags:
        x.tags = notesText(value).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return;
    case Target::OwnId:
        record.identity.id = QByteArray::fromHex(value.trimmed().toLatin1());
        reading.identityGiven = record.identity.id.size() == RECORD_ID_BYTES;
        if (!reading.identityGiven)
            record.identity.id.clear();
        return;
    case Target::OwnCreated:
        record.identity.created = value.trimmed().toLongLong();
        return;
    case Target::OwnChanged: {
        const QStringList parts = value.split(QLatin1Char(','));
        for (qsizetype k = 0; k < parts.size() && k < RECORD_PARTS; ++k)
            record.identity.changed[static_cast<std::size_t>(k)] = parts.at(k).trimmed().toLongLong();
        return;
    }
    case Target::OwnIgnored:
        x.ignoredInCheck = saysYes(value);
        return;
    case Target::OwnDeleted:
        reading.deleted = value.trimmed();
        return;
    }
}

// A row of the own layout that is a deletion mark, read: the mark, or nullopt when the row holds anything beside a
// well-formed id and time.
std::optional<DeletionMark> markOf(const RowReading& reading, const QStringList& fields, const ColumnMap& map) {
    bool number = false;
    const qint64 when = reading.deleted.toLongLong(&number);
    if (!number || when <= 0 || !reading.identityGiven)
        return std::nullopt;
    for (std::size_t c = 0; c < map.columns.size(); ++c) {
        const Target target = map.columns[c].target;
        if (target != Target::OwnId && target != Target::OwnDeleted && !fields.at(qsizetype(c)).isEmpty())
            return std::nullopt;
    }
    return DeletionMark{reading.record.identity.id, when};
}

// Enpass: a field's name and its value, landing by the name.
void readPair(RowReading& reading, const QString& name, const QString& value) {
    if (value.trimmed().isEmpty())
        return;
    Record& record = reading.record;
    const QString n = name.trimmed().toLower();
    const auto fill = [&](RecordField f) {
        if (record[f].isEmpty()) {
            record[f] = value;
            return true;
        }
        return false;
    };
    if ((n == QLatin1String("username") || n == QLatin1String("login") || n == QLatin1String("user name") ||
         n == QLatin1String("e-mail") || n == QLatin1String("email")) &&
        fill(F::UserName))
        return;
    if (n == QLatin1String("password") && fill(F::Password))
        return;
    if (n == QLatin1String("url") || n == QLatin1String("website") || n == QLatin1String("web site")) {
        if (!fill(F::WebLocation))
            record.extras.webLocations.append(value.trimmed());
        return;
    }
    if (n == QLatin1String("totp") || n.contains(QLatin1String("one-time")) || n.contains(QLatin1String("one time"))) {
        setCode(reading, value, name.trimmed());
        return;
    }
    record.extras.ownFields.push_back(OwnField{name.trimmed(), value, hiddenName(n)});
}

QString rowWebsite(const Record& record) {
    return quoteOutsideText(record[F::Website].trimmed());
}

// What a plain book cannot keep of a read record, as the preview lists it.
QStringList plainBookLosses(const Record& record) {
    QStringList lost;
    const RecordExtras& x = record.extras;
    if (!x.oneTimeCode.isEmpty())
        lost.append(QCoreApplication::translate("Store", "the one-time code"));
    if (!x.webLocations.isEmpty())
        lost.append(
            QCoreApplication::translate("Store", "%n further web location(s)", nullptr, int(x.webLocations.size())));
    if (!x.ownFields.empty())
        lost.append(QCoreApplication::translate("Store", "%n own field(s)", nullptr, int(x.ownFields.size())));
    if (!x.tags.isEmpty())
        lost.append(QCoreApplication::translate("Store", "%n tag(s)", nullptr, int(x.tags.size())));
    if (record.identity.created != 0 || record.identity.changed[0] != 0)
        lost.append(QCoreApplication::translate("Store", "its times"));
    return lost;
}

} // namespace

// What the program can use as a code (store/one_time_code.h reads it); a bare secret also needs at least 16
// characters (80 bits): shorter ones are words more often than secrets.
bool usableOneTimeCode(const QString& text) {
    const QString t = text.trimmed();
    OneTimeCodeReading reading = readOneTimeCode(t);
    if (!reading.code)
        return false;
    wipeBytes(reading.code->secret.data(), reading.code->secret.size());
    if (t.startsWith(QLatin1String("otpauth://"), Qt::CaseInsensitive))
        return true;
    QString bare = t;
    bare.remove(QLatin1Char(' '));
    while (bare.endsWith(QLatin1Char('=')))
        bare.chop(1);
    return bare.size() >= 16;
}

QString registrableDomain(const QString& webLocation) {
    if (webLocation.trimmed().isEmpty())
        return {};
    const QString host = hostOf(webLocation).toLower();
    // An address (IPv4 or IPv6) has no domain: the public suffix list would take its last numbers for one.
    static const QRegularExpression address(QStringLiteral("^[0-9.]+$|:"));
    if (address.match(host).hasMatch())
        return host;
    static const psl_ctx_t* const psl = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    if (!psl)
        return host;
    const QByteArray utf8 = host.toUtf8();
    const char* domain = psl_registrable_domain(psl, utf8.constData());
    return domain ? QString::fromUtf8(domain) : host;
}

QStringList ownExportColumns() {
    QStringList columns;
    for (const char* name : kOwnColumns)
        columns.append(QString::fromLatin1(name));
    return columns;
}

QStringList ownExportExtraColumns() {
    QStringList columns;
    for (const ColumnRule& rule : ownExtraColumns())
        columns.append(QString::fromLatin1(rule.name));
    return columns;
}

bool ImportPlan::hasSkipped(ImportSkip reason) const {
    return skippedCount(reason) > 0;
}

qsizetype ImportPlan::skippedCount(ImportSkip reason) const {
    return std::count_if(skipped.cbegin(), skipped.cend(), [&](const SkippedRow& r) { return r.reason == reason; });
}

namespace {

// The columns as the person mapped them.
ColumnMap mappedColumns(const QStringList& header, const std::vector<ColumnMapping>& mapping) {
    ColumnMap map;
    map.layout = QCoreApplication::translate("Store", "a CSV file with the columns chosen by hand");
    map.columns.resize(static_cast<std::size_t>(header.size()));
    for (std::size_t c = 0; c < map.columns.size(); ++c) {
        ColumnUse& use = map.columns[c];
        use.name = QStringView(header.at(qsizetype(c))).trimmed().left(200).toString();
        const ColumnMapping chosen = c < mapping.size() ? mapping[c] : ColumnMapping();
        switch (chosen.choice) {
        case ColumnChoice::None:
            use.target = Target::Ignored;
            break;
        case ColumnChoice::Field:
            use.target = Target::Field;
            use.field = std::clamp(chosen.field, 0, FIELDS_PER_RECORD - 1);
            if (use.field == int(F::Website))
                map.hasName = true;
            if (use.field == int(F::WebLocation))
                map.urlColumn = int(c);
            break;
        case ColumnChoice::Notes:
            use.target = Target::Notes;
            break;
        case ColumnChoice::OneTimeCode:
            use.target = Target::Code;
            break;
        case ColumnChoice::Tags:
            use.target = Target::Tags;
            break;
        case ColumnChoice::OwnField:
            use.target = Target::Own;
            use.hidden = hiddenName(use.name);
            break;
        }
    }
    return map;
}

ImportPlanResult planWith(const CsvTable& table, const std::optional<ColumnMap>& map, const QList<Record>& book,
                          bool anyCharacter, const DeletionMarks& bookMarks = {}) {
    ImportPlanResult result;
    if (!table.ok()) {
        result.error = table.error;
        return result;
    }
    if (!map) {
        result.error = unknownHeader(table.rows);
        return result;
    }
    ImportPlan& plan = result.plan;
    plan.layout = map->layout;
    plan.rowsTotal = table.rows.size() - 1;
    const qsizetype columns = table.rows.first().fields.size();
    const bool keepsExtras = anyCharacter;

    std::vector<qint64> filled(map->columns.size(), 0);

    // Where each login was seen first, and each site and user name.
    QHash<QString, Seen> seen; // the own layout: by every field and extra
    LoginIndex logins;
    QHash<QByteArray, qsizetype> heldIds;
    // The own layout's deletion marks: the ids marked (the book's, then the file's), and the file's still to be
    // told from a record the book holds or the file adds.
    QSet<QByteArray> markedIds;
    for (const DeletionMark& mark : bookMarks)
        markedIds.insert(mark.id);
    std::vector<std::pair<DeletionMark, qint64>> fileMarks;
    if (map->own)
        seen.reserve(book.size() + table.rows.size());
    else
        logins.reserve(book.size() + table.rows.size());
    for (qsizetype i = 0; i < book.size(); ++i) {
        const Record& record = book.at(i);
        const Seen at{0, i + 1, record[F::Website]};
        if (map->own) {
            seen.insert(everythingKey(record), at);
            if (!record.identity.isEmpty())
                heldIds.insert(record.identity.id, i);
        } else {
            logins.add(LoginIndex::keysOf(record), at);
        }
    }
    const auto seenText = [](const Seen& first) {
        return first.line == 0 ? QCoreApplication::translate("Store", "record %1 (%2)")
                                     .arg(first.recordNumber)
                                     .arg(quoteOutsideText(first.website.trimmed()))
                               : QCoreApplication::translate("Store", "line %1").arg(first.line);
    };

    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const CsvRow& row = table.rows.at(r);
        QString website;
        const auto say = [&](const QString& why) {
            return website.isEmpty()
                       ? QCoreApplication::translate("Store", "Line %1: %2").arg(row.line).arg(why)
                       : QCoreApplication::translate("Store", "Line %1 (%2): %3").arg(row.line).arg(website, why);
        };
        const auto skip = [&](ImportSkip reason, const QString& why) {
            plan.skipped.append(SkippedRow{row.line, reason, say(why)});
        };
        if (row.fields.size() == 1 && row.fields.first().isEmpty()) {
            skip(ImportSkip::Empty, QCoreApplication::translate("Store", "an empty row."));
            continue;
        }
        // Enpass writes each row as long as its entry needs: any count of fields is a row of that layout.
        if (!map->pairs && row.fields.size() > columns) {
            skip(ImportSkip::FieldCount, QCoreApplication::translate("Store", "%1 fields, where the header has %2.")
                                             .arg(row.fields.size())
                                             .arg(columns));
            continue;
        }
        // A row that ends early (Bitwarden's own sample writes a note one field short) lacks only its last fields:
        // they are read as empty, and the preview counts such rows.
        QStringList padded;
        const bool shortRow = !map->pairs && row.fields.size() < columns;
        if (shortRow) {
            padded = row.fields;
            while (padded.size() < columns)
                padded.append(QString());
        }
        const QStringList& fields = shortRow ? padded : row.fields;
        // Every field of the own layout is a record's field; of another, only the columns that carry a login.
        if (!map->own && allEmpty(fields)) {
            skip(ImportSkip::Empty, QCoreApplication::translate("Store", "an empty row."));
            continue;
        }

        RowReading reading;
        if (map->pairs) {
            // The title, the pairs, then the note where the entry has one: an even count of fields ends with it.
            const bool hasNote = fields.size() % 2 == 0;
            const qsizetype pairsEnd = fields.size() - (hasNote ? 1 : 0);
            reading.record[F::Website] = fields.first();
            for (qsizetype i = 1; i + 1 < pairsEnd; i += 2)
                readPair(reading, fields.at(i), fields.at(i + 1));
            if (hasNote)
                appendNotes(reading.record.extras.notes, fields.last());
        } else {
            // A column that stands in for the user name is read once the user name column has been.
            for (const bool standIns : {false, true})
                for (std::size_t c = 0; c < map->columns.size(); ++c) {
                    if ((map->columns[c].target == Target::UserOrOwn) != standIns)
                        continue;
                    const QString& value = fields.at(static_cast<qsizetype>(c));
                    if (map->columns[c].target == Target::Unused && !value.trimmed().isEmpty())
                        ++filled[c];
                    readColumn(reading, map->columns[c], value);
                }
        }
        if (map->own && !reading.deleted.isEmpty()) {
            const std::optional<DeletionMark> mark = markOf(reading, fields, *map);
            if (!mark) {
                skip(ImportSkip::Mark, QCoreApplication::translate("Store", "a deletion mark holds the id of a record "
                                                                            "and the time of its deletion alone."));
                continue;
            }
            ++plan.marksRead;
            if (!keepsExtras)
                continue;
            if (markedIds.contains(mark->id)) {
                ++plan.marksHeld;
                continue;
            }
            markedIds.insert(mark->id);
            fileMarks.emplace_back(*mark, row.line);
            continue;
        }
        Record& record = reading.record;
        if (map->typeRule == TypeRule::NoteUrl && map->urlColumn >= 0 &&
            fields.at(map->urlColumn).trimmed() == QLatin1String("http://sn")) {
            reading.note = true;
            record[F::WebLocation].clear();
        }
        if (!map->own && (!map->hasName || record[F::Website].trimmed().isEmpty()))
            record[F::Website] = hostOf(record[F::WebLocation]);
        website = rowWebsite(record);
        if (reading.folder) {
            skip(ImportSkip::NotLogin, QCoreApplication::translate("Store", "a folder, not an entry."));
            continue;
        }
        if (reading.trashed) {
            skip(ImportSkip::Trashed,
                 QCoreApplication::translate("Store", "in the trash or Recycle Bin of the source."));
            continue;
        }
        if (!map->own &&
            std::all_of(record.fields.cbegin(), record.fields.cend(),
                        [](const QString& f) { return f.trimmed().isEmpty(); }) &&
            record.extras.notes.trimmed().isEmpty()) {
            skip(ImportSkip::Empty,
                 QCoreApplication::translate("Store", "no website, web location, user name, password or notes."));
            continue;
        }

        // The eleven fields hold no line break.
        bool joined = false;
        for (QString& f : record.fields)
            f = joinedLineBreaks(f, joined);

        // Times of the source: what it does not give is the creation.
        if (!map->own && (record.identity.created != 0 || record.identity.changed[0] != 0)) {
            RecordIdentity& identity = record.identity;
            if (identity.created == 0)
                identity.created = identity.changed[0];
            if (identity.changed[0] == 0)
                identity.changed.fill(identity.created);
            identity.changed.fill(std::max(identity.changed[0], identity.created));
        }

        if (map->own && reading.identityGiven) {
            // An identity the book holds is that record: compared with it, never added a second time.
            if (const auto held = heldIds.constFind(record.identity.id); held != heldIds.cend()) {
                // An earlier row of the file with that identity: kept as a negative line.
                if (held.value() < 0) {
                    skip(ImportSkip::Duplicate, QCoreApplication::translate("Store", "the same record as %1.")
                                                    .arg(seenText(Seen{-held.value(), 0, QString()})));
                    continue;
                }
                const Record& inBook = book.at(held.value());
                skip(ImportSkip::Duplicate,
                     inBook.sameContent(record)
                         ? QCoreApplication::translate("Store", "already in the book as %1.")
                               .arg(seenText(Seen{0, held.value() + 1, inBook[F::Website]}))
                         : QCoreApplication::translate("Store", "the same record as %1, which has changed since: "
                                                                "the book's is kept.")
                               .arg(seenText(Seen{0, held.value() + 1, inBook[F::Website]})));
                continue;
            }
        }

        if (map->own) {
            const QString key = everythingKey(record);
            if (const auto first = seen.constFind(key); first != seen.cend() && !reading.identityGiven) {
                skip(ImportSkip::Duplicate,
                     first->line == 0
                         ? QCoreApplication::translate("Store", "already in the book as %1.").arg(seenText(*first))
                         : QCoreApplication::translate("Store", "the same record as %1.").arg(seenText(*first)));
                continue;
            }
            seen.insert(key, Seen{row.line, 0, record[F::Website]});
            if (reading.identityGiven)
                heldIds.insert(record.identity.id, -row.line);
        } else {
            const LoginIndex::Keys keys = LoginIndex::keysOf(record);
            if (const Seen* first = logins.find(keys, LoginIndex::SameLogin)) {
                skip(ImportSkip::Duplicate,
                     first->line == 0
                         ? QCoreApplication::translate("Store", "already in the book as %1.").arg(seenText(*first))
                         : QCoreApplication::translate("Store", "the same login as %1.").arg(seenText(*first)));
                continue;
            }
            if (const Seen* other = logins.find(keys, LoginIndex::SameUser); other && !keys.user.isEmpty())
                plan.remarks.append(RemarkedRow{
                    row.line, ImportRemark::AnotherPassword,
                    say(QCoreApplication::translate("Store", "another password for %1 than %2; both are kept.")
                            .arg(quoteOutsideText(keys.user), seenText(*other)))});
            logins.add(keys, Seen{row.line, 0, record[F::Website]});
        }

        if (!keepsExtras) {
            bool refused = false;
            if (!map->own) {
                // Notes go to Item 1, as a plain book keeps them.
                QString& item1 = record[F::Item1];
                const QString notes = joinedLineBreaks(record.extras.notes, joined);
                if (!notes.isEmpty())
                    item1 = item1.isEmpty() ? notes : item1 + IMPORT_LINE_BREAK + notes;
                record.extras.notes.clear();
            }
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
            const QStringList lost =
                plainBookLosses(record) + (record.extras.notes.isEmpty()
                                               ? QStringList()
                                               : QStringList{QCoreApplication::translate("Store", "the notes")});
            if (!lost.isEmpty())
                plan.remarks.append(RemarkedRow{
                    row.line, ImportRemark::PlainBookLoses,
                    say(QCoreApplication::translate("Store", "a plain book cannot keep %1; protecting the book "
                                                             "first keeps it.")
                            .arg(lost.join(QStringLiteral(", "))))});
            record.extras = RecordExtras();
            record.identity = RecordIdentity();
        } else {
            if (!reading.badCodeColumn.isEmpty())
                ++plan.codesKept;
            if (hasLineBreak(record.extras.notes))
                ++plan.notesWithLineBreaks;
            if (!map->own && (record.identity.created != 0) && record.identity.id.isEmpty()) {
                // The source's times: an identity made here, which the book keeps as it stores the record.
                const RecordIdentity times = record.identity;
                record.identity = newIdentity(times.created);
                record.identity.changed = times.changed;
            }
        }
        if (shortRow)
            ++plan.shortRows;
        if (joined)
            plan.joinedLines.append(row.line);
        plan.records.append(std::move(record));
        plan.recordLines.append(row.line);
    }
    // A mark of a record the book holds, or that this import adds, would take it away: the record is kept instead.
    bool marksSkipped = false;
    for (const auto& [mark, line] : fileMarks) {
        const auto held = heldIds.constFind(mark.id);
        if (held == heldIds.cend()) {
            plan.marks.push_back(mark);
            continue;
        }
        marksSkipped = true;
        const QString why =
            held.value() < 0
                ? QCoreApplication::translate("Store", "a deletion mark of the record of %1, which is added: the "
                                                       "record is kept, the mark is not.")
                      .arg(seenText(Seen{-held.value(), 0, QString()}))
                : QCoreApplication::translate("Store", "a deletion mark of %1, which the book holds: the record is "
                                                       "kept, the mark is not.")
                      .arg(seenText(Seen{0, held.value() + 1, book.at(held.value())[F::Website]}));
        plan.skipped.append(
            SkippedRow{line, ImportSkip::Mark, QCoreApplication::translate("Store", "Line %1: %2").arg(line).arg(why)});
    }
    if (marksSkipped)
        std::stable_sort(plan.skipped.begin(), plan.skipped.end(),
                         [](const SkippedRow& a, const SkippedRow& b) { return a.line < b.line; });
    for (std::size_t c = 0; c < map->columns.size(); ++c)
        if (map->columns[c].target == Target::Unused)
            plan.unusedColumns.append(UnusedColumn{quoteOutsideText(map->columns[c].name), filled[c]});
    return result;
}

} // namespace

ImportPlanResult planImport(const CsvTable& table, const QList<Record>& book, bool anyCharacter,
                            const DeletionMarks& bookMarks) {
    const std::optional<ColumnMap> map =
        !table.ok() || table.rows.isEmpty() ? std::nullopt : recognise(table.rows.first().fields);
    return planWith(table, map, book, anyCharacter, bookMarks);
}

ImportPlanResult planMappedImport(const CsvTable& table, const std::vector<ColumnMapping>& mapping,
                                  const QList<Record>& book, bool anyCharacter) {
    if (!table.ok() || table.rows.isEmpty())
        return planWith(table, std::nullopt, book, anyCharacter);
    return planWith(table, mappedColumns(table.rows.first().fields, mapping), book, anyCharacter);
}

bool mappingNamesALogin(const std::vector<ColumnMapping>& mapping) {
    return std::any_of(mapping.cbegin(), mapping.cend(), [](const ColumnMapping& m) {
        return m.choice == ColumnChoice::Field &&
               (m.field == int(F::Website) || m.field == int(F::WebLocation) || m.field == int(F::UserName));
    });
}

std::vector<ColumnMapping> guessedMapping(const QStringList& header) {
    std::vector<ColumnMapping> mapping(static_cast<std::size_t>(header.size()));
    const auto has = [](const QString& name, std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(),
                           [&](const char* w) { return name.contains(QLatin1String(w), Qt::CaseInsensitive); });
    };
    const auto taken = [&](ColumnChoice choice, int f) {
        return std::any_of(mapping.cbegin(), mapping.cend(),
                           [&](const ColumnMapping& m) { return m.choice == choice && m.field == f; });
    };
    for (std::size_t c = 0; c < mapping.size(); ++c) {
        const QString name = header.at(qsizetype(c)).trimmed();
        ColumnMapping guess;
        if (has(name, {"url", "web", "address", "link", "location"}))
            guess = {ColumnChoice::Field, int(F::WebLocation)};
        else if (has(name, {"user", "login", "email", "e-mail", "account"}))
            guess = {ColumnChoice::Field, int(F::UserName)};
        else if (has(name, {"pass", "pwd"}))
            guess = {ColumnChoice::Field, int(F::Password)};
        else if (has(name, {"name", "title", "site", "service"}))
            guess = {ColumnChoice::Field, int(F::Website)};
        else if (has(name, {"note", "comment", "extra", "memo"}))
            guess = {ColumnChoice::Notes, -1};
        else if (has(name, {"totp", "otp", "2fa", "one-time"}))
            guess = {ColumnChoice::OneTimeCode, -1};
        else if (has(name, {"tag", "folder", "group", "category"}))
            guess = {ColumnChoice::Tags, -1};
        // Each field from one column: a second column of the same kind is left for the person to choose.
        if (guess.choice != ColumnChoice::None && !taken(guess.choice, guess.field))
            mapping[c] = guess;
    }
    return mapping;
}

ImportPlanResult planImportFile(const QString& path, CsvEncoding encoding, const RecordFile& book, bool anyCharacter) {
    const CsvTable table = readCsvFile(path, encoding);
    ImportPlanResult result;
    if (!table.ok()) {
        result.error = table.error;
        return result;
    }
    DeletionMarks marks;
    const StoreResult<QList<Record>> records = readAllRecords(book, &marks);
    if (!records.ok()) {
        result.error = CsvError{CsvError::Kind::Unreadable, 0, records.error().message};
        return result;
    }
    return planImport(table, records.value(), anyCharacter, marks);
}
