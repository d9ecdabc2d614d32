// The merge of two copies of one book, against a model: thousands of random pairs of copies edited apart from one
// base, each merged and checked for what a merge must never do.
#include "store/merge/book_merge.h"
#include "store/merge/conflict_copies.h"
#include "store/record_identity.h"

#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <map>

namespace {
constexpr qint64 T0 = 1'800'000'000'000; // the base's time; every edit is later

const QStringList kWords = {"a", "b", "c", "d"};

QString word(QRandomGenerator& rng) {
    return kWords.at(int(rng.bounded(kWords.size()))) + QString::number(rng.bounded(1000));
}

Record baseRecord(QRandomGenerator& rng, qint64 when) {
    Record r;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        r[k] = word(rng);
    r.extras.tags = {QStringLiteral("t1")};
    r.extras.webLocations = {QStringLiteral("https://one.example")};
    r.extras.ownFields = {OwnField{QStringLiteral("PIN"), word(rng), true}};
    r.identity = newIdentity(when);
    return r;
}

// One side's edits, as the model keeps them: what each edit set, and when.
struct SideLog {
    // id -> part -> (value, time) of the side's last scalar edit
    std::map<QByteArray, std::map<int, std::pair<QString, qint64>>> scalars;
    // id -> set elements added
    std::map<QByteArray, QSet<QString>> added;
    // id -> own fields set: name -> value
    std::map<QByteArray, std::map<QString, QString>> own;
    std::map<QByteArray, qint64> deleted;
    QSet<QByteArray> created;
};

void touch(Record& r, int part, qint64 now) {
    r.identity.changed[std::size_t(part)] = now;
}

// One random edit of side at now.
void editOnce(MergeSide& side, SideLog& log, QRandomGenerator& rng, qint64 now) {
    const int what = int(rng.bounded(10));
    if (what == 0 || side.records.empty()) {
        Record r = baseRecord(rng, now);
        log.created.insert(r.identity.id);
        side.records.push_back(r);
        return;
    }
    const std::size_t at = rng.bounded(quint32(side.records.size()));
    Record& r = side.records[at];
    const QByteArray id = r.identity.id;
    if (what == 1) {
        log.deleted[id] = now;
        side.marks.push_back(DeletionMark{id, now});
        side.records.erase(side.records.begin() + std::ptrdiff_t(at));
        return;
    }
    if (what <= 6) {
        const int part = what == 6 ? int(RecordPart::Notes) : int(rng.bounded(FIELDS_PER_RECORD));
        QString& v = part == int(RecordPart::Notes) ? r.extras.notes : r[part];
        v = word(rng);
        touch(r, part, now);
        log.scalars[id][part] = {v, now};
        return;
    }
    if (what == 7) {
        const QString tag = word(rng);
        r.extras.tags.push_back(tag);
        touch(r, int(RecordPart::Tags), now);
        log.added[id].insert(tag);
        return;
    }
    if (what == 8) {
        r.extras.webLocations.removeAll(QStringLiteral("https://one.example"));
        touch(r, int(RecordPart::WebLocations), now);
        return;
    }
    const QString value = word(rng);
    bool found = false;
    for (OwnField& f : r.extras.ownFields)
        if (f.name == QStringLiteral("PIN")) {
            f.value = value;
            found = true;
        }
    if (!found)
        r.extras.ownFields.push_back(OwnField{QStringLiteral("PIN"), value, true});
    touch(r, int(RecordPart::OwnFields), now);
    log.own[id][QStringLiteral("PIN")] = value;
}

const Record* findRecord(const std::vector<Record>& records, const QByteArray& id) {
    for (const Record& r : records)
        if (r.identity.id == id)
            return &r;
    return nullptr;
}

// The value v of a part is in the merged record: in place, or kept as the other value of a conflict.
bool holdsValue(const Record& merged, int part, const QString& v) {
    const QString& inPlace = part == int(RecordPart::Notes) ? merged.extras.notes : merged[part];
    if (inPlace == v)
        return true;
    return std::any_of(merged.extras.ownFields.begin(), merged.extras.ownFields.end(), [&](const OwnField& f) {
        return f.name.startsWith(QStringLiteral("Other value of ")) && f.value == v;
    });
}

bool holdsOwn(const Record& merged, const QString& name, const QString& v) {
    return std::any_of(merged.extras.ownFields.begin(), merged.extras.ownFields.end(), [&](const OwnField& f) {
        return (f.name == name || f.name.startsWith(QStringLiteral("Other value of ") + name)) && f.value == v;
    });
}

// The checks of one merge against the logs of the two sides. Empty when it holds.
QString checkMerge(const MergeSide& base, const MergeSide& b, const SideLog& lb, const MergeSide& c, const SideLog& lc,
                   const MergedBook& m, bool withBase) {
    QSet<QByteArray> ids;
    for (const Record& r : m.records) {
        if (ids.contains(r.identity.id))
            return QStringLiteral("a record doubled");
        ids.insert(r.identity.id);
    }
    QSet<QByteArray> all;
    for (const MergeSide* s : {&base, &b, &c})
        for (const Record& r : s->records)
            all.insert(r.identity.id);
    for (const QByteArray& id : all) {
        const Record* inB = findRecord(b.records, id);
        const Record* inC = findRecord(c.records, id);
        const Record* merged = findRecord(m.records, id);
        // A deletion on one side wins over the other's copy of the record unless that changed later.
        bool gone = !inB && !inC;
        if (!inB && inC && lb.deleted.count(id))
            gone = lb.deleted.at(id) > inC->identity.lastChanged();
        if (!inC && inB && lc.deleted.count(id))
            gone = lc.deleted.at(id) > inB->identity.lastChanged();
        if (gone && merged)
            return QStringLiteral("a deleted record came back");
        if (!gone && !merged)
            return QStringLiteral("a record was lost");
        if (!merged)
            continue;
        for (const auto& pair : {std::make_pair(inB, &lb), std::make_pair(inC, &lc)}) {
            const Record* side = pair.first;
            const SideLog& log = *pair.second;
            if (!side)
                continue;
            if (const auto s = log.scalars.find(id); s != log.scalars.end())
                for (const auto& [part, vt] : s->second)
                    if (!holdsValue(*merged, part, vt.first))
                        return QStringLiteral("an edit of part %1 was lost").arg(part);
            if (const auto a = log.added.find(id); a != log.added.end())
                for (const QString& tag : a->second)
                    if (!merged->extras.tags.contains(tag))
                        return QStringLiteral("a tag added was lost");
            if (const auto o = log.own.find(id); o != log.own.end())
                for (const auto& [name, v] : o->second)
                    if (!holdsOwn(*merged, name, v))
                        return QStringLiteral("an own field's value was lost");
        }
        // A web location removed on one side, kept untouched on the other, stays removed (with a base to tell).
        if (!withBase)
            continue;
        const bool removedB = inB && !inB->extras.webLocations.contains(QStringLiteral("https://one.example"));
        const bool removedC = inC && !inC->extras.webLocations.contains(QStringLiteral("https://one.example"));
        if ((removedB || removedC) && !lb.created.contains(id) && !lc.created.contains(id) &&
            merged->extras.webLocations.contains(QStringLiteral("https://one.example")))
            return QStringLiteral("a web location removed came back");
    }
    return {};
}
} // namespace

