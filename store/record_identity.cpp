#include "store/record_identity.h"

#include "store/file_layout.h"
#include "store/store_errors.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <cstring>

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

// The byte the escape at value[at] ("%" and two upper-case hex digits) stands for, or -1 when it is no escape of one
// of the six escaped bytes.
int escapeAt(QByteArrayView value, qsizetype at) {
    if (at + 2 >= value.size())
        return -1;
    const int high = hexValue(value[at + 1]);
    const int low = hexValue(value[at + 2]);
    if (high < 0 || low < 0 || !escaped(static_cast<char>(high * 16 + low)))
        return -1;
    return high * 16 + low;
}

// Whether unescape would take the value, without decoding it: what checking a line needs.
bool wellEscaped(QByteArrayView value) {
    for (qsizetype at = value.indexOf('%'); at >= 0; at = value.indexOf('%', at + 3))
        if (escapeAt(value, at) < 0)
            return false;
    return true;
}

// The text of an escaped value; false for an escape of anything but the six escaped bytes.
bool unescape(QByteArrayView value, QString& out) {
    if (!value.contains('%')) {
        out = QString::fromUtf8(value);
        return true;
    }
    QByteArray bytes;
    bytes.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        // The bytes up to the next escape in one piece: notes of many lines hold an escape in every line.
        qsizetype escape = value.indexOf('%', i);
        if (escape < 0)
            escape = value.size();
        bytes.append(value.sliced(i, escape - i));
        i = escape;
        if (i == value.size())
            break;
        const int c = escapeAt(value, i);
        if (c < 0)
            return false;
        bytes.append(static_cast<char>(c));
        i += 3;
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

bool readId(QByteArrayView hex, unsigned char* id) {
    if (hex.size() != 2 * RECORD_ID_BYTES)
        return false;
    // Lower-case hexadecimal digits only: each byte's value, or 16 for any other.
    static const std::array<unsigned char, 256> digits = [] {
        std::array<unsigned char, 256> table{};
        table.fill(16);
        for (int c = 0; c < 10; ++c)
            table[std::size_t('0' + c)] = static_cast<unsigned char>(c);
        for (int c = 0; c < 6; ++c)
            table[std::size_t('a' + c)] = static_cast<unsigned char>(10 + c);
        return table;
    }();
    unsigned bad = 0;
    for (int i = 0; i < RECORD_ID_BYTES; ++i) {
        const unsigned high = digits[static_cast<unsigned char>(hex[2 * i])];
        const unsigned low = digits[static_cast<unsigned char>(hex[2 * i + 1])];
        bad |= (high | low) & 16;
        id[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return bad == 0;
}

bool readId(QByteArrayView hex, QByteArray& id) {
    RecordIdBytes bytes{};
    if (!readId(hex, bytes.data()))
        return false;
    id = QByteArray(reinterpret_cast<const char*>(bytes.data()), RECORD_ID_BYTES);
    return true;
}

void appendTime(qint64 t, QByteArray& out) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, t);
    Q_UNUSED(error);
    out.append(digits, end - digits);
}

// The order of the extras' items: a kind may not come after a later one, and a code, notes or the check's flag only
// once.
enum Rank { CodeRank, NotesRank, UrlRank, FieldRank, TagRank, CheckRank, Unknown };

// The one value of the check's flag: the record is left out of "Check Book...".
constexpr char kIgnoredInCheck[] = "ignore";

Rank rankOf(QByteArrayView name) {
    switch (name.size()) {
    case 3:
        return name == QByteArrayView("url") ? UrlRank : name == QByteArrayView("tag") ? TagRank : Unknown;
    case 4:
        return name == QByteArrayView("code") ? CodeRank : Unknown;
    case 5:
        return name == QByteArrayView("notes")   ? NotesRank
               : name == QByteArrayView("field") ? FieldRank
               : name == QByteArrayView("check") ? CheckRank
                                                 : Unknown;
    default:
        return Unknown;
    }
}

// Takes text at p when it stands there.
bool consume(const char*& p, const char* end, QByteArrayView text) {
    if (end - p < text.size() || std::memcmp(p, text.data(), static_cast<std::size_t>(text.size())) != 0)
        return false;
    p += text.size();
    return true;
}

// Where the item or entry from p ends: at the next separator, or the line's end.
const char* itemEnd(const char* p, const char* end, char separator) {
    const void* at = std::memchr(p, separator, static_cast<std::size_t>(end - p));
    return at ? static_cast<const char*>(at) : end;
}

// Reads the line into identity and extras (either may be null: then that part is checked, not kept; id, when given,
// gets the identity's bytes). One scan from the start: the book is checked line by line on every read.
bool readLine(QByteArrayView line, RecordIdentity* identity, RecordExtras* extras, RecordIdBytes* id = nullptr) {
    const char* p = line.data();
    const char* const end = p + line.size();
    if (p == end)
        return false;
    ++p; // the marker
    RecordIdBytes idBytes{};
    if (!consume(p, end, "id=") || end - p < 2 * RECORD_ID_BYTES ||
        !readId(QByteArrayView(p, 2 * RECORD_ID_BYTES), idBytes.data()))
        return false;
    p += 2 * RECORD_ID_BYTES;
    qint64 created = 0;
    if (!consume(p, end, "\tcreated="))
        return false;
    const char* next = itemEnd(p, end, kSeparator);
    if (!readTime(QByteArrayView(p, next), created))
        return false;
    p = next;
    if (!consume(p, end, "\tchanged="))
        return false;
    next = itemEnd(p, end, kSeparator);
    std::array<qint64, RECORD_PARTS> changed{};
    for (int part = 0; part < RECORD_PARTS; ++part) {
        // Entries are short, mostly empty: a plain scan finds their ends sooner than a call would.
        const char* entryEnd = p;
        while (entryEnd != next && *entryEnd != ',')
            ++entryEnd;
        if ((entryEnd == next) != (part == RECORD_PARTS - 1))
            return false;
        if (entryEnd == p)
            changed[std::size_t(part)] = created;
        else if (!readTime(QByteArrayView(p, entryEnd), changed[std::size_t(part)]))
            return false;
        p = entryEnd == next ? next : entryEnd + 1;
    }
    int last = -1;
    QString text;
    while (p < end) {
        if (*p++ != kSeparator)
            return false;
        next = itemEnd(p, end, kSeparator);
        const char* equals = itemEnd(p, next, '=');
        if (equals == next)
            return false;
        const Rank rank = rankOf(QByteArrayView(p, equals));
        if (rank == Unknown || rank < last || (rank == last && (rank <= NotesRank || rank == CheckRank)))
            return false;
        last = rank;
        const QByteArrayView value(equals + 1, next);
        p = next;
        if (rank == FieldRank) {
            if (value.size() < 2 || (value[0] != 's' && value[0] != 'h') || value[1] != ',')
                return false;
            const QByteArrayView rest = value.sliced(2);
            const qsizetype comma = rest.indexOf(',');
            if (comma < 0)
                return false;
            if (!extras) {
                if (!wellEscaped(rest))
                    return false;
                continue;
            }
            OwnField field;
            field.hidden = value[0] == 'h';
            if (!unescape(rest.first(comma), field.name) || !unescape(rest.sliced(comma + 1), field.value))
                return false;
            extras->ownFields.push_back(std::move(field));
            continue;
        }
        if (rank == CheckRank) {
            if (value != QByteArrayView(kIgnoredInCheck))
                return false;
            if (extras)
                extras->ignoredInCheck = true;
            continue;
        }
        if (!extras) {
            if (!wellEscaped(value))
                return false;
            continue;
        }
        if (!unescape(value, text))
            return false;
        if (rank == CodeRank)
            extras->oneTimeCode = text;
        else if (rank == NotesRank)
            extras->notes = text;
        else if (rank == UrlRank)
            extras->webLocations.append(text);
        else
            extras->tags.append(text);
    }
    if (id)
        *id = idBytes;
    if (identity) {
        identity->id = QByteArray(reinterpret_cast<const char*>(idBytes.data()), RECORD_ID_BYTES);
        identity->created = created;
        identity->changed = changed;
    }
    return true;
}

// The last line of a record's bytes (its twelfth), without its line end, found from the end.
QByteArrayView lastStoredLine(QByteArrayView block) {
    qsizetype end = block.size();
    if (end > 0 && block[end - 1] == '\n')
        --end;
    if (end > 0 && block[end - 1] == '\r')
        --end;
    const void* lf = end > 0 ? memrchr(block.data(), '\n', static_cast<std::size_t>(end)) : nullptr;
    const qsizetype start = lf ? static_cast<const char*>(lf) - block.data() + 1 : 0;
    return block.sliced(start, end - start);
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
    if (extras.ignoredInCheck) {
        out.append(kSeparator);
        out.append("check=");
        out.append(kIgnoredInCheck);
    }
    out.append("\r\n", 2);
}

qsizetype identityLineRoom(const Record& record) {
    // A UTF-16 unit takes at most three bytes of UTF-8, each escaped at most three.
    const auto text = [](const QString& s) { return 9 * s.size() + 8; };
    const RecordExtras& extras = record.extras;
    qsizetype room = 80 + 2 * RECORD_ID_BYTES + 20 * (RECORD_PARTS + 1) + text(extras.oneTimeCode) + text(extras.notes);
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
                               std::vector<RecordIdBytes>* ids) {
    std::vector<RecordIdBytes> own;
    std::vector<RecordIdBytes>& seen = ids ? *ids : own;
    seen.reserve(seen.size() + layout.records.size());
    for (std::size_t i = 0; i < layout.records.size(); ++i) {
        const StoredRecord& r = layout.records[i];
        const QByteArrayView block = text.sliced(r.begin, r.end - r.begin);
        RecordIdBytes id{};
        if (!readLine(lastStoredLine(block), nullptr, nullptr, &id))
            return damagedRecord(path, qsizetype(i) + 1,
                                 QCoreApplication::translate("Store", "has a malformed identity or extras line"));
        seen.push_back(id);
    }
    if (!ids && idTwice(own))
        return storeError(StoreError::Kind::DamagedBook,
                          QCoreApplication::translate(
                              "Store", "The protected book \"%1\" is damaged: two of its records have the same "
                                       "identity.")
                              .arg(path));
    return {};
}

bool idTwice(std::vector<RecordIdBytes>& ids) {
    // Any order finds two the same next to each other: the bytes' two halves as numbers are compared at once.
    const auto halves = [](const RecordIdBytes& id) {
        std::pair<quint64, quint64> h;
        std::memcpy(&h.first, id.data(), 8);
        std::memcpy(&h.second, id.data() + 8, 8);
        return h;
    };
    std::sort(ids.begin(), ids.end(),
              [&](const RecordIdBytes& a, const RecordIdBytes& b) { return halves(a) < halves(b); });
    return std::adjacent_find(ids.begin(), ids.end()) != ids.end();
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

RestoredRecords restoredRecords(std::vector<Record> earlier, const std::vector<Record>& current,
                                const DeletionMarks& currentMarks, qint64 now) {
    std::vector<bool> used(current.size(), false);
    QHash<QByteArray, std::size_t> byId;
    QMultiHash<std::size_t, std::size_t> byFields;
    const auto fieldsHash = [](const Record& r) { return std::size_t(qHashRange(r.fields.begin(), r.fields.end())); };
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i].identity.isEmpty())
            continue;
        byId.insert(current[i].identity.id, i);
        byFields.insert(fieldsHash(current[i]), i);
    }
    const auto take = [&](std::size_t i) {
        used[i] = true;
        return &current[i];
    };
    QSet<QByteArray> restoredIds;
    for (Record& record : earlier) {
        const Record* same = nullptr;
        if (!record.identity.isEmpty()) {
            if (const auto at = byId.constFind(record.identity.id); at != byId.cend() && !used[*at])
                same = take(*at);
        } else {
            for (auto at = byFields.constFind(fieldsHash(record));
                 at != byFields.cend() && at.key() == fieldsHash(record); ++at)
                if (!used[*at] && current[*at].fields == record.fields) {
                    same = take(*at);
                    break;
                }
        }
        if (same)
            record.identity = changedIdentity(*same, record, now);
        else if (!record.identity.isEmpty())
            record.identity.changed.fill(now);
        else
            record.identity = newIdentity(now);
        restoredIds.insert(record.identity.id);
    }
    RestoredRecords restored;
    for (const DeletionMark& mark : currentMarks)
        if (!restoredIds.contains(mark.id))
            restored.marks.push_back(mark);
    for (std::size_t i = 0; i < current.size(); ++i)
        if (!used[i] && !current[i].identity.isEmpty())
            restored.marks.push_back(DeletionMark{current[i].identity.id, now});
    restored.records = std::move(earlier);
    return restored;
}

bool readDeletionMarks(QByteArrayView section, DeletionMarks& marks) {
    bool wellFormed = true;
    for (const BookEntry& entry : decodeBookEntries(section)) {
        if (entry.name != DELETION_ENTRY)
            continue;
        DeletionMark mark;
        if (readDeletionEntry(entry.value, mark))
            marks.push_back(std::move(mark));
        else
            wellFormed = false;
    }
    return wellFormed;
}

void appendDeletionEntries(const DeletionMarks& marks, BookEntries& entries) {
    for (const DeletionMark& mark : marks)
        entries.push_back(BookEntry{DELETION_ENTRY, deletionEntryValue(mark)});
}
