#include "store/record_identity.h"

#include "store/file_layout.h"
#include "store/store_errors.h"

#include <QCoreApplication>

#include <sodium.h>

#include <algorithm>
#include <charconv>

namespace {

constexpr char kSeparator = '\t';
constexpr char kHex[] = "0123456789abcdef";

bool escaped(char c) {
    return c == '%' || c == '\t' || c == '\n' || c == '\r' || c == '\0' || c == ',';
}

void appendEscaped(const QString& text, QByteArray& out) {
    const QByteArray utf8 = text.toUtf8();
    for (char c : utf8) {
        if (!escaped(c)) {
            out.append(c);
            continue;
        }
        const auto u = static_cast<unsigned char>(c);
        out.append('%');
        out.append("0123456789ABCDEF"[u >> 4]);
        out.append("0123456789ABCDEF"[u & 15]);
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of an escaped value; false for an escape of anything but the six escaped bytes.
bool unescape(QByteArrayView value, QString& out) {
    if (!value.contains('%')) {
        out = QString::fromUtf8(value);
        return true;
    }
    QByteArray bytes;
    bytes.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            bytes.append(value[i]);
            continue;
        }
        if (i + 2 >= value.size())
            return false;
        const int high = hexValue(value[i + 1]);
        const int low = hexValue(value[i + 2]);
        if (high < 0 || low < 0)
            return false;
        const char c = static_cast<char>(high * 16 + low);
        if (!escaped(c))
            return false;
        bytes.append(c);
        i += 2;
    }
    out = QString::fromUtf8(bytes);
    return true;
}

bool readTime(QByteArrayView digits, qint64& out) {
    if (digits.isEmpty() || digits.size() > 18)
        return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return error == std::errc() && end == digits.data() + digits.size() && out >= 0;
}

bool readId(QByteArrayView hex, QByteArray& id) {
    if (hex.size() != 2 * RECORD_ID_BYTES)
        return false;
    id.resize(RECORD_ID_BYTES);
    for (int i = 0; i < RECORD_ID_BYTES; ++i) {
        const char a = hex[2 * i];
        const char b = hex[2 * i + 1];
        const auto digit = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        if (digit(a) < 0 || digit(b) < 0)
            return false;
        id[i] = static_cast<char>(digit(a) * 16 + digit(b));
    }
    return true;
}

void appendTime(qint64 t, QByteArray& out) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, t);
    Q_UNUSED(error);
    out.append(digits, end - digits);
}

// The items of a line in order: visit(name, value) for each; false when the line is no such line (no marker) or
// visit says it is malformed.
template <typename Visit> bool forEachItem(QByteArrayView line, Visit visit) {
    if (line.isEmpty())
        return false;
    qsizetype at = 1;
    while (at <= line.size()) {
        qsizetype end = line.indexOf(kSeparator, at);
        if (end < 0)
            end = line.size();
        const QByteArrayView item = line.sliced(at, end - at);
        const qsizetype equals = item.indexOf('=');
        if (equals <= 0 || !visit(item.first(equals), item.sliced(equals + 1)))
            return false;
        at = end + 1;
    }
    return true;
}

// The order of the items; an extra's rank says which may follow which.
enum Rank { IdRank, CreatedRank, ChangedRank, CodeRank, NotesRank, UrlRank, FieldRank, TagRank, Unknown };

Rank rankOf(QByteArrayView name) {
    static const std::pair<QByteArrayView, Rank> names[] = {
        {"id", IdRank},       {"created", CreatedRank}, {"changed", ChangedRank}, {"code", CodeRank},
        {"notes", NotesRank}, {"url", UrlRank},         {"field", FieldRank},     {"tag", TagRank},
    };
    for (const auto& [text, rank] : names)
        if (name == text)
            return rank;
    return Unknown;
}

