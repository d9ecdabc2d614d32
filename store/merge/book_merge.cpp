#include "store/merge/book_merge.h"

#include "store/book_key.h"
#include "store/change_note.h"
#include "store/data_file_rewrite.h"
#include "store/earlier_book_keeping.h"
#include "store/file_layout.h"
#include "store/file_reader.h"
#include "store/keeper_id.h"
#include "store/opened_book.h"
#include "store/protected_book.h"
#include "store/store_errors.h"
#include "store/store_files.h"
#include "store/text_codec.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <limits>
#include <sys/stat.h>

namespace {
// --- The parts of a record, one at a time.

bool isScalarPart(int part) {
    return part < FIELDS_PER_RECORD || part == int(RecordPart::OneTimeCode) || part == int(RecordPart::Notes);
}

QString& scalar(Record& r, int part) {
    if (part < FIELDS_PER_RECORD)
        return r[part];
    return part == int(RecordPart::OneTimeCode) ? r.extras.oneTimeCode : r.extras.notes;
}
const QString& scalar(const Record& r, int part) {
    return scalar(const_cast<Record&>(r), part);
}

QStringList& setPart(Record& r, int part) {
    return part == int(RecordPart::WebLocations) ? r.extras.webLocations : r.extras.tags;
}
const QStringList& setPart(const Record& r, int part) {
    return setPart(const_cast<Record&>(r), part);
}

qint64& timeOf(Record& r, int part) {
    return r.identity.changed[std::size_t(part)];
}
qint64 timeOf(const Record& r, int part) {
    return r.identity.changed[std::size_t(part)];
}

// What the conflict's other value is named after.
QString partLabel(int part) {
    if (part < FIELDS_PER_RECORD)
        return fieldLabel(part);
    if (part == int(RecordPart::OneTimeCode))
        return QCoreApplication::translate("Store", "One-Time Code");
    return QCoreApplication::translate("Store", "Notes");
}

// A field whose value is not shown: its other value is hidden too.
bool hiddenPart(int part) {
    return part == int(RecordField::Password) || part == int(RecordPart::OneTimeCode);
}

// Keeps the other value of a conflict as an own field of merged; false when it is kept there already (the same copy
// merged before).
bool keepOtherValue(Record& merged, const QString& label, const QString& value, qint64 when, bool hidden) {
    const QString name = otherValueName(label, when);
    for (const OwnField& f : merged.extras.ownFields)
        if (f.name == name && f.value == value)
            return false;
    merged.extras.ownFields.push_back(OwnField{name, value, hidden});
    return true;
}

// A three-way merge of a set: what either side removed from the base goes, what either added comes; without a base,
// the union. The book's order first, then the copy's new ones.
QStringList mergeSet(const QStringList& b, const QStringList& c, const QStringList* base) {
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](const QString& s) {
        if (!seen.contains(s)) {
            seen.insert(s);
            out.push_back(s);
        }
    };
    for (const QString& s : b)
        if (!base || c.contains(s) || !base->contains(s))
            add(s);
    for (const QString& s : c)
        if (!b.contains(s) && (!base || !base->contains(s)))
            add(s);
    return out;
}

// Own fields keyed by name and the how-manieth of that name, so that two of one name stay two.
using OwnKey = std::pair<QString, int>;
std::vector<std::pair<OwnKey, const OwnField*>> keyed(const std::vector<OwnField>& fields) {
    std::vector<std::pair<OwnKey, const OwnField*>> out;
    QHash<QString, int> count;
    for (const OwnField& f : fields)
        out.push_back({{f.name, count[f.name]++}, &f});
    return out;
}
const OwnField* findOwn(const std::vector<std::pair<OwnKey, const OwnField*>>& fields, const OwnKey& key) {
    for (const auto& [k, f] : fields)
        if (k == key)
            return f;
    return nullptr;
}

