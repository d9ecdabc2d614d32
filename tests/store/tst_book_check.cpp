#include "store/check/book_check.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

Q_DECLARE_METATYPE(CheckFindingKind)

namespace {

constexpr qint64 kNow = 1798761600000; // 1 January 2027
constexpr qint64 kDay = 24 * 3600 * 1000;

Record record(const QString& website, const QString& password, const QStringList& answers = {},
              const QString& userName = QStringLiteral("someone@example.org")) {
    Record r;
    r[RecordField::Website] = website;
    r[RecordField::UserName] = userName;
    r[RecordField::Password] = password;
    for (int a = 0; a < answers.size() && a < 3; ++a)
        r[int(RecordField::Answer1) + 2 * a] = answers[a];
    return r;
}

// A password no estimate calls weak, different for each n.
QString strong(int n) {
    return QStringLiteral("k8#Vq2!xLp9@Zr4$") + QString::number(n);
}

QList<CheckFinding> ofKind(const CheckReport& report, CheckFindingKind kind) {
    QList<CheckFinding> found;
    for (const CheckFinding& f : report.findings)
        if (f.kind == kind)
            found.append(f);
    return found;
}

// Each finding of a kind as "record:answer:others", for comparing a whole kind's findings at once; a count of others
// that is not the number named follows as "/count".
QStringList summary(const CheckReport& report, CheckFindingKind kind) {
    QStringList lines;
    for (const CheckFinding& f : ofKind(report, kind)) {
        QStringList others;
        for (int o : f.others)
            others.append(QString::number(o));
        lines.append(QStringLiteral("%1:%2:%3").arg(f.record).arg(f.answer).arg(others.join(QLatin1Char(','))) +
                     (f.otherCount == f.others.size() ? QString() : QStringLiteral("/%1").arg(f.otherCount)));
    }
    return lines;
}

} // namespace