// Reads the line into identity and extras (either may be null: then that part is checked, not kept).
bool readLine(QByteArrayView line, RecordIdentity* identity, RecordExtras* extras) {
    int last = -1;
    QByteArray id;
    qint64 created = 0;
    std::array<qint64, RECORD_PARTS> changed{};
    QString text;
    const bool ok = forEachItem(line, [&](QByteArrayView name, QByteArrayView value) {
        const Rank rank = rankOf(name);
        if (rank == Unknown || rank < last || (rank == last && rank <= NotesRank))
            return false;
        if (last < ChangedRank && rank != last + 1)
            return false;
        last = rank;
        switch (rank) {
        case IdRank:
            return readId(value, id);
        case CreatedRank:
            return readTime(value, created);
        case ChangedRank: {
            qsizetype at = 0;
            for (int part = 0; part < RECORD_PARTS; ++part) {
                qsizetype end = value.indexOf(',', at);
                if ((end < 0) != (part == RECORD_PARTS - 1))
                    return false;
                if (end < 0)
                    end = value.size();
                const QByteArrayView entry = value.sliced(at, end - at);
                if (entry.isEmpty())
                    changed[part] = created;
                else if (!readTime(entry, changed[part]))
                    return false;
                at = end + 1;
            }
            return true;
        }
        case FieldRank: {
            if (value.size() < 2 || (value[0] != 's' && value[0] != 'h') || value[1] != ',')
                return false;
            const QByteArrayView rest = value.sliced(2);
            const qsizetype comma = rest.indexOf(',');
            if (comma < 0)
                return false;
            OwnField field;
            field.hidden = value[0] == 'h';
            if (!unescape(rest.first(comma), field.name) || !unescape(rest.sliced(comma + 1), field.value))
                return false;
            if (extras)
                extras->ownFields.push_back(std::move(field));
            return true;
        }
        default:
            if (!unescape(value, text))
                return false;
            if (extras) {
                if (rank == CodeRank)
                    extras->oneTimeCode = text;
                else if (rank == NotesRank)
                    extras->notes = text;
                else if (rank == UrlRank)
                    extras->webLocations.append(text);
                else
                    extras->tags.append(text);
            }
            return true;
        }
    });
    if (!ok || last < ChangedRank)
        return false;
    if (identity) {
        identity->id = id;
        identity->created = created;
        identity->changed = changed;
    }
    return true;
}

StoreError damagedRecord(const QString& path, qsizetype record, const QString& what) {
    return storeError(StoreError::Kind::DamagedBook,
                      QCoreApplication::translate("Store", "The protected book \"%1\" is damaged: record %2 %3.")
                          .arg(path)
                          .arg(record)
                          .arg(what));
}

} // namespace

QByteArray idToHex(const QByteArray& id) {
    QByteArray hex;
    hex.reserve(2 * id.size());
    for (char c : id) {
        const auto u = static_cast<unsigned char>(c);
        hex.append(kHex[u >> 4]);
        hex.append(kHex[u & 15]);
    }
    return hex;
}

void appendIdentityLine(const Record& record, QByteArray& out) {
    Q_ASSERT(!record.identity.isEmpty());
    const RecordIdentity& identity = record.identity;
    out.append(FIELD_MARKER);
    out.append("id=");
    out.append(idToHex(identity.id));
    out.append("\tcreated=");
    appendTime(identity.created, out);
    out.append("\tchanged=");
    for (int part = 0; part < RECORD_PARTS; ++part) {
        if (part > 0)
            out.append(',');
        if (identity.changed[part] != identity.created)
            appendTime(identity.changed[part], out);
    }
    const RecordExtras& extras = record.extras;
    const auto item = [&](const char* name, const QString& value) {
        out.append(kSeparator);
        out.append(name);
        out.append('=');
        appendEscaped(value, out);
    };
    if (!extras.oneTimeCode.isEmpty())
        item("code", extras.oneTimeCode);
    if (!extras.notes.isEmpty())
        item("notes", extras.notes);
    for (const QString& url : extras.webLocations)
        item("url", url);
    for (const OwnField& field : extras.ownFields) {
        out.append(kSeparator);
        out.append(field.hidden ? "field=h," : "field=s,");
        appendEscaped(field.name, out);
        out.append(',');
        appendEscaped(field.value, out);
    }
    for (const QString& tag : extras.tags)
        item("tag", tag);
    out.append("\r\n", 2);
}

qsizetype identityLineRoom(const Record& record) {
    // A UTF-16 unit takes at most three bytes of UTF-8, each escaped at most three.
    const auto text = [](const QString& s) { return 9 * s.size() + 8; };
    const RecordExtras& extras = record.extras;
    qsizetype room = 64 + 2 * RECORD_ID_BYTES + 20 * (RECORD_PARTS + 1) + text(extras.oneTimeCode) + text(extras.notes);
    for (const QString& url : extras.webLocations)
        room += text(url);
    for (const OwnField& field : extras.ownFields)
        room += text(field.name) + text(field.value);
    for (const QString& tag : extras.tags)
        room += text(tag);
    return room;
}