// The own fields of b and c merged by name, three-way against base's where given; conflicts (one name, two values,
// both changed) keep the newer in place and the other as "Other value of <name> (<date>)". The names of the
// conflicting fields go into conflicts.
std::vector<OwnField> mergeOwnFields(const Record& b, const Record& c, const Record* base, QStringList& conflicts) {
    const auto kb = keyed(b.extras.ownFields);
    const auto kc = keyed(c.extras.ownFields);
    const auto kbase = base ? keyed(base->extras.ownFields) : decltype(kb){};
    const qint64 tb = timeOf(b, int(RecordPart::OwnFields));
    const qint64 tc = timeOf(c, int(RecordPart::OwnFields));
    std::vector<OwnField> out;
    std::vector<OwnField> others;
    for (const auto& [key, fb] : kb) {
        const OwnField* fc = findOwn(kc, key);
        const OwnField* fbase = base ? findOwn(kbase, key) : nullptr;
        if (!fc) {
            // The copy removed it, unless the book changed it since (then nothing is lost by keeping it).
            if (!(fbase && *fbase == *fb))
                out.push_back(*fb);
            continue;
        }
        if (*fc == *fb) {
            out.push_back(*fb);
            continue;
        }
        const bool bChanged = !base || !fbase || !(*fbase == *fb);
        const bool cChanged = !base || !fbase || !(*fbase == *fc);
        if (!bChanged) {
            out.push_back(*fc);
        } else if (!cChanged) {
            out.push_back(*fb);
        } else {
            const bool copyNewer = tc > tb;
            const OwnField& kept = copyNewer ? *fc : *fb;
            const OwnField& other = copyNewer ? *fb : *fc;
            out.push_back(kept);
            OwnField o{otherValueName(other.name, copyNewer ? tb : tc), other.value, other.hidden};
            // Kept there already: the same copy merged before, no conflict any more.
            const OwnField* known = findOwn(kb, {o.name, 0});
            if (!known || !(*known == o)) {
                others.push_back(o);
                conflicts.push_back(key.first);
            }
        }
    }
    for (const auto& [key, fc] : kc) {
        if (findOwn(kb, key))
            continue;
        const OwnField* fbase = base ? findOwn(kbase, key) : nullptr;
        // The book removed it, unless the copy changed it since.
        if (fbase && *fbase == *fc)
            continue;
        out.push_back(*fc);
    }
    for (OwnField& o : others)
        if (std::none_of(out.begin(), out.end(), [&](const OwnField& f) { return f == o; }))
            out.push_back(std::move(o));
    return out;
}

// One record both sides hold, merged part by part. changed gets the parts where the result differs from b, conflicts
// those changed on both sides to different values.
Record mergeRecord(const Record& b, const Record& c, const Record* base, std::vector<int>& changed, bool& conflict) {
    Record merged = b;
    merged.identity.created = std::min(b.identity.created, c.identity.created);
    // Left out of the check on either side stays left out: a choice about the check, with no time of its own.
    merged.extras.ignoredInCheck = b.extras.ignoredInCheck || c.extras.ignoredInCheck;
    conflict = false;
    std::vector<std::pair<int, qint64>> otherValuesAt; // (part, time) of each other value kept
    for (int part = 0; part < RECORD_PARTS; ++part) {
        if (part == int(RecordPart::OwnFields))
            continue; // after the others, which may add to them
        const qint64 tb = timeOf(b, part);
        const qint64 tc = timeOf(c, part);
        if (!isScalarPart(part)) {
            const QStringList* baseSet = base ? &setPart(*base, part) : nullptr;
            const QStringList m = mergeSet(setPart(b, part), setPart(c, part), baseSet);
            setPart(merged, part) = m;
            timeOf(merged, part) = m == setPart(b, part)   ? (m == setPart(c, part) ? std::max(tb, tc) : tb)
                                   : m == setPart(c, part) ? tc
                                                           : std::max(tb, tc);
            continue;
        }
        const QString& vb = scalar(b, part);
        const QString& vc = scalar(c, part);
        if (vb == vc) {
            timeOf(merged, part) = std::max(tb, tc);
            continue;
        }
        const QString* vbase = base ? &scalar(*base, part) : nullptr;
        const bool bChanged = !vbase || *vbase != vb;
        const bool cChanged = !vbase || *vbase != vc;
        if (!bChanged) {
            scalar(merged, part) = vc;
            timeOf(merged, part) = tc;
        } else if (cChanged) {
            const bool copyNewer = tc > tb;
            if (copyNewer) {
                scalar(merged, part) = vc;
                timeOf(merged, part) = tc;
            }
            if (keepOtherValue(merged, partLabel(part), copyNewer ? vb : vc, copyNewer ? tb : tc, hiddenPart(part))) {
                conflict = true;
                otherValuesAt.push_back({part, std::max(tb, tc)});
            }
        }
    }
    // The own fields: the other values kept above are the book's own now, merged with the copy's by name.
    QStringList ownConflicts;
    Record withOthers = b;
    withOthers.extras.ownFields = merged.extras.ownFields;
    const std::vector<OwnField> own = mergeOwnFields(withOthers, c, base, ownConflicts);
    const qint64 tb = timeOf(b, int(RecordPart::OwnFields));
    const qint64 tc = timeOf(c, int(RecordPart::OwnFields));
    qint64 ownTime = own == b.extras.ownFields ? tb : own == c.extras.ownFields ? tc : std::max(tb, tc);
    for (const auto& [part, when] : otherValuesAt)
        ownTime = std::max(ownTime, when);
    merged.extras.ownFields = own;
    timeOf(merged, int(RecordPart::OwnFields)) = ownTime;
    if (!ownConflicts.isEmpty())
        conflict = true;
    for (int part = 0; part < RECORD_PARTS; ++part) {
        const bool differs = isScalarPart(part)                   ? scalar(merged, part) != scalar(b, part)
                             : part == int(RecordPart::OwnFields) ? merged.extras.ownFields != b.extras.ownFields
                                                                  : setPart(merged, part) != setPart(b, part);
        if (differs)
            changed.push_back(part);
    }
    return merged;
}