class TestBookCheck : public QObject {
    Q_OBJECT

private slots:
    void comparableAnswer_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("comparable");
        QTest::newRow("case") << QStringLiteral("MiLLer") << QStringLiteral("miller");
        QTest::newRow("blanks everywhere") << QStringLiteral(" New\tYork  City ") << QStringLiteral("newyorkcity");
        QTest::newRow("no-break space") << QStringLiteral("San\u00a0Jose") << QStringLiteral("sanjose");
        QTest::newRow("composed accent") << QStringLiteral("M\u00fcller") << QStringLiteral("muller");
        QTest::newRow("decomposed accent") << QStringLiteral("Mu\u0308ller") << QStringLiteral("muller");
        QTest::newRow("upper-case accent") << QStringLiteral("\u00c9COLE") << QStringLiteral("ecole");
        QTest::newRow("several marks") << QStringLiteral("\u1EC7") << QStringLiteral("e");
        QTest::newRow("greek") << QStringLiteral("\u0391\u03b8\u03ae\u03bd\u03b1")
                               << QStringLiteral("\u03b1\u03b8\u03b7\u03bd\u03b1");
        QTest::newRow("beyond the basic plane kept") << QStringLiteral("\U0001F600 x") << QStringLiteral("\U0001F600x");
        QTest::newRow("blanks alone") << QStringLiteral(" \t ") << QString();
        QTest::newRow("punctuation kept") << QStringLiteral("O'Brien") << QStringLiteral("o'brien");
    }
    void comparableAnswer() {
        QFETCH(QString, answer);
        QFETCH(QString, comparable);
        QCOMPARE(::comparableAnswer(answer), comparable);
    }

    // Very weak below 28 bits, weak below 50, one finding per record; the record's user name and website are
    // words an estimate knows.
    void weakPasswords_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("website");
        QTest::addColumn<int>("kind"); // -1: no finding
        const QString user = QStringLiteral("someone@example.org");
        const QString site = QStringLiteral("bank.example");
        QTest::newRow("dictionary word") << QStringLiteral("password") << user << site
                                         << int(CheckFindingKind::VeryWeakPassword);
        QTest::newRow("between") << QStringLiteral("Tr0ub4dor&3") << user << site
                                 << int(CheckFindingKind::WeakPassword);
        QTest::newRow("strong") << strong(1) << user << site << -1;
        QTest::newRow("user name's word unknown") << QStringLiteral("Kestrelwood#Shop42") << user << site << -1;
        QTest::newRow("user name's word known")
            << QStringLiteral("Kestrelwood#Shop42") << QStringLiteral("kestrelwood@mail.example")
            << QStringLiteral("shop.example") << int(CheckFindingKind::VeryWeakPassword);
        QTest::newRow("website known") << QStringLiteral("shopexample!9") << user << QStringLiteral("shopexample")
                                       << int(CheckFindingKind::VeryWeakPassword);
    }
    void weakPasswords() {
        QFETCH(QString, password);
        QFETCH(QString, userName);
        QFETCH(QString, website);
        QFETCH(int, kind);
        const CheckReport report = checkBook({record(website, password, {}, userName)}, {kNow, false, {}});
        QCOMPARE(report.checked, 1);
        if (kind < 0) {
            QCOMPARE(report.findings.size(), 0);
            return;
        }
        QCOMPARE(report.findings.size(), 1);
        const CheckFinding& f = report.findings[0];
        QCOMPARE(int(f.kind), kind);
        QCOMPARE(f.record, 1);
        QCOMPARE(f.website, website);
        QVERIFY(f.bits <
                (kind == int(CheckFindingKind::VeryWeakPassword) ? VERY_WEAK_PASSWORD_BITS : WEAK_PASSWORD_BITS));
        QVERIFY(f.bits >= (kind == int(CheckFindingKind::VeryWeakPassword) ? 0 : VERY_WEAK_PASSWORD_BITS));
    }

    // Each record of a group of the same password names the others; empty passwords and ignored records (by the
    // caller's choice or by their own flag) are no part of any group; a password differing in case is another one.
    void reusedPasswords() {
        const QString shared = strong(7);
        QList<Record> records = {
            record(QStringLiteral("a.example"), shared),
            record(QStringLiteral("b.example"), strong(2)),
            record(QStringLiteral("c.example"), shared),
            record(QStringLiteral("d.example"), {}),
            record(QStringLiteral("e.example"), {}),
            record(QStringLiteral("f.example"), shared),
            record(QStringLiteral("g.example"), shared.toUpper()),
            record(QStringLiteral("h.example"), shared),
            record(QStringLiteral("i.example"), strong(2)),
            record(QStringLiteral("j.example"), shared),
        };
        records.last().extras.ignoredInCheck = true;
        const CheckReport report = checkBook(records, {kNow, false, {}}, [](int n) { return n == 8; });
        QCOMPARE(summary(report, CheckFindingKind::ReusedPassword),
                 QStringList({"1:0:3,6", "2:0:9", "3:0:1,6", "6:0:1,3", "9:0:2"}));
        QCOMPARE(report.checked, 8);
        QCOMPARE(report.ignored, 2);
        for (const CheckFinding& f : report.findings)
            QVERIFY(f.record != 8 && f.record != 10);
    }

    // Answers are the same ignoring case, blanks and accents, across any of the three questions; an empty answer
    // (or one of blanks) is never reused, nor one the same record alone holds twice.
    void reusedAnswers() {
        const QList<Record> records = {
            record(QStringLiteral("a.example"), {}, {QStringLiteral("M\u00fcller"), QStringLiteral("  "), {}}),
            record(QStringLiteral("b.example"), {}, {{}, QStringLiteral(" "), QStringLiteral("mu\u0308LLER ")}),
            record(QStringLiteral("c.example"), {}, {QStringLiteral("Mueller"), {}, {}}),
            record(QStringLiteral("d.example"), {}, {QStringLiteral("x9Tq!rv2#Lw"), QStringLiteral("X9tq!RV2#lw")}),
            record(QStringLiteral("e.example"), {}, {QStringLiteral("Mul ler"), QStringLiteral("MULLER")}),
            record(QStringLiteral("f.example"), {}, {QStringLiteral("muller")}),
        };
        const CheckReport report = checkBook(records, {kNow, false, {}}, [](int n) { return n == 6; });
        QCOMPARE(summary(report, CheckFindingKind::ReusedAnswer),
                 QStringList({"1:1:2,5", "2:3:1,5", "5:1:1,2", "5:2:1,2"}));
    }

    // A group of thousands costs each of its records no list of thousands: the first others are named, all counted.
    void largeGroupsNameTheFirstOthers() {
        QList<Record> records;
        for (int i = 0; i < 3000; ++i)
            records.append(record(QStringLiteral("s%1.example").arg(i), strong(1), {QStringLiteral("x7qp9vlm2kw")}));
        const CheckReport report = checkBook(records, {kNow, false, {}});
        QList<int> first;
        for (int n = 2; n <= MOST_NAMED_OTHERS + 1; ++n)
            first.append(n);
        for (const CheckFindingKind kind : {CheckFindingKind::ReusedPassword, CheckFindingKind::ReusedAnswer}) {
            const QList<CheckFinding> found = ofKind(report, kind);
            QCOMPARE(found.size(), 3000);
            QCOMPARE(found[0].others, first);
            first[0] = 1;
            QCOMPARE(found[1].others, first);
            first[0] = 2;
            for (const CheckFinding& f : found) {
                QCOMPARE(f.otherCount, 2999);
                QCOMPARE(f.others.size(), MOST_NAMED_OTHERS);
                QVERIFY(!f.others.contains(f.record));
            }
        }
    }

    // A guessable answer: a word, a name, a date or a year, or a low estimate; reused and guessable: both.
    void guessableAnswers_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("guessable");
        QTest::newRow("city") << QStringLiteral("Berlin") << true;
        QTest::newRow("city of two words") << QStringLiteral("New York") << true;
        QTest::newRow("name with accent") << QStringLiteral("M\u00fcller") << true;
        QTest::newRow("date") << QStringLiteral("12/05/1985") << true;
        QTest::newRow("year") << QStringLiteral("1985") << true;
        QTest::newRow("short") << QStringLiteral("qx") << true;
        QTest::newRow("user name") << QStringLiteral("kestrelwood") << true;
        QTest::newRow("random") << QStringLiteral("x7qp9vlm2kw") << false;
        QTest::newRow("sentence") << QStringLiteral("my cat ate 3 purple kiwis in Oslo") << false;
    }
    void guessableAnswers() {
        QFETCH(QString, answer);
        QFETCH(bool, guessable);
        const QList<Record> records = {
            record(QStringLiteral("a.example"), {}, {{}, answer, {}}, QStringLiteral("kestrelwood@mail.example")),
            record(QStringLiteral("b.example"), {}, {{}, {}, answer}, QStringLiteral("kestrelwood@mail.example")),
        };
        const CheckReport report = checkBook(records, {kNow, false, {}});
        QCOMPARE(summary(report, CheckFindingKind::GuessableAnswer),
                 guessable ? QStringList({"1:2:", "2:3:"}) : QStringList());
        QCOMPARE(summary(report, CheckFindingKind::ReusedAnswer), QStringList({"1:2:2", "2:3:1"}));
        for (const CheckFinding& f : ofKind(report, CheckFindingKind::GuessableAnswer))
            QVERIFY(f.bits >= 0);
    }

    // Old: the password's change time, or the record's creation when the password never changed, more than a year
    // back; only where the book keeps change times, never for an empty password.
    void oldPasswords() {
        const auto withTimes = [](const QString& website, const QString& password, qint64 created,
                                  qint64 passwordChanged) {
            Record r = record(website, password);
            r.identity.id = QByteArray(RECORD_ID_BYTES, 'i');
            r.identity.created = created;
            r.identity.changed.fill(created);
            r.identity.changed[std::size_t(RecordField::Password)] = passwordChanged;
            return r;
        };
        const qint64 old = kNow - OLD_PASSWORD_AGE_MS - kDay;
        const qint64 recent = kNow - OLD_PASSWORD_AGE_MS + kDay;
        const QList<Record> records = {
            withTimes(QStringLiteral("a.example"), strong(1), old, old),
            withTimes(QStringLiteral("b.example"), strong(2), old, recent),
            withTimes(QStringLiteral("c.example"), strong(3), old, 0),
            withTimes(QStringLiteral("d.example"), strong(4), recent, 0),
            withTimes(QStringLiteral("e.example"), {}, old, old),
            withTimes(QStringLiteral("f.example"), strong(6), recent - 2 * kDay, recent - 2 * kDay),
        };
        const CheckReport report = checkBook(records, {kNow, true, {}});
        const QList<CheckFinding> found = ofKind(report, CheckFindingKind::OldPassword);
        QCOMPARE(found.size(), 3);
        QCOMPARE(found[0].record, 1);
        QCOMPARE(found[0].changed, old);
        QCOMPARE(found[1].record, 3);
        QCOMPARE(found[1].changed, old);
        QCOMPARE(found[2].record, 6);
        QCOMPARE(report.findings.size(), 3);
        QCOMPARE(ofKind(checkBook(records, {kNow, false, {}}), CheckFindingKind::OldPassword).size(), 0);
    }

    // The passwords found in the breach list, with how often; a list that cannot be read or that is met out of
    // order is named in the report, and the rest of the check goes on.
    void breachedPasswords_data() {
        QTest::addColumn<QString>("list"); // "good", "missing", "disorder"
        QTest::newRow("good") << QStringLiteral("good");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("disorder") << QStringLiteral("disorder");
    }
    void breachedPasswords() {
        QFETCH(QString, list);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("breaches.txt"));
        const QList<Record> records = {
            record(QStringLiteral("a.example"), strong(1)),
            record(QStringLiteral("b.example"), QStringLiteral("password")),
            record(QStringLiteral("c.example"), strong(3)),
            record(QStringLiteral("d.example"), {}),
        };
        QList<QByteArray> lines;
        for (const QString& p : {strong(3), QStringLiteral("password"), strong(99), QStringLiteral("")})
            lines.append(QCryptographicHash::hash(p.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
        std::sort(lines.begin(), lines.end());
        if (list == QLatin1String("disorder"))
            std::reverse(lines.begin(), lines.end());
        if (list != QLatin1String("missing")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            for (const QByteArray& line : lines) {
                const QByteArray hash =
                    QCryptographicHash::hash("password", QCryptographicHash::Sha1).toHex().toUpper();
                file.write(line + (line == hash ? ":9545824\r\n" : ":17\r\n"));
            }
        }
        const CheckReport report = checkBook(records, {kNow, false, path});
        QCOMPARE(ofKind(report, CheckFindingKind::VeryWeakPassword).size(), 1);
        const QList<CheckFinding> found = ofKind(report, CheckFindingKind::BreachedPassword);
        if (list == QLatin1String("good")) {
            QCOMPARE(report.breachListError, QString());
            QCOMPARE(found.size(), 2);
            QCOMPARE(found[0].record, 2);
            QCOMPARE(found[0].breachCount, 9545824);
            QCOMPARE(found[1].record, 3);
            QCOMPARE(found[1].breachCount, 17);
        } else {
            QVERIFY(!report.breachListError.isEmpty());
            QVERIFY(list != QLatin1String("disorder") || report.breachListError.contains(QLatin1String("near byte")));
            QVERIFY(!report.breachListError.contains(QLatin1String("password")));
        }
    }

    // One note for the book, naming every record that keeps a one-time code beside a password.
    void oneTimeCodeBeside() {
        QList<Record> records = {
            record(QStringLiteral("a.example"), strong(1)), record(QStringLiteral("b.example"), strong(2)),
            record(QStringLiteral("c.example"), {}),        record(QStringLiteral("d.example"), strong(4)),
            record(QStringLiteral("e.example"), strong(5)),
        };
        for (int i : {1, 2, 3, 4})
            records[i].extras.oneTimeCode = QStringLiteral("JBSWY3DPEHPK3PXP");
        const CheckReport report = checkBook(records, {kNow, false, {}}, [](int n) { return n == 5; });
        QCOMPARE(report.findings.size(), 1);
        QCOMPARE(report.findings[0].kind, CheckFindingKind::OneTimeCodeBeside);
        QCOMPARE(report.findings[0].record, 0);
        QCOMPARE(report.findings[0].records, QList<int>({2, 4}));
        for (int i : {1, 3, 4})
            records[i].extras.oneTimeCode.clear();
        QCOMPARE(checkBook(records, {kNow, false, {}}).findings.size(), 0);
    }

    // The findings come by kind in the order of the kinds, then by record, then by answer.
    void order() {
        const QList<Record> records = {
            record(QStringLiteral("a.example"), QStringLiteral("Tr0ub4dor&3"), {QStringLiteral("x7qp9vlm2kw")}),
            record(QStringLiteral("b.example"), QStringLiteral("qwerty"),
                   {{}, QStringLiteral("Berlin"), QStringLiteral("X7QP9VLM2KW")}),
            record(QStringLiteral("c.example"), QStringLiteral("qwerty"), {QStringLiteral("berlin")}),
        };
        const CheckReport report = checkBook(records, {kNow, false, {}});
        QStringList got;
        for (const CheckFinding& f : report.findings)
            got.append(QStringLiteral("%1/%2/%3").arg(int(f.kind)).arg(f.record).arg(f.answer));
        const auto row = [](CheckFindingKind kind, int record, int answer) {
            return QStringLiteral("%1/%2/%3").arg(int(kind)).arg(record).arg(answer);
        };
        QCOMPARE(got, QStringList({
                          row(CheckFindingKind::VeryWeakPassword, 2, 0),
                          row(CheckFindingKind::VeryWeakPassword, 3, 0),
                          row(CheckFindingKind::ReusedPassword, 2, 0),
                          row(CheckFindingKind::ReusedPassword, 3, 0),
                          row(CheckFindingKind::ReusedAnswer, 1, 1),
                          row(CheckFindingKind::ReusedAnswer, 2, 2),
                          row(CheckFindingKind::ReusedAnswer, 2, 3),
                          row(CheckFindingKind::ReusedAnswer, 3, 1),
                          row(CheckFindingKind::WeakPassword, 1, 0),
                          row(CheckFindingKind::GuessableAnswer, 2, 2),
                          row(CheckFindingKind::GuessableAnswer, 3, 1),
                      }));
    }

    // Progress comes at least every 256 records and at the end; false stops the check with what it found so far.
    void progressAndCancel() {
        QList<Record> records;
        for (int i = 0; i < 1000; ++i)
            records.append(record(QStringLiteral("s%1.example").arg(i), i % 2 ? strong(i) : QStringLiteral("qwerty")));
        QList<int> calls;
        const CheckReport all = checkBook(records, {kNow, false, {}}, {}, [&](int done, int total) {
            calls.append(done);
            return total == 1000;
        });
        QVERIFY(!all.cancelled);
        QCOMPARE(all.checked, 1000);
        QCOMPARE(calls.last(), 1000);
        int before = 0;
        for (int done : calls) {
            QVERIFY(done - before <= 256);
            before = done;
        }
        const CheckReport stopped = checkBook(records, {kNow, false, {}}, {}, [](int done, int) { return done < 512; });
        QVERIFY(stopped.cancelled);
        QVERIFY(stopped.checked >= 256 && stopped.checked < 1000);
        const QList<CheckFinding> weak = ofKind(stopped, CheckFindingKind::VeryWeakPassword);
        QCOMPARE(weak.size(), stopped.checked / 2);
        QVERIFY(
            std::all_of(weak.begin(), weak.end(), [&](const CheckFinding& f) { return f.record <= stopped.checked; }));
    }
};

QTEST_GUILESS_MAIN(TestBookCheck)
#include "tst_book_check.moc"
