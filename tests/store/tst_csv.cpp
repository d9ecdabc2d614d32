// Comma-separated values read and written as RFC 4180 says: quoted commas, doubled quotes and line breaks, the
// three kinds of line end, a byte-order mark; and every file that is no CSV text refused with the line at fault.

#include "store/csv.h"
#include "store/outside_text.h"
#include "store_fixture.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(CsvError::Kind)
Q_DECLARE_METATYPE(CsvEncoding)

namespace {
using Kind = CsvError::Kind;
using Rows = QList<QStringList>;

Rows fieldsOf(const CsvTable& table) {
    Rows rows;
    for (const CsvRow& row : table.rows)
        rows.append(row.fields);
    return rows;
}

QList<qint64> linesOf(const CsvTable& table) {
    QList<qint64> lines;
    for (const CsvRow& row : table.rows)
        lines.append(row.line);
    return lines;
}
} // namespace

class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void writtenRowsReadBack();
    void boundedFile_data();
    void boundedFile();
    void outsideTextQuotedShortly_data();
    void outsideTextQuotedShortly();
};

void TestCsv::parse_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<CsvEncoding>("encoding");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<qint64>>("lines");
    const auto utf8 = CsvEncoding::Utf8;
    QTest::newRow("quoted comma and doubled quote")
        << QByteArray("a,\"b,c\",\"d\"\"e\"\r\n") << utf8 << Rows{{"a", "b,c", "d\"e"}} << QList<qint64>{1};
    QTest::newRow("line break inside a quoted field") << QByteArray("\"x\r\ny\",z\r\nnext,1\r\n") << utf8
                                                      << Rows{{"x\r\ny", "z"}, {"next", "1"}} << QList<qint64>{1, 3};
    QTest::newRow("LF line ends") << QByteArray("a,b\nc,d\n") << utf8 << Rows{{"a", "b"}, {"c", "d"}}
                                  << QList<qint64>{1, 2};
    QTest::newRow("CR line ends") << QByteArray("a,b\r\"c\rd\",e\rf") << utf8 << Rows{{"a", "b"}, {"c\rd", "e"}, {"f"}}
                                  << QList<qint64>{1, 2, 4};
    QTest::newRow("byte-order mark skipped")
        << QByteArray("\xEF\xBB\xBFname,url\n") << utf8 << Rows{{"name", "url"}} << QList<qint64>{1};
    QTest::newRow("empty line and empty fields")
        << QByteArray("a,,\n\nb,\n") << utf8 << Rows{{"a", "", ""}, {""}, {"b", ""}} << QList<qint64>{1, 2, 3};
    QTest::newRow("as many fields as may be")
        << QByteArray(CSV_FIELDS_PER_ROW_MAX - 1, ',') << utf8 << Rows{QStringList(CSV_FIELDS_PER_ROW_MAX, QString())}
        << QList<qint64>{1};
    QTest::newRow("no line end at the end") << QByteArray("a,\"b\"") << utf8 << Rows{{"a", "b"}} << QList<qint64>{1};
    QTest::newRow("quote inside a plain field kept")
        << QByteArray("5\" disk,x\n") << utf8 << Rows{{"5\" disk", "x"}} << QList<qint64>{1};
    QTest::newRow("blanks kept") << QByteArray(" a , \" b \" \n") << utf8 << Rows{{" a ", " \" b \" "}}
                                 << QList<qint64>{1};
    QTest::newRow("UTF-8") << QByteArray("\xC3\x9C\x62\x65r,\xE2\x82\xAC,\xF0\x9F\x94\x91\n") << utf8
                           << Rows{{QString::fromUtf8("Über"), QString::fromUtf8("€"), QString::fromUtf8("🔑")}}
                           << QList<qint64>{1};
    QTest::newRow("Windows-1252") << QByteArray("\xC9t\xE9,\x80\n") << CsvEncoding::Windows1252
                                  << Rows{{QString::fromUtf8("Été"), QString::fromUtf8("€")}} << QList<qint64>{1};
}

void TestCsv::parse() {
    QFETCH(QByteArray, bytes);
    QFETCH(CsvEncoding, encoding);
    QFETCH(Rows, rows);
    QFETCH(QList<qint64>, lines);
    const CsvTable table = parseCsv(bytes, encoding);
    QVERIFY2(table.ok(), qPrintable(table.error.message));
    QCOMPARE(fieldsOf(table), rows);
    QCOMPARE(linesOf(table), lines);
}