class TestBookMerge : public QObject {
    Q_OBJECT

private slots:
    void randomPairsHoldTheModel();
    void randomPlainPairsHoldTheModel();
    void plainBooksMergeByContent_data();
    void plainBooksMergeByContent();
    void conflictKeepsOtherValue_data();
    void conflictKeepsOtherValue();
    void deletionAgainstEdit_data();
    void deletionAgainstEdit();
    void copyOlderThanTheMarksKept_data();
    void copyOlderThanTheMarksKept();
    void copyWithoutIdentitiesMergesByContent();
    void copyNames_data();
    void copyNames();
};

void TestBookMerge::randomPairsHoldTheModel() {
    QRandomGenerator rng(20270102);
    int conflicts = 0, deletions = 0;
    for (int round = 0; round < 3000; ++round) {
        MergeSide base{{}, {}, true};
        const int n = int(rng.bounded(1, 12));
        for (int i = 0; i < n; ++i)
            base.records.push_back(baseRecord(rng, T0));
        MergeSide b = base, c = base;
        SideLog lb, lc;
        // The two sides' edits interleave in time: each takes the next moment, in turn at random; the copy's clock
        // may run up to 3 s ahead or behind, so that what it calls newer need not be.
        qint64 now = T0 + 5000;
        const qint64 skew = qint64(rng.bounded(6001)) - 3000;
        const int edits = int(rng.bounded(1, 14));
        for (int e = 0; e < edits; ++e) {
            now += 1 + rng.bounded(5000);
            if (rng.bounded(2))
                editOnce(b, lb, rng, now);
            else
                editOnce(c, lc, rng, now + skew);
        }
        now += 3001;
        const bool withBase = rng.bounded(4) != 0;
        const std::optional<std::vector<Record>> baseRecords = withBase ? std::optional(base.records) : std::nullopt;
        const MergedBook m = mergeBooks(b, c, baseRecords, now + 1);
        const QString broken = checkMerge(base, b, lb, c, lc, m, withBase);
        if (!broken.isEmpty())
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(broken)));
        conflicts += int(m.report.count(MergeItem::Kind::Conflict));
        deletions += int(m.report.count(MergeItem::Kind::Deleted));
        // Merging the same copy again changes nothing.
        const MergedBook again = mergeBooks(MergeSide{m.records, m.marks, true}, c, baseRecords, now + 2);
        if (!again.report.changesNothing() || again.records.size() != m.records.size())
            QFAIL(qPrintable(QStringLiteral("round %1: the second merge changed the book").arg(round)));
        for (std::size_t i = 0; i < m.records.size(); ++i)
            QVERIFY(again.records[i].sameContent(m.records[i]));
    }
    // The rounds reached the cases that matter.
    QVERIFY(conflicts > 100);
    QVERIFY(deletions > 100);
}