bool readIdentityLine(QByteArrayView line, Record& record) {
    record.extras = {};
    return readLine(line, &record.identity, &record.extras);
}

bool readExtras(QByteArrayView line, RecordExtras& extras) {
    extras = {};
    return readLine(line, nullptr, &extras);
}

RecordIdentity newIdentity(qint64 now) {
    RecordIdentity identity;
    identity.id.resize(RECORD_ID_BYTES);
    ::randombytes_buf(identity.id.data(), RECORD_ID_BYTES);
    identity.created = now;
    identity.changed.fill(now);
    return identity;
}

RecordIdentity changedIdentity(const Record& stored, const Record& replacement, qint64 now) {
    RecordIdentity identity = stored.identity.isEmpty() ? newIdentity(now) : stored.identity;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        if (stored[k] != replacement[k])
            identity.changed[k] = now;
    const RecordExtras& a = stored.extras;
    const RecordExtras& b = replacement.extras;
    const auto mark = [&](RecordPart part, bool differs) {
        if (differs)
            identity.changed[static_cast<std::size_t>(part)] = now;
    };
    mark(RecordPart::OneTimeCode, a.oneTimeCode != b.oneTimeCode);
    mark(RecordPart::Notes, a.notes != b.notes);
    mark(RecordPart::WebLocations, a.webLocations != b.webLocations);
    mark(RecordPart::OwnFields, a.ownFields != b.ownFields);
    mark(RecordPart::Tags, a.tags != b.tags);
    return identity;
}

QByteArray recordId(QByteArrayView recordBytes) {
    const QByteArrayView line = storedLine(recordBytes, FIELDS_PER_RECORD);
    if (!line.startsWith(QByteArrayView("xid=")) || line.size() < 4 + 2 * RECORD_ID_BYTES)
        return {};
    QByteArray id;
    if (!readId(line.sliced(4, 2 * RECORD_ID_BYTES), id))
        return {};
    return id;
}

StoreStatus checkIdentityLines(QByteArrayView text, const FileLayout& layout, const QString& path,
                               std::vector<QByteArray>* ids) {
    std::vector<QByteArray> own;
    std::vector<QByteArray>& seen = ids ? *ids : own;
    seen.clear();
    seen.reserve(layout.records.size());
    for (std::size_t i = 0; i < layout.records.size(); ++i) {
        const StoredRecord& r = layout.records[i];
        const QByteArrayView block = text.sliced(r.begin, r.end - r.begin);
        RecordIdentity identity;
        if (!readLine(storedLine(block, FIELDS_PER_RECORD), &identity, nullptr))
            return damagedRecord(path, qsizetype(i) + 1,
                                 QCoreApplication::translate("Store", "has a malformed identity or extras line"));
        seen.push_back(std::move(identity.id));
    }
    std::vector<const QByteArray*> sorted;
    sorted.reserve(seen.size());
    for (const QByteArray& id : seen)
        sorted.push_back(&id);
    std::sort(sorted.begin(), sorted.end(), [](const QByteArray* a, const QByteArray* b) { return *a < *b; });
    const auto twice = std::adjacent_find(sorted.begin(), sorted.end(),
                                          [](const QByteArray* a, const QByteArray* b) { return *a == *b; });
    if (twice != sorted.end())
        return damagedRecord(path, (*twice - seen.data()) + 1,
                             QCoreApplication::translate("Store", "has the identity of another record"));
    return {};
}

QString deletionEntryValue(const DeletionMark& mark) {
    QByteArray value = idToHex(mark.id);
    value.append(' ');
    appendTime(mark.when, value);
    return QString::fromLatin1(value);
}

bool readDeletionEntry(const QString& value, DeletionMark& mark) {
    const QByteArray bytes = value.toLatin1();
    const qsizetype space = bytes.indexOf(' ');
    return space == 2 * RECORD_ID_BYTES && readId(QByteArrayView(bytes).first(space), mark.id) &&
           readTime(QByteArrayView(bytes).sliced(space + 1), mark.when);
}