// A record's content as a key: its fields and extras, not who it is.
QString contentKey(const Record& r) {
    QString key;
    for (const QString& f : r.fields)
        key += f + QChar(0);
    key += QChar(1) + r.extras.oneTimeCode + QChar(0) + r.extras.notes + QChar(0) +
           r.extras.webLocations.join(QChar(0)) + QChar(1) + r.extras.tags.join(QChar(0)) + QChar(1);
    for (const OwnField& f : r.extras.ownFields)
        key += f.name + QChar(0) + f.value + QChar(f.hidden ? 'h' : 's');
    return key;
}

void addItem(MergeReport& report, MergeItem::Kind kind, const Record& r, std::vector<int> parts = {},
             bool droppedEdit = false) {
    report.items.push_back(MergeItem{kind, r[RecordField::Website], std::move(parts), droppedEdit});
}

// By identity and field times. keepAll: a union, in which no deletion mark removes a record (the copy is older than
// the marks the book keeps).
MergedBook mergeByIdentity(const MergeSide& book, const MergeSide& copy, const std::vector<Record>* base,
                           bool keepAll) {
    MergedBook out;
    out.report.unionMerge = keepAll;
    out.report.olderThanMarks = keepAll;
    QHash<QByteArray, std::size_t> copyById;
    for (std::size_t i = 0; i < copy.records.size(); ++i)
        copyById.insert(copy.records[i].identity.id, i);
    QHash<QByteArray, std::size_t> bookById;
    for (std::size_t i = 0; i < book.records.size(); ++i)
        bookById.insert(book.records[i].identity.id, i);
    QHash<QByteArray, const Record*> baseById;
    if (base)
        for (const Record& r : *base)
            if (!r.identity.isEmpty())
                baseById.insert(r.identity.id, &r);
    QHash<QByteArray, qint64> bookMarks, copyMarks, marks;
    const auto note = [](QHash<QByteArray, qint64>& into, const DeletionMark& m) {
        auto at = into.find(m.id);
        if (at == into.end())
            into.insert(m.id, m.when);
        else
            *at = std::max(*at, m.when);
    };
    for (const DeletionMark& m : book.marks)
        note(bookMarks, m), note(marks, m);
    for (const DeletionMark& m : copy.marks)
        note(copyMarks, m), note(marks, m);

    for (const Record& b : book.records) {
        const QByteArray& id = b.identity.id;
        const Record* baseRecord = baseById.value(id, nullptr);
        if (const auto at = copyById.constFind(id); at != copyById.cend()) {
            std::vector<int> changed;
            bool conflict = false;
            Record merged = mergeRecord(b, copy.records[*at], baseRecord, changed, conflict);
            if (conflict)
                addItem(out.report, MergeItem::Kind::Conflict, merged, changed);
            else if (!changed.empty())
                addItem(out.report, MergeItem::Kind::Changed, merged, changed);
            out.records.push_back(std::move(merged));
            continue;
        }
        const auto mark = copyMarks.constFind(id);
        if (!keepAll && mark != copyMarks.cend() && *mark > b.identity.lastChanged()) {
            // The copy's deletion is newer than the book's last change of the record: it goes. The book's own edit,
            // where it made one since the copies parted, goes with it, and the preview says so.
            const bool dropped =
                baseRecord ? !baseRecord->sameContent(b) : b.identity.lastChanged() > b.identity.created;
            addItem(out.report, MergeItem::Kind::Deleted, b, {}, dropped);
            continue;
        }
        out.records.push_back(b);
    }
    for (const Record& c : copy.records) {
        const QByteArray& id = c.identity.id;
        if (bookById.contains(id))
            continue;
        const auto mark = bookMarks.constFind(id);
        if (!keepAll && mark != bookMarks.cend() && *mark > c.identity.lastChanged())
            continue; // the book deleted it after the copy's last change of it
        addItem(out.report, mark != bookMarks.cend() ? MergeItem::Kind::Revived : MergeItem::Kind::Added, c);
        out.records.push_back(c);
    }
    QSet<QByteArray> live;
    for (const Record& r : out.records)
        live.insert(r.identity.id);
    for (auto it = marks.cbegin(); it != marks.cend(); ++it)
        if (!live.contains(it.key()))
            out.marks.push_back(DeletionMark{it.key(), it.value()});
    std::sort(out.marks.begin(), out.marks.end(), [](const DeletionMark& a, const DeletionMark& b) {
        return a.when != b.when ? a.when < b.when : a.id < b.id;
    });
    return out;
}