namespace {
Record plain(const QString& name) {
    Record r;
    r[RecordField::Website] = name;
    r[RecordField::Password] = name + QStringLiteral("-pw");
    return r;
}
std::vector<Record> plains(const QStringList& names) {
    std::vector<Record> out;
    for (const QString& n : names)
        out.push_back(plain(n));
    return out;
}
QStringList sites(const std::vector<Record>& records) {
    QStringList out;
    for (const Record& r : records)
        out << r[RecordField::Website];
    out.sort();
    return out;
}
} // namespace

void TestBookMerge::randomPlainPairsHoldTheModel() {
    // Plain books: records are their content. Against their base, the merge holds what the base held and neither side
    // removed, and what either side added; without a base, every record of both, once.
    QRandomGenerator rng(7);
    int next = 0;
    for (int round = 0; round < 2000; ++round) {
        QStringList base;
        for (int i = int(rng.bounded(0, 10)); i > 0; --i)
            base << QString::number(next++);
        QStringList b = base, c = base;
        for (QStringList* side : {&b, &c})
            for (int e = int(rng.bounded(0, 6)); e > 0; --e) {
                if (!side->isEmpty() && rng.bounded(2))
                    side->removeAt(int(rng.bounded(side->size()))); // an edit is a removal and an addition
                else
                    *side << QString::number(next++);
            }
        const bool withBase = rng.bounded(3) != 0;
        QSet<QString> expected;
        for (const QStringList* side : {&b, &c})
            for (const QString& r : *side)
                if (!withBase || !base.contains(r) || (b.contains(r) && c.contains(r)))
                    expected.insert(r);
        const std::optional<std::vector<Record>> baseRecords = withBase ? std::optional(plains(base)) : std::nullopt;
        const MergedBook m =
            mergeBooks(MergeSide{plains(b), {}, false}, MergeSide{plains(c), {}, false}, baseRecords, T0);
        QStringList merged = sites(m.records);
        QCOMPARE(merged.removeDuplicates(), 0);
        QStringList wanted(expected.begin(), expected.end());
        wanted.sort();
        if (merged != wanted)
            QFAIL(qPrintable(
                QStringLiteral("round %1: merged %2, expected %3").arg(round).arg(merged.join(','), wanted.join(','))));
        const MergedBook again =
            mergeBooks(MergeSide{m.records, {}, false}, MergeSide{plains(c), {}, false}, baseRecords, T0);
        QVERIFY(again.report.changesNothing());
    }
}

