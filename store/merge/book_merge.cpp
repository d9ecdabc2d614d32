#include "store/merge/book_merge.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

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

// By identity and field times.
MergedBook mergeByIdentity(const MergeSide& book, const MergeSide& copy, const std::vector<Record>* base) {
    MergedBook out;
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
        if (mark != copyMarks.cend() && *mark > b.identity.lastChanged()) {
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
        if (mark != bookMarks.cend() && *mark > c.identity.lastChanged())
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

qint64 MergeReport::count(MergeItem::Kind kind) const {
    return std::count_if(items.begin(), items.end(), [&](const MergeItem& i) { return i.kind == kind; });
}

QString otherValueName(const QString& field, qint64 changedMs) {
    return QCoreApplication::translate("Store", "Other value of %1 (%2)")
        .arg(field, QDateTime::fromMSecsSinceEpoch(changedMs, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

MergedBook mergeBooks(const MergeSide& book, const MergeSide& copy, const std::optional<std::vector<Record>>& base,
                      qint64 now) {
    const std::vector<Record>* b = base ? &*base : nullptr;
    if (book.hasIdentities && copy.hasIdentities)
        return mergeByIdentity(book, copy, b);
    return mergeByContent(book, copy, b, now);
}