// By content: how many of each record the merged book holds, three-way against the base's count where one is given
// (a side that kept the base's count takes the other's; both changed it: the larger, so nothing is lost), else the
// larger of the two (a union).
MergedBook mergeByContent(const MergeSide& book, const MergeSide& copy, const std::vector<Record>* base, qint64 now) {
    MergedBook out;
    out.report.unionMerge = base == nullptr;
    QHash<QString, qint64> nb, nc, nbase;
    for (const Record& r : book.records)
        ++nb[contentKey(r)];
    for (const Record& r : copy.records)
        ++nc[contentKey(r)];
    if (base)
        for (const Record& r : *base)
            ++nbase[contentKey(r)];
    const auto target = [&](const QString& key) {
        const qint64 b = nb.value(key), c = nc.value(key);
        if (!base)
            return std::max(b, c);
        const qint64 o = nbase.value(key);
        return b == o ? c : c == o ? b : std::max(b, c);
    };
    out.marks = book.marks;
    QHash<QString, qint64> kept;
    for (const Record& r : book.records) {
        const QString key = contentKey(r);
        if (kept[key] < target(key)) {
            ++kept[key];
            out.records.push_back(r);
            continue;
        }
        addItem(out.report, MergeItem::Kind::Deleted, r);
        if (book.hasIdentities && !r.identity.isEmpty())
            out.marks.push_back(DeletionMark{r.identity.id, now});
    }
    for (const Record& r : copy.records) {
        const QString key = contentKey(r);
        if (kept[key] >= target(key))
            continue;
        ++kept[key];
        Record added = r;
        if (book.hasIdentities)
            added.identity = newIdentity(now);
        else
            added.identity = {};
        addItem(out.report, MergeItem::Kind::Added, added);
        out.records.push_back(std::move(added));
    }
    return out;
}
} // namespace

QString recordPartName(int part) {
    switch (part) {
    case int(RecordPart::WebLocations):
        return QCoreApplication::translate("Store", "Web Locations");
    case int(RecordPart::OwnFields):
        return QCoreApplication::translate("Store", "Own Fields");
    case int(RecordPart::Tags):
        return QCoreApplication::translate("Store", "Tags");
    default:
        return partLabel(part);
    }
}

qint64 MergeReport::count(MergeItem::Kind kind) const {
    return std::count_if(items.begin(), items.end(), [&](const MergeItem& i) { return i.kind == kind; });
}