void TestBookMerge::plainBooksMergeByContent_data() {
    QTest::addColumn<QStringList>("base");
    QTest::addColumn<bool>("withBase");
    QTest::addColumn<QStringList>("book");
    QTest::addColumn<QStringList>("copy");
    QTest::addColumn<QStringList>("merged");
    QTest::addColumn<bool>("unionMerge");
    const QStringList abc{"a", "b", "c"};
    QTest::newRow("added on both") << abc << true << QStringList{"a", "b", "c", "x"} << QStringList{"a", "b", "c", "y"}
                                   << QStringList{"a", "b", "c", "x", "y"} << false;
    QTest::newRow("removed on one stays removed")
        << abc << true << QStringList{"a", "c"} << abc << QStringList{"a", "c"} << false;
    QTest::newRow("removed in the copy") << abc << true << abc << QStringList{"b"} << QStringList{"b"} << false;
    QTest::newRow("edited: old goes, both new kept")
        << abc << true << QStringList{"a", "b", "c2"} << QStringList{"a", "b", "c3"}
        << QStringList{"a", "b", "c2", "c3"} << false;
    QTest::newRow("no base: union, each once") << abc << false << QStringList{"a", "c"} << QStringList{"a", "b", "d"}
                                               << QStringList{"a", "b", "c", "d"} << true;
}

void TestBookMerge::plainBooksMergeByContent() {
    QFETCH(QStringList, base);
    QFETCH(bool, withBase);
    QFETCH(QStringList, book);
    QFETCH(QStringList, copy);
    QFETCH(QStringList, merged);
    QFETCH(bool, unionMerge);
    const std::optional<std::vector<Record>> b = withBase ? std::optional(plains(base)) : std::nullopt;
    const MergedBook m = mergeBooks(MergeSide{plains(book), {}, false}, MergeSide{plains(copy), {}, false}, b, T0);
    QCOMPARE(sites(m.records), merged);
    QCOMPARE(m.report.unionMerge, unionMerge);
    for (const Record& r : m.records)
        QVERIFY(r.identity.isEmpty());
    const MergedBook again = mergeBooks(MergeSide{m.records, {}, false}, MergeSide{plains(copy), {}, false}, b, T0);
    QVERIFY(again.report.changesNothing());
    QCOMPARE(sites(again.records), merged);
}

void TestBookMerge::conflictKeepsOtherValue_data() {
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("copyNewer");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("user name, copy newer") << int(RecordField::UserName) << true << false;
    QTest::newRow("user name, book newer") << int(RecordField::UserName) << false << false;
    QTest::newRow("password hidden") << int(RecordField::Password) << true << true;
    QTest::newRow("one-time code hidden") << int(RecordPart::OneTimeCode) << false << true;
}

void TestBookMerge::conflictKeepsOtherValue() {
    QFETCH(int, part);
    QFETCH(bool, copyNewer);
    QFETCH(bool, hidden);
    Record base = plain(QStringLiteral("site"));
    base.identity = newIdentity(T0);
    Record b = base, c = base;
    const qint64 tb = T0 + (copyNewer ? 1000 : 2000), tc = T0 + (copyNewer ? 2000 : 1000);
    const auto set = [&](Record& r, const QString& v, qint64 t) {
        (part == int(RecordPart::OneTimeCode) ? r.extras.oneTimeCode : r[part]) = v;
        r.identity.changed[std::size_t(part)] = t;
    };
    set(b, QStringLiteral("book-value"), tb);
    set(c, QStringLiteral("copy-value"), tc);
    // And a field changed on one side only: it takes that side's value, no conflict.
    c[RecordField::Answer3] = QStringLiteral("copy-only");
    c.identity.changed[std::size_t(RecordField::Answer3)] = tc;
    const MergedBook m = mergeBooks(MergeSide{{b}, {}, true}, MergeSide{{c}, {}, true}, std::vector<Record>{base}, T0);
    QCOMPARE(m.records.size(), std::size_t(1));
    const Record& r = m.records.front();
    const QString inPlace = part == int(RecordPart::OneTimeCode) ? r.extras.oneTimeCode : r[part];
    QCOMPARE(inPlace, copyNewer ? QStringLiteral("copy-value") : QStringLiteral("book-value"));
    QCOMPARE(r[RecordField::Answer3], QStringLiteral("copy-only"));
    QCOMPARE(r.extras.ownFields.size(), std::size_t(1));
    const OwnField& other = r.extras.ownFields.front();
    const QString label = part == int(RecordPart::OneTimeCode) ? QStringLiteral("One-Time Code") : fieldLabel(part);
    QCOMPARE(other.name, otherValueName(label, copyNewer ? tb : tc));
    QVERIFY(other.name.startsWith(QStringLiteral("Other value of ") + label + QStringLiteral(" (")));
    QCOMPARE(other.value, copyNewer ? QStringLiteral("book-value") : QStringLiteral("copy-value"));
    QCOMPARE(other.hidden, hidden);
    QCOMPARE(m.report.items.size(), std::size_t(1));
    QCOMPARE(m.report.items.front().kind, MergeItem::Kind::Conflict);
    QCOMPARE(m.report.items.front().website, QStringLiteral("site"));
}