void TestCsv::refused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("expected"); // what the message says was expected
    QTest::newRow("quote never closed") << QByteArray("a,b\nc,\"d\ne\n") << Kind::BadQuote << qint64(2)
                                        << QStringLiteral("closing double quote");
    QTest::newRow("text after the closing quote")
        << QByteArray("a\n\"b\"x,c\n") << Kind::BadQuote << qint64(2) << QStringLiteral("expected a comma");
    QTest::newRow("lines counted across quoted line breaks") << QByteArray("\"a\r\nb\rc\"\r\nx,\"y\n") << Kind::BadQuote
                                                             << qint64(4) << QStringLiteral("closing double quote");
    QTest::newRow("more fields than any export has")
        << QByteArray("a,b\n") + QByteArray("x,").repeated(CSV_FIELDS_PER_ROW_MAX) + "\n"
        << Kind::TooManyFields << qint64(2) << QStringLiteral("a few dozen fields");
    QTest::newRow("NUL byte") << QByteArray("a,b\nc\0d\n", 8) << Kind::Binary << qint64(2)
                              << QStringLiteral("not binary data");
    QTest::newRow("control character") << QByteArray("PK\x03\x04") << Kind::Binary << qint64(1)
                                       << QStringLiteral("not binary data");
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE"
                                          "a\0",
                                          4)
                            << Kind::Binary << qint64(1) << QStringLiteral("UTF-16");
    QTest::newRow("Windows-1252 read as UTF-8")
        << QByteArray("a\r\nb\r\n\xE9t\xE9\r\n") << Kind::NotUtf8 << qint64(3) << QStringLiteral("Windows-1252");
    QTest::newRow("overlong UTF-8") << QByteArray("\xC0\xAF") << Kind::NotUtf8 << qint64(1) << QStringLiteral("UTF-8");
    QTest::newRow("UTF-8 cut short") << QByteArray("ab\n\xE2\x82") << Kind::NotUtf8 << qint64(2)
                                     << QStringLiteral("UTF-8");
    QTest::newRow("surrogate in UTF-8") << QByteArray("\xED\xA0\x80") << Kind::NotUtf8 << qint64(1)
                                        << QStringLiteral("UTF-8");
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << Kind::NotUtf8 << qint64(1)
                                   << QStringLiteral("UTF-8");
}

void TestCsv::refused() {
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QFETCH(qint64, line);
    QFETCH(QString, expected);
    const CsvTable table = parseCsv(bytes, CsvEncoding::Utf8);
    QCOMPARE(table.error.kind, kind);
    QCOMPARE(table.error.line, line);
    QVERIFY2(table.error.message.startsWith(QStringLiteral("Line %1").arg(line)), qPrintable(table.error.message));
    QVERIFY2(table.error.message.contains(expected), qPrintable(table.error.message));
    QVERIFY(table.rows.isEmpty());
}

void TestCsv::writtenRowsReadBack() {
    const QStringList fields = {QStringLiteral("plain"), QStringLiteral("a,b"),        QStringLiteral("say \"hi\""),
                                QStringLiteral(" lead"), QStringLiteral("two\nlines"), QString(),
                                QString::fromUtf8("€ü🔑")};
    QByteArray out;
    appendCsvRow(out, fields);
    appendCsvRow(out, {QStringLiteral("last")});
    QCOMPARE(out, QByteArray(
                      "plain,\"a,b\",\"say \"\"hi\"\"\",\" lead\",\"two\nlines\",,\xE2\x82\xAC\xC3\xBC\xF0\x9F\x94\x91"
                      "\r\nlast\r\n"));
    const CsvTable table = parseCsv(out, CsvEncoding::Utf8);
    QVERIFY2(table.ok(), qPrintable(table.error.message));
    QCOMPARE(fieldsOf(table), (Rows{fields, {QStringLiteral("last")}}));
}

void TestCsv::boundedFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("pipe") << "pipe"
                          << "not a regular file";
    QTest::newRow("directory") << "directory"
                               << "not a regular file";
    QTest::newRow("larger than 64 MiB") << "large"
                                        << "64 MiB";
    QTest::newRow("exactly 64 MiB is read") << "limit"
                                            << "";
}

void TestCsv::boundedFile() {
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    StoreFixture fx;
    const QString path = fx.dir() + QStringLiteral("/export.csv");
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    } else if (kind == QLatin1String("directory")) {
        QVERIFY(QDir().mkdir(path));
    } else if (kind != QLatin1String("missing")) {
        // A header, then blanks up to the size (a sparse file would read as NUL bytes).
        const qint64 size = CSV_FILE_MAX_BYTES + (kind == QLatin1String("large") ? 1 : 0);
        QByteArray bytes("name,url\n");
        bytes.append(size - bytes.size(), ' ');
        writeFile(path, bytes);
    }
    const CsvTable table = readCsvFile(path, CsvEncoding::Utf8);
    if (expected.isEmpty()) {
        QVERIFY2(table.ok(), qPrintable(table.error.message));
        QCOMPARE(table.rows.size(), 2);
        return;
    }
    QCOMPARE(table.error.kind, Kind::Unreadable);
    QVERIFY2(table.error.message.contains(path) && table.error.message.contains(expected),
             qPrintable(table.error.message));
}

void TestCsv::outsideTextQuotedShortly_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    const QString ellipsis = QString::fromUtf8("…");
    const QString key = QString::fromUtf8("🔑"); // two UTF-16 code units
    QTest::newRow("short") << QStringLiteral("name,url") << QStringLiteral("name,url");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("200 characters whole") << QString(200, u'x') << QString(200, u'x');
    QTest::newRow("201 cut") << QString(201, u'x') << QString(199, u'x') + ellipsis;
    QTest::newRow("many megabytes cut") << QString(8 << 20, u'y') << QString(199, u'y') + ellipsis;
    // The cut would fall between the two halves of a pair: the pair goes whole.
    QTest::newRow("surrogate pair at the cut")
        << QString(198, u'x') + key + QStringLiteral("tail") << QString(198, u'x') + ellipsis;
    QTest::newRow("surrogate pair before the cut")
        << QString(197, u'x') + key + QStringLiteral("tail") << QString(197, u'x') + key + ellipsis;
}

void TestCsv::outsideTextQuotedShortly() {
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    const QString shown = quoteOutsideText(text);
    QCOMPARE(shown, quoted);
    QVERIFY(shown.size() <= OUTSIDE_TEXT_SHOWN_MAX);
}

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