QString otherValueName(const QString& field, qint64 changedMs) {
    return QCoreApplication::translate("Store", "Other value of %1 (%2)")
        .arg(field, QDateTime::fromMSecsSinceEpoch(changedMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

bool olderThanMarksKept(const MergeSide& book, const MergeSide& copy, qint64 now) {
    // A book drops the marks older than a year that no earlier book it keeps is older than, oldest first: the marks
    // it keeps are all those since some moment. A copy last changed before that moment may lack records deleted here
    // since, whose marks are gone.
    qint64 copyChanged = std::numeric_limits<qint64>::min();
    for (const Record& r : copy.records)
        copyChanged = std::max(copyChanged, r.identity.lastChanged());
    for (const DeletionMark& m : copy.marks)
        copyChanged = std::max(copyChanged, m.when);
    if (copyChanged >= now - DELETION_MARKS_KEPT_MS)
        return false;
    return std::all_of(book.marks.begin(), book.marks.end(),
                       [&](const DeletionMark& m) { return copyChanged < m.when; });
}

MergedBook mergeBooks(const MergeSide& book, const MergeSide& copy, const std::optional<std::vector<Record>>& base,
                      qint64 now) {
    const std::vector<Record>* b = base ? &*base : nullptr;
    if (book.hasIdentities && copy.hasIdentities)
        return mergeByIdentity(book, copy, b, olderThanMarksKept(book, copy, now));
    return mergeByContent(book, copy, b, now);
}

namespace {
// --- Reading the book and its copy, and writing the merge.

QString shown(const QByteArray& path) {
    return QFile::decodeName(path);
}

// One book read and decoded: its records (wiped when it goes), what it knows of deletions, and its kind.
struct DecodedBook {
    MergeSide side;
    bool isProtected = false;
    const BookKey* key = nullptr; // the key that opened it
    DecodedBook() = default;
    DecodedBook(const DecodedBook&) = delete;
    DecodedBook& operator=(const DecodedBook&) = delete;
    ~DecodedBook() {
        for (Record& r : side.records)
            wipeRecord(r);
    }
};

// A plain or protected book's bytes decoded, a protected one opened with the first of keys that fits.
StoreStatus decodeBook(QByteArrayView bytes, const std::vector<const BookKey*>& keys, const QString& path,
                       DecodedBook& book) {
    if (isProtectedBook(bytes)) {
        book.isProtected = true;
        OpenedEarlierBook opened;
        QByteArrayView section;
        const StoreResult<QByteArrayView> text = openWithFittingKey(opened, bytes, keys, path, book.key, &section);
        if (!text.ok())
            return text.error();
        FileLayout layout;
        parseLayout(text.value(), layout, ParsePurpose::ForReading, lineFinder(), nullptr, opened.lines());
        if (!layout.wellFormed())
            return storeError(StoreError::Kind::DamagedBook,
                              QCoreApplication::translate("Store", "The book \"%1\" is damaged.").arg(path));
        if (opened.hasIdentities()) {
            if (StoreStatus lines = checkIdentityLines(text.value(), layout, path); !lines.ok())
                return lines.error();
        }
        book.side.records = decodeAllRecords(text.value(), opened.lines());
        book.side.marks = deletionMarksOf(section);
        book.side.hasIdentities = opened.hasIdentities();
        return {};
    }
    FileLayout layout;
    parseLayout(bytes, layout, ParsePurpose::ForReading);
    if (!layout.wellFormed())
        return storeError(
            StoreError::Kind::DamagedFile,
            QCoreApplication::translate("Store", "The book \"%1\" cannot be read as a book of eleven lines per record.")
                .arg(path));
    book.side.records = decodeAllRecords(bytes, FIELDS_PER_RECORD, BookEncoding::Windows1252);
    return {};
}

// The copy's bytes: a regular file, not a link, within the size cap.
StoreResult<QByteArrayView> readCopy(const ConflictCopy& copy, QByteArray& buffer) {
    struct stat st {};
    if (::lstat(copy.path.constData(), &st) != 0)
        return storeError(StoreError::Kind::MissingFile,
                          QCoreApplication::translate("Store", "The copy \"%1\" is gone.").arg(shown(copy.path)));
    if (!S_ISREG(st.st_mode))
        return storeError(
            StoreError::Kind::WrongBookKind,
            QCoreApplication::translate("Store", "The copy \"%1\" is not a regular file: it is not merged.")
                .arg(shown(copy.path)));
    return readEarlierBook(copy.path, buffer);
}

// The two share something: a record (by identity or content) or a deletion of one.
bool shareSomething(const MergeSide& book, const MergeSide& copy) {
    if (book.records.empty() || copy.records.empty())
        return true;
    QSet<QByteArray> ids;
    QSet<QString> contents;
    for (const Record& r : book.records) {
        if (!r.identity.isEmpty())
            ids.insert(r.identity.id);
        contents.insert(contentKey(r));
    }
    for (const DeletionMark& m : book.marks)
        ids.insert(m.id);
    for (const Record& r : copy.records)
        if ((!r.identity.isEmpty() && ids.contains(r.identity.id)) || contents.contains(contentKey(r)))
            return true;
    for (const DeletionMark& m : copy.marks)
        if (ids.contains(m.id))
            return true;
    return false;
}

// The earlier book E is where side came from: each of E's records side holds has no part older there than in E, and
// each side no longer holds it marks deleted.
bool descendsFrom(const MergeSide& side, const std::vector<Record>& earlier) {
    QHash<QByteArray, const Record*> byId;
    for (const Record& r : side.records)
        byId.insert(r.identity.id, &r);
    QSet<QByteArray> marked;
    for (const DeletionMark& m : side.marks)
        marked.insert(m.id);
    for (const Record& e : earlier) {
        const Record* r = byId.value(e.identity.id, nullptr);
        if (!r) {
            if (!marked.contains(e.identity.id))
                return false;
            continue;
        }
        for (int part = 0; part < RECORD_PARTS; ++part)
            if (timeOf(*r, part) < timeOf(e, part))
                return false;
    }
    return true;
}

// Without identities, a likely base: every record it holds is in one of the two still, and neither holds a record
// it lacks that an older earlier book held (what came back so was not added since it, but is older than it).
bool likelyContentBase(const MergeSide& book, const MergeSide& copy, const std::vector<Record>& earlier,
                       const QSet<QString>& older) {
    QSet<QString> both, inEarlier;
    for (const MergeSide* s : {&book, &copy})
        for (const Record& r : s->records)
            both.insert(contentKey(r));
    for (const Record& r : earlier) {
        if (!both.contains(contentKey(r)))
            return false;
        inEarlier.insert(contentKey(r));
    }
    for (const MergeSide* s : {&book, &copy})
        for (const Record& r : s->records)
            if (const QString key = contentKey(r); !inEarlier.contains(key) && older.contains(key))
                return false;
    return true;
}

// When the file at path was last written (milliseconds since the epoch, the writer's clock as a sync tool carries it
// across), or -1 when it cannot be told.
qint64 writtenAt(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

// A change keeps the book it changes as an earlier book just before it writes the new one: at most this long before.
constexpr qint64 KEPT_BEFORE_WRITE_MS = 5000;

// The newest earlier book both descend from, where one is found; keys open the protected ones. bookWritten and
// copyWritten: when each side's file was written (writtenAt).
std::optional<std::vector<Record>> findBase(const QByteArray& bookFile, const MergeSide& book, const MergeSide& copy,
                                            const std::vector<const BookKey*>& keys, qint64 bookWritten,
                                            qint64 copyWritten) {
    const bool byIdentity = book.hasIdentities && copy.hasIdentities;
    const std::vector<EarlierBookFile> files = earlierBookFiles(bookFile);
    const QByteArray folder = earlierBooksFolderOf(bookFile);
    QByteArray buffer;
    const auto wipe = qScopeGuard([&] { wipeBytes(buffer.data(), buffer.size()); });
    // Oldest first, each that can be read as this kind of book.
    std::vector<std::unique_ptr<DecodedBook>> earlier;
    std::vector<QByteArray> keepers; // which machine kept each
    std::vector<qint64> stamps;      // and when (its clock)
    for (const EarlierBookFile& file : files) {
        const QByteArray path = folder + '/' + file.name;
        const StoreResult<QByteArrayView> bytes = readEarlierBook(path, buffer);
        if (!bytes.ok())
            continue;
        auto decoded = std::make_unique<DecodedBook>();
        if (decodeBook(bytes.value(), keys, shown(path), *decoded).ok() && decoded->side.hasIdentities == byIdentity) {
            earlier.push_back(std::move(decoded));
            keepers.push_back(file.keeper);
            stamps.push_back(file.time().toMSecsSinceEpoch());
        }
    }
    if (byIdentity) {
        for (auto it = earlier.rbegin(); it != earlier.rend(); ++it)
            if (descendsFrom(book, (*it)->side.records) && descendsFrom(copy, (*it)->side.records))
                return (*it)->side.records;
        return std::nullopt;
    }
    std::vector<QSet<QString>> olderThan(earlier.size()); // the records of the earlier books before each
    QSet<QString> seen;
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        olderThan[i] = seen;
        for (const Record& r : earlier[i]->side.records)
            seen.insert(contentKey(r));
    }
    // The base is a book two machines had: one that earlier books of two machines hold alike (each keeps the book as
    // it was, synced from the other, before its own next change). A book one machine alone went through would take
    // what the other never saw for a deletion of it; where only one machine's earlier books are here (the other keeps
    // none, or they have not arrived yet) no base is found, and the merge is a union.
    std::vector<QStringList> contents;
    for (const auto& e : earlier) {
        QStringList content;
        for (const Record& r : e->side.records)
            content.append(contentKey(r));
        content.sort();
        contents.push_back(content);
    }
    const auto sharedByTwo = [&](std::size_t i) {
        for (std::size_t j = 0; j < earlier.size(); ++j)
            if (j != i && keepers[j] != keepers[i] && contents[j] == contents[i])
                return true;
        return false;
    };
    // Nor may the base be a book a side's own machine had not had when it wrote that side: one that both had later
    // holds what that side never saw, and would take it for a deletion there. The earlier book kept last before a
    // side's file was written is the one its writer changed (a sync tool carries the file's time across), which names
    // the machine; that machine's earlier books up to it, on its own clock, are what the side can descend from. A
    // side whose writer is not found so has no base (a union).
    const auto hadBy = [&](qint64 written) {
        std::vector<bool> had(earlier.size(), false);
        std::optional<std::size_t> changed;
        for (std::size_t i = 0; i < earlier.size(); ++i)
            if (written >= 0 && stamps[i] <= written && stamps[i] >= written - KEPT_BEFORE_WRITE_MS &&
                (!changed || stamps[i] >= stamps[*changed]))
                changed = i;
        for (std::size_t j = 0; changed && j < earlier.size(); ++j)
            had[j] = keepers[j] == keepers[*changed] && stamps[j] <= stamps[*changed];
        return had;
    };
    const std::vector<bool> bookHad = hadBy(bookWritten), copyHad = hadBy(copyWritten);
    const auto bothHad = [&](std::size_t i) {
        const auto had = [&](const std::vector<bool>& by) {
            for (std::size_t j = 0; j < earlier.size(); ++j)
                if (by[j] && contents[j] == contents[i])
                    return true;
            return false;
        };
        return had(bookHad) && had(copyHad);
    };
    for (std::size_t i = earlier.size(); i-- > 0;)
        if (sharedByTwo(i) && bothHad(i) && likelyContentBase(book, copy, earlier[i]->side.records, olderThan[i]))
            return earlier[i]->side.records;
    return std::nullopt;
}

// What one merge of a copy found: the merge, and what the copy is.
struct Computed {
    CopyMerge preview;
    MergedBook merged; // wiped when it goes, as the books it came from are
    DecodedBook copyBook;
    Computed() = default;
    Computed(const Computed&) = delete;
    Computed& operator=(const Computed&) = delete;
    ~Computed() {
        for (Record& r : merged.records)
            wipeRecord(r);
    }
};

StoreStatus compute(const QByteArray& bookFile, QByteArrayView bookBytes, const ConflictCopy& copy, const BookKey* key,
                    const BookKey* copyKey, qint64 now, Computed& out) {
    DecodedBook b;
    if (StoreStatus read = decodeBook(bookBytes, {key}, shown(bookFile), b); !read.ok())
        return read;
    QByteArray buffer;
    const auto wipe = qScopeGuard([&] { wipeBytes(buffer.data(), buffer.size()); });
    const StoreResult<QByteArrayView> copyBytes = readCopy(copy, buffer);
    if (!copyBytes.ok())
        return copyBytes.error();
    if (StoreStatus read = decodeBook(copyBytes.value(), {key, copyKey}, shown(copy.path), out.copyBook); !read.ok())
        return read;
    if (!b.isProtected && out.copyBook.isProtected)
        return storeError(StoreError::Kind::WrongBookKind,
                          QCoreApplication::translate(
                              "Store", "The copy \"%1\" is protected by a master password and the book is not: it is "
                                       "not merged.")
                              .arg(shown(copy.path)));
    if (!shareSomething(b.side, out.copyBook.side))
        return storeError(StoreError::Kind::WrongBookKind,
                          QCoreApplication::translate(
                              "Store", "The copy \"%1\" is another book altogether: it holds no record of this book. "
                                       "It is not merged.")
                              .arg(shown(copy.path)));
    const std::optional<std::vector<Record>> base =
        findBase(bookFile, b.side, out.copyBook.side, {key, copyKey}, writtenAt(bookFile), writtenAt(copy.path));
    out.merged = mergeBooks(b.side, out.copyBook.side, base, now);
    out.preview.copy = copy;
    out.preview.report = out.merged.report;
    out.preview.copyProtected = out.copyBook.isProtected;
    out.preview.copyUnderOtherKey = out.copyBook.isProtected && out.copyBook.key != key;
    out.preview.copyCannotStay = b.isProtected && (!out.copyBook.isProtected || out.copyBook.key != key);
    out.preview.baseFound = base.has_value();
    return {};
}

QString mergeDetail(const MergeReport& report) {
    QStringList parts;
    if (const qint64 n = report.count(MergeItem::Kind::Added) + report.count(MergeItem::Kind::Revived))
        parts << addedCountText(n);
    if (const qint64 n = report.count(MergeItem::Kind::Changed) + report.count(MergeItem::Kind::Conflict))
        parts << QCoreApplication::translate("Store", "%n changed", nullptr, int(n));
    if (const qint64 n = report.count(MergeItem::Kind::Deleted))
        parts << QCoreApplication::translate("Store", "%n deleted", nullptr, int(n));
    return parts.join(QStringLiteral(", "));
}

StoreResult<QByteArray> bookFileOf(const QString& directory) {
    return realDataFile(directory);
}
} // namespace

StoreResult<CopyMerge> previewCopy(const QString& directory, const ConflictCopy& copy, std::shared_ptr<BookKey> key,
                                   const BookKey* copyKey, const Clock& clock) {
    const StoreResult<QByteArray> bookFile = bookFileOf(directory);
    if (!bookFile.ok())
        return bookFile.error();
    QByteArray buffer;
    const auto wipe = qScopeGuard([&] { wipeBytes(buffer.data(), buffer.size()); });
    FileReader reader(buffer);
    if (StoreStatus opened = reader.open(bookFile.value()); !opened.ok())
        return opened.error();
    const StoreResult<QByteArrayView> bytes = reader.readAll();
    if (!bytes.ok())
        return bytes.error();
    Computed computed;
    if (StoreStatus merged = compute(bookFile.value(), bytes.value(), copy, key.get(), copyKey,
                                     clock.nowUtc().toMSecsSinceEpoch(), computed);
        !merged.ok())
        return merged.error();
    return computed.preview;
}

StoreResult<MergeReport> mergeCopy(const QString& directory, const ConflictCopy& copy, std::shared_ptr<BookKey> key,
                                   const BookKey* copyKey, const Clock& clock, CopyAfterMerge after) {
    const StoreResult<QByteArray> bookFile = bookFileOf(directory);
    if (!bookFile.ok())
        return bookFile.error();
    const qint64 now = clock.nowUtc().toMSecsSinceEpoch();
    Computed computed;
    bool merged = false;
    QByteArray sealed;
    QByteArray plain;
    const auto wipe = qScopeGuard([&] {
        wipeBytes(sealed.data(), sealed.size());
        wipeBytes(plain.data(), plain.size());
    });
    bool bookProtected = false;
    Rewrite rewrite;
    rewrite.copyName = SORT_COPY_NAME;
    rewrite.clock = &clock;
    rewrite.key = key.get();
    rewrite.note = ChangeNote{MERGE_COPIES_COMMAND, {}, false, {}};
    // Under the book's lock: the book as it is now, merged with the copy, replaces it in one step.
    rewrite.replacement = [&](QByteArrayView current, const QByteArray& stamp) -> StoreResult<QByteArrayView> {
        if (StoreStatus made = compute(bookFile.value(), current, copy, key.get(), copyKey, now, computed); !made.ok())
            return made.error();
        merged = true;
        MergedBook& result = computed.merged;
        bookProtected = isProtectedBook(current);
        if (result.report.changesNothing())
            return current; // nothing to write: the rewrite leaves the book as it is
        rewrite.note.detail = mergeDetail(result.report);
        if (bookProtected) {
            ChangeNote stamped = rewrite.note;
            stamped.replaced = stamp;
            return sealBook(result.records, result.marks, stamped, *key, sealed);
        }
        for (const Record& r : result.records)
            if (StoreStatus storable = checkStorable(r, shown(bookFile.value())); !storable.ok())
                return storable.error();
        plain = encodeSorted(result.records, BookEncoding::Windows1252);
        return QByteArrayView(plain);
    };
    StoreMemory memory;
    if (StoreStatus written = rewriteDataFile(directory, rewrite, memory); !written.ok())
        return written.error();
    if (!merged)
        return storeError(StoreError::Kind::MissingFile,
                          QCoreApplication::translate("Store", "There is no book \"%1\" to merge the copy into.")
                              .arg(shown(bookFile.value())));
    // The copy becomes an earlier book, so that it is neither merged again nor lost. One that a protected book's key
    // does not open (plain, or under another master password) is written under that key first, or removed when the
    // user chose so: what it held is in the book now.
    MergeReport report = computed.merged.report;
    if (computed.preview.copyCannotStay && after == CopyAfterMerge::RemoveIfItCannotStay) {
        if (StoreStatus removed = removeCopy(copy); !removed.ok())
            report.copyNotKept = removed.error().message;
        else
            report.copyRemoved = true;
        return report;
    }
    std::optional<QByteArrayView> resealed;
    QByteArray copySealed;
    const auto wipeCopy = qScopeGuard([&] { wipeBytes(copySealed.data(), copySealed.size()); });
    if (computed.preview.copyCannotStay)
        resealed = sealBook(computed.copyBook.side.records, computed.copyBook.side.marks, {}, *key, copySealed);
    const StoreResult<QByteArray> kept = keepCopyAsEarlierBook(bookFile.value(), copy.path, resealed,
                                                               earlierBookStamp(clock.nowUtc()), keeperIdOf(directory));
    if (!kept.ok())
        report.copyNotKept = kept.error().message;
    return report;
}

StoreStatus removeCopy(const ConflictCopy& copy) {
    if (::unlink(copy.path.constData()) != 0 && errno != ENOENT)
        return storeError(StoreError::Kind::IoFailure,
                          QCoreApplication::translate("Store", "Could not remove the copy \"%1\": %2")
                              .arg(shown(copy.path), systemErrorText(errno)));
    return {};
}

StoreResult<std::shared_ptr<BookKey>> openCopyKey(const ConflictCopy& copy, QString password) {
    QByteArray buffer;
    const StoreResult<QByteArrayView> bytes = readCopy(copy, buffer);
    if (!bytes.ok()) {
        wipeText(password);
        return bytes.error();
    }
    if (!isProtectedBook(bytes.value())) {
        wipeText(password);
        return storeError(StoreError::Kind::WrongBookKind,
                          QCoreApplication::translate("Store", "The copy \"%1\" is not protected by a master password.")
                              .arg(shown(copy.path)));
    }
    auto key = std::make_shared<BookKey>();
    if (StoreStatus derived = deriveBookKey(std::move(password), bytes.value(), shown(copy.path), *key); !derived.ok())
        return derived.error();
    return key;
}