void TestBookMerge::deletionAgainstEdit_data() {
    QTest::addColumn<qint64>("deletedAt");
    QTest::addColumn<qint64>("editedAt");
    QTest::addColumn<bool>("kept");
    QTest::newRow("deletion newer wins") << T0 + 2000 << T0 + 1000 << false;
    QTest::newRow("edit newer wins") << T0 + 1000 << T0 + 2000 << true;
    QTest::newRow("untouched: stays deleted") << T0 + 1000 << qint64(0) << false;
}

void TestBookMerge::deletionAgainstEdit() {
    QFETCH(qint64, deletedAt);
    QFETCH(qint64, editedAt);
    QFETCH(bool, kept);
    Record base = plain(QStringLiteral("site"));
    base.identity = newIdentity(T0);
    Record edited = base;
    if (editedAt) {
        edited[RecordField::UserName] = QStringLiteral("new");
        edited.identity.changed[std::size_t(RecordField::UserName)] = editedAt;
    }
    const MergeSide deleting{{}, {DeletionMark{base.identity.id, deletedAt}}, true};
    const MergeSide editing{{edited}, {}, true};
    // Either way round: the book deleting and the copy editing, and the other way.
    for (const bool bookDeletes : {true, false}) {
        const MergedBook m = bookDeletes ? mergeBooks(deleting, editing, std::vector<Record>{base}, T0)
                                         : mergeBooks(editing, deleting, std::vector<Record>{base}, T0);
        QCOMPARE(m.records.size(), std::size_t(kept ? 1 : 0));
        QCOMPARE(m.marks.size(), std::size_t(kept ? 0 : 1));
        if (kept)
            QCOMPARE(m.records.front()[RecordField::UserName], QStringLiteral("new"));
        if (!bookDeletes && !kept) {
            QCOMPARE(m.report.count(MergeItem::Kind::Deleted), qint64(1));
            QCOMPARE(m.report.items.front().droppedEdit, editedAt != 0);
        }
        if (bookDeletes && kept)
            QCOMPARE(m.report.count(MergeItem::Kind::Revived), qint64(1));
    }
}

void TestBookMerge::copyOlderThanTheMarksKept_data() {
    constexpr qint64 year = DELETION_MARKS_KEPT_MS;
    QTest::addColumn<qint64>("now");
    QTest::addColumn<qint64>("olderMarkAt"); // a mark the book keeps besides its own deletion's; 0: none
    QTest::addColumn<bool>("asUnion");
    QTest::newRow("within the marks' year") << T0 + 10'000 << qint64(0) << false;
    QTest::newRow("older than every mark kept, over a year ago") << T0 + 2 * year << qint64(0) << true;
    QTest::newRow("over a year ago, but a mark older than it is kept") << T0 + 2 * year << T0 + 5 << false;
    QTest::newRow("changed just within the year") << T0 + 10 + year << qint64(0) << false;
}

void TestBookMerge::copyOlderThanTheMarksKept() {
    // The copy's last change is T0 + 10 (its deletion of "gone-there"); the book deleted "gone-here" just now.
    QFETCH(qint64, now);
    QFETCH(qint64, olderMarkAt);
    QFETCH(bool, asUnion);
    Record kept = plain(QStringLiteral("kept")), goneHere = plain(QStringLiteral("gone-here")),
           goneThere = plain(QStringLiteral("gone-there"));
    for (Record* r : {&kept, &goneHere, &goneThere})
        r->identity = newIdentity(T0);
    MergeSide book{{kept, goneThere}, {DeletionMark{goneHere.identity.id, now - 1}}, true};
    if (olderMarkAt)
        book.marks.insert(book.marks.begin(), DeletionMark{newIdentity(T0).id, olderMarkAt});
    const MergeSide copy{{kept, goneHere}, {DeletionMark{goneThere.identity.id, T0 + 10}}, true};
    QCOMPARE(olderThanMarksKept(book, copy, now), asUnion);
    const MergedBook m = mergeBooks(book, copy, std::vector<Record>{kept, goneHere, goneThere}, now);
    QCOMPARE(m.report.unionMerge, asUnion);
    QCOMPARE(m.report.olderThanMarks, asUnion);
    // A union: neither side's mark removes a record, the one deleted here comes back; else both deletions hold.
    QStringList merged = sites(m.records);
    merged.sort();
    QCOMPARE(merged, asUnion ? (QStringList{"gone-here", "gone-there", "kept"}) : QStringList{"kept"});
    QCOMPARE(m.report.count(MergeItem::Kind::Revived), qint64(asUnion ? 1 : 0));
    QCOMPARE(m.report.count(MergeItem::Kind::Deleted), qint64(asUnion ? 0 : 1));
}

void TestBookMerge::copyWithoutIdentitiesMergesByContent() {
    // A copy of version 1 (no identities) of a protected book: what it shares by content is the book's record, what
    // it adds gets an identity of its own, and with no base nothing of the book goes.
    Record a = plain(QStringLiteral("a"));
    a.identity = newIdentity(T0);
    Record b = plain(QStringLiteral("b"));
    b.identity = newIdentity(T0);
    const MergedBook m =
        mergeBooks(MergeSide{{a, b}, {}, true}, MergeSide{plains({"a", "c"}), {}, false}, std::nullopt, T0 + 5);
    QCOMPARE(sites(m.records), (QStringList{"a", "b", "c"}));
    QVERIFY(m.report.unionMerge);
    QCOMPARE(m.records[0].identity, a.identity);
    QCOMPARE(m.records[2].identity.created, T0 + 5);
    QVERIFY(!m.records[2].identity.isEmpty());
}

void TestBookMerge::copyNames_data() {
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("tool"); // -1: no copy
    QTest::newRow("syncthing") << QByteArray("pbook.dat")
                               << QByteArray("pbook.sync-conflict-20270102-134501-ABCDEF7.dat")
                               << int(SyncTool::Syncthing);
    QTest::newRow("nextcloud") << QByteArray("pbook.dat") << QByteArray("pbook (conflicted copy 2027-01-02 134501).dat")
                               << int(SyncTool::Nextcloud);
    QTest::newRow("dropbox") << QByteArray("pbook.dat") << QByteArray("pbook (Ann's conflicted copy 2027-01-02).dat")
                             << int(SyncTool::Dropbox);
    QTest::newRow("onedrive") << QByteArray("pbook.dat") << QByteArray("pbook-LAPTOP-7.dat") << int(SyncTool::OneDrive);
    QTest::newRow("a linked book's own name")
        << QByteArray("/x/logins.dat") << QByteArray("logins.sync-conflict-20270102-134501-ABCDEF7.dat")
        << int(SyncTool::Syncthing);
    QTest::newRow("the book itself") << QByteArray("pbook.dat") << QByteArray("pbook.dat") << -1;
    QTest::newRow("its earlier book") << QByteArray("pbook.dat") << QByteArray("pbook-20261216T021530.123Z.dat") << -1;
    QTest::newRow("its copy in writing") << QByteArray("pbook.dat") << QByteArray("pbook.dat.new") << -1;
    QTest::newRow("another book's copy") << QByteArray("pbook.dat")
                                         << QByteArray("other.sync-conflict-20270102-134501-ABCDEF7.dat") << -1;
    QTest::newRow("a bad date") << QByteArray("pbook.dat") << QByteArray("pbook (conflicted copy 2027-1-02 1345).dat")
                                << -1;
}

void TestBookMerge::copyNames() {
    QFETCH(QByteArray, book);
    QFETCH(QByteArray, name);
    QFETCH(int, tool);
    const std::optional<SyncTool> found = conflictCopyTool(book, name);
    QCOMPARE(found.has_value(), tool >= 0);
    if (found)
        QCOMPARE(int(*found), tool);
}

QTEST_GUILESS_MAIN(TestBookMerge)
#include "tst_book_merge.moc"
