// Logins brought in from the CSV layouts people export, and taken out in this program's own: each layout recognised
// by its header and mapped to the record's fields, every row that is not added listed with its line and reason, and
// an export imported into an empty book gives back the same records.

#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/book_records.h"
#include "store/login_export.h"
#include "store/login_import.h"
#include "store/outside_text.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/record_rewriter.h"
#include "store_fixture.h"

#include <QtTest>

// Runs the CSV import planner and the exporter on fixture files, literal bytes and temporary
// books, and compares the plan, the messages and the bytes on disk with expected values. Planning
// and filing are separate steps: planImport or planImportFile turns rows into records and skipped
// rows, and the book changes when addRecords gets those records. The slots ending in _data fill
// tables whose columns the slot of the same name fetches, so names and types must agree in both.
// Tests share no book, since their folders come from StoreFixture objects local to each test.
Q_DECLARE_METATYPE(ImportSkip)

namespace {
using Skips = QList<std::pair<qint64, ImportSkip>>;

// Fields it does not set, the security questions and answers, stay as a fresh Record has them, so
// comparing whole records also shows that an import put nothing there. Notes go to Item1, the
// field the layouts' note columns map to.
Record login(const QString& website, const QString& url, const QString& user, const QString& password,
             const QString& notes = QString()) {
    Record r;
    r[RecordField::Website] = website;
    r[RecordField::WebLocation] = url;
    r[RecordField::UserName] = user;
    r[RecordField::Password] = password;
    r[RecordField::Item1] = notes;
    return r;
}

// The comma and the double quotes force CSV to quote this field and double its quotes, so a parser
// that splits at commas or keeps the doubled quotes gives another website.
const QString kBank = QStringLiteral("Bank, \"Main\"");
const QString kBankUrl = QStringLiteral("https://bank.example.com/login");
const QString kPassword = QStringLiteral("p\"w,1");
// A line break inside a CSV field comes out of the import as " | ", so this is the expected form
// of notes that take two lines in the file.
const QString kNotes = QStringLiteral("first line | second line");

Record bankWithNotes() {
    return login(kBank, kBankUrl, QStringLiteral("alice"), kPassword, kNotes);
}
// Layouts without notes carry the line break in the name.
Record bankBranch() {
    return login(kBank + QStringLiteral(" | Branch"), kBankUrl, QStringLiteral("alice"), kPassword);
}
Record mail(const QString& website = QStringLiteral("Mail")) {
    return login(website, QStringLiteral("https://mail.example.org/"), QStringLiteral("bob"), QStringLiteral("secret"));
}

// A record of a protected book, with extras.
Record entry(const QString& website, const QString& url, const QString& user, const QString& password,
             const QString& notes, const QString& code = {}, const QStringList& urls = {},
             const std::vector<OwnField>& own = {}, const QStringList& tags = {}) {
    Record r = login(website, url, user, password);
    r.extras.notes = notes;
    r.extras.oneTimeCode = code;
    r.extras.webLocations = urls;
    r.extras.ownFields = own;
    r.extras.tags = tags;
    return r;
}

const QString kSecret = QStringLiteral("JBSWY3DPEHPK3PXP");
const QString kTwoLines = QStringLiteral("first line\nsecond line");

Record bankEntry(const QString& code = kSecret, const QStringList& urls = {}, const std::vector<OwnField>& own = {},
                 const QStringList& tags = {}) {
    return entry(kBank, kBankUrl, QStringLiteral("alice"), kPassword, kTwoLines, code, urls, own, tags);
}
Record shoppingNote(const QStringList& tags = {}) {
    return entry(QStringLiteral("Shopping list"), {}, {}, {}, QStringLiteral("eggs, milk"), {}, {}, {}, tags);
}

// Leaves out the text of a skipped row, which rowsNotAdded compares by itself, and keeps the
// plan's order, so the right rows in a wrong order fail too.
Skips skipsOf(const ImportPlan& plan) {
    Skips skips;
    for (const SkippedRow& row : plan.skipped)
        skips.append({row.line, row.reason});
    return skips;
}

// The records as rows of a layout that carries the login columns and notes alone (no field holds a comma or quote).
QByteArray loginColumns(const QList<Record>& records) {
    QByteArray csv = "name,url,username,password,note\r\n";
    for (const Record& r : records)
        csv += QStringList{r[RecordField::Website], r[RecordField::WebLocation], r[RecordField::UserName],
                           r[RecordField::Password], r[RecordField::Item1]}
                   .join(QLatin1Char(','))
                   .toUtf8() +
               "\r\n";
    return csv;
}

// A protected book, with the faces a test changes it through.
struct ProtectedBook {
    StoreFixture fixture;
    std::shared_ptr<BookKey> key = std::make_shared<BookKey>();
    RecordFile file{fixture.dir(), key};
    RecordRewriter rewriter{fixture.dir(), key};
    BookProtection protection{fixture.dir(), key};

    ProtectedBook() {
        [&] { QVERIFY(protection.setMasterPassword(QStringLiteral("pw"), TEST_KDF_COST).ok()); }();
    }
    QList<Record> records(DeletionMarks* marks = nullptr) const {
        const StoreResult<QList<Record>> all = readAllRecords(file, marks);
        [&] { QVERIFY2(all.ok(), all.ok() ? "" : qPrintable(all.error().message)); }();
        return all.ok() ? all.value() : QList<Record>();
    }
    DeletionMarks marks() const {
        DeletionMarks marks;
        records(&marks);
        return marks;
    }
};

// For input whose header is expected to be known. An error is recorded as a test failure, yet the
// plan is still returned, so the caller's comparisons go on with whatever it holds.
ImportPlan planned(const QByteArray& csv, const QList<Record>& book = {}, bool anyCharacter = false) {
    const ImportPlanResult result = planImport(parseCsv(csv, CsvEncoding::Utf8), book, anyCharacter);
    // QVERIFY2 leaves its function with a bare return, which does not compile in one that returns
    // an ImportPlan; the lambda, called at once, gives it a void function to leave.
    [&] { QVERIFY2(result.ok(), qPrintable(result.error.message)); }();
    return result.plan;
}
} // namespace

class TestLoginImport : public QObject {
    Q_OBJECT

private slots:
    void layouts_data();
    void layouts();
    void toolLayouts_data();
    void toolLayouts();
    void columnsInAnyOrder_data();
    void columnsInAnyOrder();
    void plainBookSaysWhatIsLost();
    void sameLoginAcrossSources();
    void registrableDomains_data();
    void registrableDomains();
    void oneTimeCodes_data();
    void oneTimeCodes();
    void unknownHeader_data();
    void unknownHeader();
    void messagesQuoteOutsideTextShortly_data();
    void messagesQuoteOutsideTextShortly();
    void rowsNotAdded_data();
    void rowsNotAdded();
    void duplicatesAreTheSameLogin_data();
    void duplicatesAreTheSameLogin();
    void ownExportIdentities();
    void exportImportRoundTrip();
    void ownExportMarksIntoItsBook();
    void exportLayout();
    void spreadsheetSafeFields_data();
    void spreadsheetSafeFields();
    void exportFailureLeavesFile();
    void importIsOneWrite();
};

void TestLoginImport::layouts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<Skips>("skipped");
    QTest::addColumn<qint64>("joinedLine");

    const auto row = [](const char* file, QList<Record> records, QList<qint64> lines, Skips skipped = {}) {
        QTest::newRow(file) << QString::fromLatin1(file) << records << lines << skipped << lines.first();
    };
    row("layout-name-url-note.csv", {bankWithNotes(), mail()}, {2, 4});
    row("layout-name-url.csv", {bankBranch(), mail()}, {2, 4});
    // No name column: the website is the web location's host.
    Record realm = login(QStringLiteral("bank.example.com"), kBankUrl, QStringLiteral("alice"),
                         kPassword + QStringLiteral(" | x"));
    row("layout-url-realm.csv", {realm, mail(QStringLiteral("mail.example.org"))}, {2, 4});
    // A secure note is a record: its title the website, its text the notes.
    const Record shopping = login(QStringLiteral("Shopping list"), {}, {}, {}, QStringLiteral("eggs, milk"));
    row("layout-folder-type.csv", {bankWithNotes(), shopping, mail()}, {2, 4, 5});
    row("layout-group-title.csv", {bankWithNotes(), mail()}, {2, 4});
    row("layout-title-tags.csv", {bankWithNotes(), mail()}, {2, 4});
    row("layout-url-totp-extra.csv",
        {bankWithNotes(),
         login(QStringLiteral("Server note"), {}, {}, {}, QStringLiteral("NoteType:Server, Hostname:db")), mail()},
        {2, 4, 5});
    row("layout-url-extra.csv", {bankWithNotes(), mail()}, {2, 4});
    row("layout-title-notes-otpauth.csv", {bankWithNotes(), mail()}, {2, 4});
    row("layout-title-url.csv", {bankBranch(), mail()}, {2, 4});
    Record own = bankWithNotes();
    own[RecordField::SecurityQuestion1] = QStringLiteral("First pet?");
    own[RecordField::Answer1] = QStringLiteral("Rex, the \"dog\"");
    row("layout-own.csv", {own, mail()}, {2, 4});
}

void TestLoginImport::layouts() {
    QFETCH(QString, file);
    QFETCH(QList<Record>, records);
    QFETCH(QList<qint64>, lines);
    QFETCH(Skips, skipped);
    QFETCH(qint64, joinedLine);
    const QString path = QFINDTESTDATA(QStringLiteral("store/csv/") + file);
    QVERIFY2(!path.isEmpty(), qPrintable(file));
    StoreFixture fx;
    const ImportPlanResult result = planImportFile(path, CsvEncoding::Utf8, RecordFile(fx.dir(), nullptr), false);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    const ImportPlan& plan = result.plan;
    QVERIFY(!plan.layout.isEmpty());
    QCOMPARE(plan.rowsTotal, qint64(records.size() + skipped.size()));
    QCOMPARE(plan.records, records);
    QCOMPARE(plan.recordLines, lines);
    QCOMPARE(skipsOf(plan), skipped);
    QCOMPARE(plan.joinedLines, QList<qint64>{joinedLine});
}

// Each tool's export into a protected book: every column lands in a field or an extra, and the rows that are no
// entry, in the trash, the same login again or cut short are not added.
void TestLoginImport::toolLayouts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QList<qint64>>("lines");
    QTest::addColumn<Skips>("skipped");
    QTest::addColumn<qint64>("codesKept");
    QTest::addColumn<qint64>("created"); // of the first record; 0: the source gives no times
    QTest::addColumn<qint64>("changed");

    const QString hotp = QStringLiteral("otpauth://hotp/Mail:bob?secret=JBSWY3DPEHPK3PXP&counter=1");
    const Record mailLogin = login(QStringLiteral("Mail"), QStringLiteral("https://mail.example.org/"),
                                   QStringLiteral("bob"), QStringLiteral("secret"));
    Record dashMail = mailLogin;
    dashMail.extras.ownFields = {{QStringLiteral("otpSecret"), hotp, true}};
    // The published sample's rows first: no web location, one without a scheme, a comma inside a field, and a row
    // whose user name is in the second user name column.
    const QString email = QStringLiteral("email@example.com");
    const auto title = [](const char* url, const QString& user, const char* password) {
        return login(QStringLiteral("title"), QString::fromLatin1(url), user, QString::fromLatin1(password));
    };
    Record quoted = title("https://www.title.com/accounts/edit", email, "this contains `,` so it's in quotes");
    quoted.extras.tags = QStringList{QString::fromUtf8("Geschäftlich")};
    QTest::newRow("Dashlane")
        << "tool-dashlane.csv"
        << "Dashlane export"
        << QList<Record>{login(QStringLiteral("service"), {}, email, QStringLiteral("p4assw0rd")),
                         title("title.com", email, "v3rys3cur3"),
                         title("title.com", QStringLiteral("justausername"), "dontleakme"),
                         quoted,
                         title("https://title.com/account/register", QStringLiteral("username"), "p4assw0rd"),
                         bankEntry(kSecret, {}, {{"username2", "alice.work", false}}, {"Finance"}),
                         dashMail}
        << QList<qint64>{2, 3, 4, 5, 6, 7, 9} << Skips{{10, ImportSkip::Empty}} << qint64(1) << qint64(0) << qint64(0);

    const QString totp = QStringLiteral("otpauth://totp/Bank:alice?secret=JBSWY3DPEHPK3PXP&issuer=Bank");
    Record protonMail = mailLogin;
    protonMail[RecordField::UserName] = QStringLiteral("bob@example.org");
    protonMail.extras.tags = QStringList{"Work"};
    QTest::newRow("Proton Pass") << "tool-proton-pass.csv"
                                 << "Proton Pass export"
                                 << QList<Record>{bankEntry(totp, {}, {{"email", "alice@example.com", false}},
                                                            {"Personal"}),
                                                  shoppingNote({"Personal"}), protonMail}
                                 << QList<qint64>{2, 4, 5} << Skips{{6, ImportSkip::Duplicate}} << qint64(0)
                                 << qint64(1700000000000) << qint64(1700003600000);

    Record card = entry(QStringLiteral("Visa"), {}, {}, {}, {}, {}, {},
                        {{"cardholdername", "Alice Example", false},
                         {"cardnumber", "4111111111111111", true},
                         {"cvc", "123", true},
                         {"pin", "4321", true},
                         {"expirydate", "12/29", false}},
                        {"Finance", "credit_card"});
    QTest::newRow("NordPass") << "tool-nordpass.csv"
                              << "NordPass export"
                              << QList<Record>{bankEntry({}, {"https://m.bank.example.com"}, {}, {"Finance"}), card}
                              << QList<qint64>{2, 4} << Skips{{5, ImportSkip::NotLogin}} << qint64(0) << qint64(0)
                              << qint64(0);

    // The published sample's row first: an entry without a note ends with its last pair.
    QTest::newRow("Enpass")
        << "tool-enpass.csv"
        << "Enpass export"
        << QList<Record>{login(QStringLiteral("google.com"), QStringLiteral("https://accounts.google.com"),
                               QStringLiteral("some.user@gmail.com"), QStringLiteral("super_secret")),
                         bankEntry(kSecret, {}, {{"PIN", "1234", true}}), shoppingNote(), mailLogin}
        << QList<qint64>{2, 3, 5, 6} << Skips{{7, ImportSkip::Duplicate}} << qint64(0) << qint64(0) << qint64(0);

    QTest::newRow("KeePass 2") << "tool-keepass2.csv"
                               << "KeePass 2 export" << QList<Record>{bankEntry({}), mailLogin} << QList<qint64>{2, 4}
                               << Skips{{5, ImportSkip::Empty}} << qint64(0) << qint64(0) << qint64(0);

    Record counter = login(QStringLiteral("Counter"), QStringLiteral("https://vpn.example.net"),
                           QStringLiteral("carol"), QStringLiteral("pw"));
    counter.extras.ownFields = {{"TOTP", "otpauth://hotp/VPN:carol?secret=JBSWY3DPEHPK3PXP&counter=0", true},
                                {"Icon", "0", false}};
    QTest::newRow("KeePassXC, Recycle Bin and HOTP")
        << "tool-keepassxc.csv"
        << "KeePassXC export"
        << QList<Record>{bankEntry(QStringLiteral("otpauth://totp/Bank:alice?secret=JBSWY3DPEHPK3PXP&period=30&"
                                                  "digits=6&issuer=Bank"),
                                   {}, {{"Icon", "0", false}}, {"Finance"}),
                         counter}
        << QList<qint64>{2, 5} << Skips{{4, ImportSkip::Trashed}} << qint64(1)
        << qint64(QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9), Qt::UTC).toMSecsSinceEpoch())
        << qint64(QDateTime(QDate(2024, 1, 2), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());

    Record bitMail = mailLogin;
    bitMail.extras.ownFields = {{"login_totp", "not a code", true}};
    // The documented sample's rows first; its note is a field short of the header.
    Record twitter = login(QStringLiteral("Twitter"), QStringLiteral("twitter.com"), QStringLiteral("me@example.com"),
                           QStringLiteral("password123"));
    twitter.extras.tags = QStringList{"Social", "favourite"};
    Record evga = login(QStringLiteral("EVGA"), QStringLiteral("https://www.evga.com/support/login.asp"),
                        QStringLiteral("hello@bitwarden.com"), QStringLiteral("fakepassword"));
    evga.extras.ownFields = {{"login_totp", "TOTPSEED123", true}};
    Record myBank = entry(QStringLiteral("My Bank"), QStringLiteral("https://www.wellsfargo.com/home.jhtml"),
                          QStringLiteral("john.smith"), QStringLiteral("password123456"),
                          QStringLiteral("Bank PIN is 1234"), {}, {}, {{"PIN", "1234", true}});
    const Record myNote = entry(QStringLiteral("My Note"), {}, {}, {}, QStringLiteral("This is a secure note."));
    QTest::newRow("Bitwarden, custom fields and several web locations")
        << "tool-bitwarden.csv"
        << "Bitwarden export"
        << QList<Record>{twitter,
                         evga,
                         myBank,
                         myNote,
                         bankEntry(kSecret, {"https://m.bank.example.com"}, {{"PIN", "1234", true}},
                                   {"Finance", "favourite"}),
                         shoppingNote(),
                         bitMail}
        << QList<qint64>{2, 3, 4, 5, 6, 8, 9} << Skips{{10, ImportSkip::Duplicate}} << qint64(2) << qint64(0)
        << qint64(0);
}

void TestLoginImport::toolLayouts() {
    QFETCH(QString, file);
    QFETCH(QString, tool);
    QFETCH(QList<Record>, records);
    QFETCH(QList<qint64>, lines);
    QFETCH(Skips, skipped);
    QFETCH(qint64, codesKept);
    QFETCH(qint64, created);
    QFETCH(qint64, changed);
    const QString path = QFINDTESTDATA(QStringLiteral("store/csv/") + file);
    QVERIFY2(!path.isEmpty(), qPrintable(file));
    StoreFixture fx;
    const ImportPlanResult result = planImportFile(path, CsvEncoding::Utf8, RecordFile(fx.dir(), nullptr), true);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    const ImportPlan& plan = result.plan;
    QCOMPARE(plan.layout, tool);
    QCOMPARE(plan.records.size(), records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        QCOMPARE(plan.records.at(i).fields, records.at(i).fields);
        QCOMPARE(plan.records.at(i).extras.ownFields, records.at(i).extras.ownFields);
        QCOMPARE(plan.records.at(i).extras, records.at(i).extras);
    }
    QCOMPARE(plan.recordLines, lines);
    QCOMPARE(skipsOf(plan), skipped);
    QCOMPARE(plan.codesKept, codesKept);
    QCOMPARE(plan.notesWithLineBreaks, 1);
    QVERIFY(plan.joinedLines.isEmpty());
    QVERIFY(plan.unusedColumns.isEmpty());
    // The source's times are the record's; without them the book gives the record its own as it files it.
    const RecordIdentity& identity = plan.records.first().identity;
    QCOMPARE(identity.created, created);
    QCOMPARE(identity.lastChanged(), changed);
    QCOMPARE(identity.isEmpty(), created == 0);
}

// A known layout is known by its columns: in another order, with a column more, or separated by semicolons or
// tabs. The column more is listed with how many rows fill it, and a protected book keeps it as an own field.
void TestLoginImport::columnsInAnyOrder_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("tool");
    QTest::newRow("another order, a column more")
        << QByteArray("password,Extra,name,username,url,note\r\npw,x,Shop,carol,https://shop.example.com,n\r\n"
                      "pw2,,Mail,bob,https://mail.example.org,\r\n")
        << "Chrome, Edge or Opera export";
    QTest::newRow("semicolons")
        << QByteArray("\"Account\";\"Login Name\";\"Password\";\"Web Site\";\"Comments\";\"Extra\"\r\n"
                      "Shop;carol;pw;https://shop.example.com;n;x\r\nMail;bob;pw2;https://mail.example.org;;\r\n")
        << "KeePass 2 export";
    QTest::newRow("a column marking rows deleted")
        << QByteArray(
               "name,url,username,password,note,Extra,deleted\r\nShop,https://shop.example.com,carol,pw,n,x,0\r\n"
               "Mail,https://mail.example.org,bob,pw2,,,false\r\nOld,https://old.example.org,bob,pw2,,,true\r\n")
        << "Chrome, Edge or Opera export";
    QTest::newRow("tabs") << QByteArray("Title\tURL\tUsername\tPassword\tNotes\tOTPAuth\tExtra\r\n"
                                        "Shop\thttps://shop.example.com\tcarol\tpw\tn\t\tx\r\n"
                                        "Mail\thttps://mail.example.org\tbob\tpw2\t\t\t\r\n")
                          << "Safari or Apple Passwords export";
}

void TestLoginImport::columnsInAnyOrder() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, tool);
    for (const bool isProtected : {false, true}) {
        const ImportPlan plan = planned(csv, {}, isProtected);
        QCOMPARE(plan.layout, tool);
        Record shop = login(QStringLiteral("Shop"), QStringLiteral("https://shop.example.com"), QStringLiteral("carol"),
                            QStringLiteral("pw"), isProtected ? QString() : QStringLiteral("n"));
        if (isProtected) {
            shop.extras.notes = QStringLiteral("n");
            shop.extras.ownFields = {{"Extra", "x", false}};
        }
        const Record mail2 = login(QStringLiteral("Mail"), QStringLiteral("https://mail.example.org"),
                                   QStringLiteral("bob"), QStringLiteral("pw2"));
        QCOMPARE(plan.records, (QList<Record>{shop, mail2}));
        // A row the source marks deleted is not added.
        QCOMPARE(plan.skippedCount(ImportSkip::Trashed), csv.contains("deleted") ? 1 : 0);
        QCOMPARE(plan.unusedColumns.size(), 1);
        QCOMPARE(plan.unusedColumns.first().name, QStringLiteral("Extra"));
        QCOMPARE(plan.unusedColumns.first().filled, 1);
        // A plain book says what it cannot keep, row by row.
        QCOMPARE(plan.remarks.size(), isProtected ? 0 : 1);
    }
}

// In a plain book the notes go to Item 1 joined by " | ", and each row says what else it would lose.
void TestLoginImport::plainBookSaysWhatIsLost() {
    StoreFixture fx;
    const QString path = QFINDTESTDATA("store/csv/tool-bitwarden.csv");
    const ImportPlanResult result = planImportFile(path, CsvEncoding::Utf8, RecordFile(fx.dir(), nullptr), false);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    const ImportPlan& plan = result.plan;
    QCOMPARE(plan.records.size(), 7);
    QCOMPARE(plan.recordLines.at(4), 6);
    QCOMPARE(plan.records.at(4), login(kBank, kBankUrl, QStringLiteral("alice"), kPassword, kNotes));
    QVERIFY(plan.records.at(4).identity.isEmpty());
    QCOMPARE(plan.records.at(3)[RecordField::Item1], QStringLiteral("This is a secure note."));
    QCOMPARE(plan.joinedLines, QList<qint64>{6});
    QCOMPARE(plan.shortRows, 1); // the sample's secure note
    QStringList remarks;
    for (const RemarkedRow& row : plan.remarks)
        remarks.append(row.text);
    const QString loses =
        QStringLiteral("Line %1 (%2): a plain book cannot keep %3; protecting the book first keeps it.");
    QCOMPARE(remarks,
             (QStringList{loses.arg(2).arg("Twitter", "2 tags"), loses.arg(3).arg("EVGA", "1 own field"),
                          loses.arg(4).arg("My Bank", "1 own field"),
                          loses.arg(6).arg(kBank, "the one-time code, 1 further web location, 1 own field, 2 tags"),
                          loses.arg(9).arg("Mail", "1 own field")}));
}

// The same login from two tools: the registrable domains of the web locations match ("signin.ebay.de" and
// "ebay.de"), or without a web location the websites, case and accents aside; and the user name and password.
void TestLoginImport::sameLoginAcrossSources() {
    const QList<Record> book = {
        login(QStringLiteral("eBay"), QStringLiteral("https://ebay.de"), QStringLiteral("anna"), QStringLiteral("pw")),
        login(QString::fromUtf8("Café"), {}, QStringLiteral("carl"), QStringLiteral("pw"))};
    const QByteArray csv = "name,url,username,password\r\n"
                           "signin.ebay.de,https://signin.ebay.de/ws,anna,pw\r\n"    // 2: record 1
                           "ebay,https://www.ebay.de/,anna,other\r\n"                // 3: another password
                           "EBAY,https://ebay.co.uk/,anna,pw\r\n"                    // 4: another site
                           "CAFE,,carl,pw\r\n"                                       // 5: record 2
                           "Shop,https://shop.example.com,dora,pw\r\n"               // 6
                           "Shop app,https://app.shop.example.com/login,dora,pw\r\n" // 7: line 6
                           "eBay,,anna,pw\r\n";                                      // 8: record 1, by name
    const ImportPlan plan = planned(csv, book, true);
    QStringList skipped;
    for (const SkippedRow& row : plan.skipped)
        skipped.append(row.text);
    QCOMPARE(skipped, (QStringList{"Line 2 (signin.ebay.de): already in the book as record 1 (eBay).",
                                   "Line 5 (CAFE): already in the book as record 2 (Café).",
                                   "Line 7 (Shop app): the same login as line 6.",
                                   "Line 8 (eBay): already in the book as record 1 (eBay)."}));
    QCOMPARE(plan.recordLines, (QList<qint64>{3, 4, 6}));
    QCOMPARE(plan.remarks.size(), 1);
    QCOMPARE(plan.remarks.first().kind, ImportRemark::AnotherPassword);
    QCOMPARE(plan.remarks.first().text,
             QStringLiteral("Line 3 (ebay): another password for anna than record 1 (eBay); both are kept."));
}

void TestLoginImport::registrableDomains_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("domain");
    QTest::newRow("subdomain") << "https://signin.ebay.de/ws?x=1"
                               << "ebay.de";
    QTest::newRow("two-part suffix") << "www.example.co.uk"
                                     << "example.co.uk";
    QTest::newRow("upper case") << "HTTPS://Mail.Example.COM"
                                << "example.com";
    QTest::newRow("address") << "http://192.168.1.1:8080/"
                             << "192.168.1.1";
    QTest::newRow("one name") << "http://router/"
                              << "router";
    QTest::newRow("empty") << ""
                           << "";
}

void TestLoginImport::registrableDomains() {
    QFETCH(QString, location);
    QFETCH(QString, domain);
    QCOMPARE(registrableDomain(location), domain);
}

void TestLoginImport::oneTimeCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("usable");
    QTest::newRow("bare secret") << "JBSWY3DPEHPK3PXP" << true;
    QTest::newRow("bare secret in groups, lower case") << "jbsw y3dp ehpk 3pxp" << true;
    QTest::newRow("totp address") << "otpauth://totp/A:b?secret=JBSWY3DPEHPK3PXP&issuer=A" << true;
    QTest::newRow("hotp address") << "otpauth://hotp/A:b?secret=JBSWY3DPEHPK3PXP&counter=1" << false;
    QTest::newRow("address without a secret") << "otpauth://totp/A:b?issuer=A" << false;
    QTest::newRow("not Base32") << "not a code" << false;
    QTest::newRow("too short") << "JBSWY3DP" << false;
}

void TestLoginImport::oneTimeCodes() {
    QFETCH(QString, text);
    QFETCH(bool, usable);
    QCOMPARE(usableOneTimeCode(text), usable);
}

void TestLoginImport::unknownHeader_data() {
    QTest::addColumn<QByteArray>("csv");
    // The text the message must contain; for a header that was read this is its first line in
    // double quotes.
    QTest::addColumn<QString>("named");
    QTest::newRow("other columns") << QByteArray("a,b,c\n1,2,3\n") << QStringLiteral("\"a,b,c\"");
    // The columns present are all known ones, but a header has to match a layout as a whole, so
    // one without a password column is refused.
    QTest::newRow("a known header with a column less")
        << QByteArray("name,url,username\n") << QStringLiteral("\"name,url,username\"");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("empty");
    QTest::newRow("plain text") << QByteArray("Dear reader,\nthis is a letter.\n")
                                << QStringLiteral("\"Dear reader,\"");
}

void TestLoginImport::unknownHeader() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, named);
    const ImportPlanResult result = planImport(parseCsv(csv, CsvEncoding::Utf8), {}, false);
    QCOMPARE(result.error.kind, CsvError::Kind::UnknownHeader);
    QCOMPARE(result.error.line, qint64(1));
    const QString& message = result.error.message;
    QVERIFY2(message.startsWith(QStringLiteral("Line 1:")) && message.contains(named), qPrintable(message));
    // What was expected: the known headers, this program's own among them.
    QVERIFY2(message.contains(QStringLiteral("name,url,username,password,note")) &&
                 message.contains(QStringLiteral("Website,Web Location,User Name,Password")),
             qPrintable(message));
    // Rows under an unknown header, such as 1,2,3, are not offered for adding.
    QVERIFY(result.plan.records.isEmpty());
}

// However long a text of the file is, a message quotes at most OUTSIDE_TEXT_SHOWN_MAX characters of it: a message
// box lays out a text of many megabytes for minutes.
void TestLoginImport::messagesQuoteOutsideTextShortly_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("before"); // the message around the quoted text
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("quotedStart"); // how the quoted text begins
    const QByteArray mb(1 << 20, 'x');
    const QByteArray ownHeader =
        "Website,Web Location,User Name,Password,Security Question 1,Answer 1,Security Question 2,Answer 2,"
        "Security Question 3,Answer 3,";
    QTest::newRow("header of one long column") << mb + "\r\n1\r\n"
                                               << "the header \""
                                               << "\" is not one"
                                               << "xxx";
    QTest::newRow("header of many columns") << QByteArray("a,").repeated(CSV_FIELDS_PER_ROW_MAX - 1) + "a\r\n"
                                            << "the header \""
                                            << "\" is not one"
                                            << "a,a,a,";
    QTest::newRow("own header with a long last column") << ownHeader + mb + "\r\n"
                                                        << "the header \""
                                                        << "\" is not one"
                                                        << "Website,Web";
    QTest::newRow("website of a row not added")
        << "name,url,username,password\r\n" + mb + ",,bob,pw\r\n" + mb + ",,bob,pw\r\n"
        << "Line 3 ("
        << "): the same login as line 2."
        << "xxx";
}

void TestLoginImport::messagesQuoteOutsideTextShortly() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, quotedStart);
    const ImportPlanResult result = planImport(parseCsv(csv, CsvEncoding::Utf8), {}, false);
    const QString message = result.ok() ? result.plan.skipped.value(0).text : result.error.message;
    const qsizetype start = message.indexOf(before);
    const qsizetype end = message.indexOf(after);
    QVERIFY2(start >= 0 && end > start, qPrintable(message.left(1000)));
    const QString quoted = message.mid(start + before.size(), end - start - before.size());
    QVERIFY2(quoted.size() <= OUTSIDE_TEXT_SHOWN_MAX, qPrintable(QString::number(quoted.size())));
    QVERIFY2(quoted.startsWith(quotedStart) && quoted.endsWith(QString::fromUtf8("…")), qPrintable(quoted.left(1000)));
    // The rest is the program's own text: the known headers, at most.
    QVERIFY2(message.size() < 2000, qPrintable(QString::number(message.size())));
}

void TestLoginImport::rowsNotAdded_data() {
    QTest::addColumn<bool>("anyCharacter");
    QTest::newRow("plain book") << false;
    QTest::newRow("book that stores any character") << true;
}

void TestLoginImport::rowsNotAdded() {
    QFETCH(bool, anyCharacter);
    const QByteArray csv = "name,url,username,password,note\r\n"
                           "Shop,https://shop.example.com,carol,pw3,again\r\n" // 2: in the book already
                           "Mail,https://mail.example.org,bob,secret,\r\n"     // 3
                           "Mail,https://mail.example.org/x,bob,secret,x\r\n"  // 4: as line 3
                           "Wiki,https://wiki.example.org,dave,pw,n,x\r\n"     // 5: a field more
                           "\r\n"                                              // 6
                           ",,,,\r\n"                                          // 7
                           "\xD0\x9F\xD0\xBE\xD1\x87\xD1\x82\xD0\xB0,https://mail.example.ru,ivan,pw,\r\n" // 8
                           ",https://news.example.net/login,erin,pw5,\"a\r\nb\"\r\n"                       // 9: no name
                           "Wiki,https://wiki.example.org,dave\r\n"; // 11: ends early
    const QList<Record> book = {login(QStringLiteral("Shop"), QStringLiteral("https://shop.example.com"),
                                      QStringLiteral("carol"), QStringLiteral("pw3"))};
    const ImportPlan plan = planned(csv, book, anyCharacter);

    QCOMPARE(plan.rowsTotal, qint64(9));
    QList<Record> added = {login(QStringLiteral("Mail"), QStringLiteral("https://mail.example.org"),
                                 QStringLiteral("bob"), QStringLiteral("secret"))};
    Skips skipped = {{2, ImportSkip::Duplicate},
                     {4, ImportSkip::Duplicate},
                     {5, ImportSkip::FieldCount},
                     {6, ImportSkip::Empty},
                     {7, ImportSkip::Empty}};
    const Record cyrillic = login(QString::fromUtf8("Почта"), QStringLiteral("https://mail.example.ru"),
                                  QStringLiteral("ivan"), QStringLiteral("pw"));
    if (anyCharacter)
        added.append(cyrillic);
    else
        skipped.append({8, ImportSkip::NotStorable});
    // Notes: Item 1 joined in a plain book, the record's notes with their line break in a protected one.
    Record news =
        login(QStringLiteral("news.example.net"), QStringLiteral("https://news.example.net/login"),
              QStringLiteral("erin"), QStringLiteral("pw5"), anyCharacter ? QString() : QStringLiteral("a | b"));
    if (anyCharacter)
        news.extras.notes = QStringLiteral("a\nb");
    added.append(news);
    // A row that ends early is read with its last fields empty, and said so.
    added.append(login(QStringLiteral("Wiki"), QStringLiteral("https://wiki.example.org"), QStringLiteral("dave"), {}));
    QCOMPARE(plan.records, added);
    QCOMPARE(plan.shortRows, 1);
    QCOMPARE(skipsOf(plan), skipped);
    QCOMPARE(plan.joinedLines, anyCharacter ? QList<qint64>() : QList<qint64>{9});
    QCOMPARE(plan.notesWithLineBreaks, anyCharacter ? 1 : 0);
    QCOMPARE(plan.hasSkipped(ImportSkip::NotStorable), !anyCharacter);

    // The texts the preview shows.
    QCOMPARE(plan.skipped.at(0).text, QStringLiteral("Line 2 (Shop): already in the book as record 1 (Shop)."));
    QCOMPARE(plan.skipped.at(1).text, QStringLiteral("Line 4 (Mail): the same login as line 3."));
    QCOMPARE(plan.skipped.at(2).text, QStringLiteral("Line 5: 6 fields, where the header has 5."));
    if (!anyCharacter)
        QCOMPARE(plan.skipped.last().text,
                 QString::fromUtf8("Line 8 (Почта): the Website holds \"П\", a character a plain book cannot store; "
                                   "protecting the book first would keep this row."));
}

// A row is skipped only when it is the same login as a record of the book or as an earlier row: the same site (the
// registrable domain of the web location, else the website), user name and password (every field in the own
// layout). One field more or less, or the same letters split otherwise between two fields, is another login.
void TestLoginImport::duplicatesAreTheSameLogin_data() {
    QTest::addColumn<bool>("own");
    QTest::addColumn<Record>("likeBook");  // a row like the book's record
    QTest::addColumn<Record>("likeFirst"); // a row like the file's first row
    QTest::addColumn<bool>("added");

    const auto row = [](const char* name, bool own, const std::function<void(Record&)>& change, bool added) {
        Record likeBook = own ? makeRecord(QStringLiteral("Shop"))
                              : login(QStringLiteral("Shop"), QStringLiteral("https://shop.example.com"),
                                      QStringLiteral("carol"), QStringLiteral("pw3"));
        Record likeFirst = own ? makeRecord(QStringLiteral("Mail")) : mail();
        change(likeBook);
        change(likeFirst);
        QTest::newRow(name) << own << likeBook << likeFirst << added;
    };
    const auto differ = [](RecordField field) { return [field](Record& r) { r[field] += QStringLiteral("2"); }; };
    const auto same = [](Record&) {};
    // The first letter of the user name moved to the end of the website.
    const auto splitOtherwise = [](Record& r) {
        r[RecordField::Website] += r[RecordField::UserName].left(1);
        r[RecordField::UserName].remove(0, 1);
    };
    row("the same login", false, same, false);
    row("only the website differs, the web location the same", false, differ(RecordField::Website), false);
    row(
        "only the website differs, no web location", false,
        [](Record& r) {
            r[RecordField::WebLocation].clear();
            r[RecordField::Website] += QStringLiteral("2");
        },
        true);
    row("only the user name differs", false, differ(RecordField::UserName), true);
    row("only the password differs", false, differ(RecordField::Password), true);
    row(
        "only the web location and notes differ", false,
        [](Record& r) {
            r[RecordField::WebLocation] += QStringLiteral("/other");
            r[RecordField::Item1] = QStringLiteral("other");
        },
        false);
    row("website and user name split otherwise", false, splitOtherwise, true);
    row("own layout, the same record", true, same, false);
    row("own layout, only the web location differs", true, differ(RecordField::WebLocation), true);
    row("own layout, only the last field differs", true, differ(RecordField::Item1), true);
    row(
        "own layout, only the notes differ", true, [](Record& r) { r.extras.notes = QStringLiteral("other"); }, true);
}

void TestLoginImport::duplicatesAreTheSameLogin() {
    QFETCH(bool, own);
    QFETCH(Record, likeBook);
    QFETCH(Record, likeFirst);
    QFETCH(bool, added);
    const Record first = own ? makeRecord(QStringLiteral("Mail")) : mail();
    const Record inBook = own ? makeRecord(QStringLiteral("Shop"))
                              : login(QStringLiteral("Shop"), QStringLiteral("https://shop.example.com"),
                                      QStringLiteral("carol"), QStringLiteral("pw3"));
    const QList<Record> rows{first, likeBook, likeFirst}; // lines 2, 3 and 4
    const ImportPlan plan = planned(own ? exportCsv(rows) : loginColumns(rows), {inBook}, true);
    if (added) {
        QCOMPARE(plan.records, rows);
        QCOMPARE(skipsOf(plan), Skips());
    } else {
        QCOMPARE(plan.records, QList<Record>{first});
        QCOMPARE(skipsOf(plan), (Skips{{3, ImportSkip::Duplicate}, {4, ImportSkip::Duplicate}}));
        QCOMPARE(
            plan.skipped.at(0).text,
            QStringLiteral("Line 3 (%1): already in the book as record 1 (Shop).").arg(likeBook[RecordField::Website]));
        QCOMPARE(plan.skipped.at(1).text, QStringLiteral("Line 4 (%1): the same %2 as line 2.")
                                              .arg(likeFirst[RecordField::Website], own ? "record" : "login"));
    }
}

// Rows of the own export carry their identity: one the book holds is that record, compared with it and never added
// again, and one the file gives twice is added once.
void TestLoginImport::ownExportIdentities() {
    Record inBook = makeRecord(QStringLiteral("Shop"));
    inBook.identity = newIdentity(1000);
    Record changed = inBook;
    changed[RecordField::Password] = QStringLiteral("new");
    Record other = makeRecord(QStringLiteral("Mail"));
    other.identity = newIdentity(2000);
    const ImportPlan plan = planned(exportCsv({changed, other, other}), {inBook}, true);
    QCOMPARE(plan.records, QList<Record>{other});
    QCOMPARE(plan.records.first().identity, other.identity);
    QCOMPARE(skipsOf(plan), (Skips{{2, ImportSkip::Duplicate}, {4, ImportSkip::Duplicate}}));
    QCOMPARE(plan.skipped.at(0).text, QStringLiteral("Line 2 (Shop): the same record as record 1 (Shop), which has "
                                                     "changed since: the book's is kept."));
    QCOMPARE(plan.skipped.at(1).text, QStringLiteral("Line 4 (Mail): the same record as line 3."));
}

void TestLoginImport::exportImportRoundTrip() {
    // Everything a plain book holds that CSV has to take care of; the book in its sorted order.
    QList<Record> records;
    records.append(Record()); // every field empty
    Record tricky = login(QStringLiteral(" Bank, \"Main\" "), QStringLiteral("https://bank.example.com/?a=1,b=2"),
                          QStringLiteral("alice"), QStringLiteral("p\"w,\"\"1"), QStringLiteral("x | y"));
    tricky[RecordField::SecurityQuestion1] = QStringLiteral("Pet?");
    tricky[RecordField::Answer3] = QString::fromUtf8("Été €, ÿ");
    // What a spreadsheet would take for formulas goes out and comes back as it is.
    tricky[RecordField::SecurityQuestion2] = QStringLiteral("=1+2");
    tricky[RecordField::Answer2] = QStringLiteral("-5");
    tricky[RecordField::SecurityQuestion3] = QStringLiteral("@here");
    tricky[RecordField::Item1] = QStringLiteral("+x | y");
    records.append(tricky);
    // The same login twice, told apart by the other fields only.
    Record first = mail();
    first[RecordField::Item1] = QStringLiteral("home");
    Record second = mail();
    second[RecordField::Item1] = QStringLiteral("work");
    records.append({first, second, makeRecord(QStringLiteral("Zoo"))});
    StoreFixture source;
    source.writeRecords(records);

    StoreFixture target;
    const QString path = target.dir() + QStringLiteral("/logins.csv");
    const StoreResult<qsizetype> exported = exportBook(RecordFile(source.dir(), nullptr), path);
    QVERIFY2(exported.ok(), qPrintable(exported.error().message));
    QCOMPARE(exported.value(), records.size());
    QCOMPARE(fileMode(path), 0600);

    RecordFile book(target.dir(), nullptr);
    const ImportPlanResult result = planImportFile(path, CsvEncoding::Utf8, book, false);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    QCOMPARE(result.plan.skipped.size(), 0);
    QCOMPARE(result.plan.records, records);
    const StoreStatus added = book.addRecords(result.plan.records);
    QVERIFY2(added.ok(), qPrintable(added.error().message));
    QCOMPARE(target.readBytes(), source.readBytes());

    // Imported again, every row is already there.
    const ImportPlanResult again = planImportFile(path, CsvEncoding::Utf8, book, false);
    QVERIFY(again.ok());
    QCOMPARE(again.plan.records.size(), 0);
    QCOMPARE(again.plan.skipped.size(), records.size());

    // A protected book's export carries every extra, the identities, times and deletion marks: into an empty
    // protected book it gives back the very same records and marks.
    ProtectedBook protectedSource;
    Record rich = tricky;
    rich.extras.oneTimeCode = kSecret;
    rich.extras.notes = kTwoLines;
    rich.extras.webLocations = {QStringLiteral("https://m.bank.example.com")};
    rich.extras.ownFields = {{QStringLiteral("PIN\t%0A"), QStringLiteral("12\n34"), true}};
    rich.extras.tags = {QStringLiteral("Finance"), QStringLiteral("Family")};
    QVERIFY(protectedSource.file
                .addRecords(
                    {rich, first, second, makeRecord(QStringLiteral("Gone")), makeRecord(QStringLiteral("Also gone"))})
                .ok());
    for (const QString& gone : {QStringLiteral("Also gone"), QStringLiteral("Gone")}) {
        const QList<Record> now = protectedSource.records();
        const auto at =
            std::find_if(now.cbegin(), now.cend(), [&](const Record& r) { return r[RecordField::Website] == gone; });
        QVERIFY(protectedSource.rewriter.removeRecord(int(at - now.cbegin()) + 1, *at).ok());
    }
    DeletionMarks marks;
    const QList<Record> kept = protectedSource.records(&marks);
    QCOMPARE(kept.size(), 3);
    QCOMPARE(marks.size(), std::size_t(2));
    const QString protectedPath = target.dir() + QStringLiteral("/protected.csv");
    QCOMPARE(exportBook(protectedSource.file, protectedPath).value(), 3);
    ProtectedBook empty;
    const ImportPlanResult back = planImportFile(protectedPath, CsvEncoding::Utf8, empty.file, true);
    QVERIFY2(back.ok(), qPrintable(back.error.message));
    QCOMPARE(skipsOf(back.plan), Skips());
    QCOMPARE(back.plan.marksRead, 2);
    QCOMPARE(back.plan.marks, marks);
    QVERIFY(empty.file.addRecords(back.plan.records, {}, back.plan.marks).ok());
    DeletionMarks marksBack;
    const QList<Record> recordsBack = empty.records(&marksBack);
    QCOMPARE(recordsBack, kept);
    for (qsizetype i = 0; i < kept.size(); ++i)
        QCOMPARE(recordsBack.at(i).identity, kept.at(i).identity);
    QCOMPARE(marksBack, marks);

    // The choice to leave a record out of the check goes out and comes back with it.
    QList<Record> ignored = kept;
    ignored.first().extras.ignoredInCheck = true;
    const ImportPlan ignoredBack = planned(exportCsv(ignored, {}, marks), {}, true);
    QCOMPARE(ignoredBack.records, ignored);
    QVERIFY(ignoredBack.records.first().extras.ignoredInCheck);
    QCOMPARE(ignoredBack.marks, marks);
}

// An own export's deletion marks read into its own book, or a book that holds some of them: a mark the book lacks
// is added, one it holds is not added again, and one naming a record the book holds, or the file adds, never takes
// that record away. A plain book keeps none.
void TestLoginImport::ownExportMarksIntoItsBook() {
    ProtectedBook book;
    QVERIFY(book.file.addRecords({makeRecord(QStringLiteral("Kept")), makeRecord(QStringLiteral("Gone"))}).ok());
    QVERIFY(book.rewriter.removeRecord(1, book.records().at(0)).ok());
    const DeletionMarks held = book.marks();
    QCOMPARE(held.size(), std::size_t(1));
    const Record kept = book.records().first();
    Record added = makeRecord(QStringLiteral("Added"));
    added.identity = newIdentity(5000);
    // Marks older than a year go as the book's own do: these are an hour old.
    const qint64 anHourAgo = QDateTime::currentMSecsSinceEpoch() - 3600 * 1000;
    const DeletionMark fresh{newIdentity(1000).id, anHourAgo};
    const DeletionMarks inFile{held.front(), fresh, DeletionMark{kept.identity.id, anHourAgo},
                               DeletionMark{added.identity.id, anHourAgo}, fresh};
    QByteArray csv = exportCsv({kept, added}, {}, inFile);
    // A mark row holding more than an id and a time is no mark.
    const CsvTable table = parseCsv(csv, CsvEncoding::Utf8);
    QStringList odd = table.rows.last().fields;
    odd[int(RecordField::Website)] = QStringLiteral("Shop");
    appendCsvRow(csv, odd);
    const QString path = book.fixture.dir() + QStringLiteral("/marks.csv");
    writeFile(path, csv);

    const ImportPlanResult result = planImportFile(path, CsvEncoding::Utf8, book.file, true);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    const ImportPlan& plan = result.plan;
    QCOMPARE(plan.records, QList<Record>{added});
    QCOMPARE(plan.marks, DeletionMarks{fresh});
    QCOMPARE(plan.marksRead, 5);
    QCOMPARE(plan.marksHeld, 2); // the book's, and the file's second of the same
    QCOMPARE(skipsOf(plan),
             (Skips{{2, ImportSkip::Duplicate}, {6, ImportSkip::Mark}, {7, ImportSkip::Mark}, {9, ImportSkip::Mark}}));
    QCOMPARE(plan.skipped.at(1).text,
             QStringLiteral("Line 6: a deletion mark of record 1 (Kept), which the book holds: the record is kept, "
                            "the mark is not."));
    QCOMPARE(plan.skipped.at(2).text, QStringLiteral("Line 7: a deletion mark of the record of line 3, which is "
                                                     "added: the record is kept, the mark is not."));
    QVERIFY(book.file.addRecords(plan.records, {}, plan.marks).ok());
    QCOMPARE(book.records().size(), 2);
    QCOMPARE(book.marks(), (DeletionMarks{held.front(), fresh}));

    // The store keeps the same rule when handed the marks straight: no mark twice, none of a record it holds; and
    // marks alone, with no record, are a change it writes.
    const DeletionMark another{newIdentity(1000).id, anHourAgo};
    DeletionMarks straight = inFile;
    straight.push_back(another);
    QVERIFY(book.file.addRecords({}, {}, straight).ok());
    QCOMPARE(book.records().size(), 2);
    QCOMPARE(book.marks(), (DeletionMarks{held.front(), fresh, another}));

    // A plain book keeps no marks, and says so.
    StoreFixture plain;
    const ImportPlanResult intoPlain = planImportFile(path, CsvEncoding::Utf8, RecordFile(plain.dir(), nullptr), false);
    QVERIFY(intoPlain.ok());
    QVERIFY(intoPlain.plan.marks.empty());
    QCOMPARE(intoPlain.plan.marksRead, 5);
}

void TestLoginImport::exportLayout() {
    Record r = makeRecord(QStringLiteral("Shop, \"best\""));
    QCOMPARE(exportCsv({r}),
             QByteArray("Website,Web Location,User Name,Password,Security Question 1,Answer 1,Security Question 2,"
                        "Answer 2,Security Question 3,Answer 3,Item 1\r\n"
                        "\"Shop, \"\"best\"\"\",\"Shop, \"\"best\"\"-url\",\"Shop, \"\"best\"\"-user\","
                        "\"Shop, \"\"best\"\"-pw\",\"Shop, \"\"best\"\"-f4\",\"Shop, \"\"best\"\"-f5\","
                        "\"Shop, \"\"best\"\"-f6\",\"Shop, \"\"best\"\"-f7\",\"Shop, \"\"best\"\"-f8\","
                        "\"Shop, \"\"best\"\"-f9\",\"Shop, \"\"best\"\"-f10\"\r\n"));
    // A book that does not exist yet exports the header alone.
    StoreFixture fx;
    const QString path = fx.dir() + QStringLiteral("/out.csv");
    const StoreResult<qsizetype> exported = exportBook(RecordFile(fx.dir(), nullptr), path);
    QVERIFY2(exported.ok(), qPrintable(exported.error().message));
    QCOMPARE(exported.value(), 0);
    QCOMPARE(readFile(path), exportCsv({}));
}

void TestLoginImport::spreadsheetSafeFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("safe");
    QTest::newRow("=") << "=HYPERLINK(\"x\")"
                       << "'=HYPERLINK(\"x\")";
    QTest::newRow("+") << "+1"
                       << "'+1";
    QTest::newRow("-, a negative number too") << "-5"
                                              << "'-5";
    QTest::newRow("@") << "@SUM(A1)"
                       << "'@SUM(A1)";
    QTest::newRow("tab") << "\t=1"
                         << "'\t=1";
    QTest::newRow("carriage return") << "\r=1"
                                     << "'\r=1";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("inside, not at the start") << "a=b+c"
                                              << "a=b+c";
    QTest::newRow("after a blank") << " =1"
                                   << " =1";
    QTest::newRow("line feed") << "\n=1"
                               << "\n=1";
    QTest::newRow("apostrophe already") << "'=1"
                                        << "'=1";
}

void TestLoginImport::spreadsheetSafeFields() {
    QFETCH(QString, field);
    QFETCH(QString, safe);
    QCOMPARE(spreadsheetSafe(field), safe);
    // Every field of every row, and the header never.
    Record record;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        record[k] = field;
    ExportOptions options;
    options.safeForSpreadsheets = true;
    const CsvTable written = parseCsv(exportCsv({record, record}, options), CsvEncoding::Utf8);
    QVERIFY(written.ok());
    QCOMPARE(written.rows.size(), 3);
    QCOMPARE(written.rows.at(0).fields, ownExportColumns());
    QCOMPARE(written.rows.at(2).fields, QStringList(FIELDS_PER_RECORD, safe));
    // Off (the default), the field is written as it is.
    QCOMPARE(parseCsv(exportCsv({record}), CsvEncoding::Utf8).rows.at(1).fields, QStringList(FIELDS_PER_RECORD, field));
}

void TestLoginImport::exportFailureLeavesFile() {
    StoreFixture fx;
    fx.writeRecords({makeRecord(QStringLiteral("A"))});
    // A book that cannot be read is not exported: the file there stays as it was.
    StoreFixture damaged;
    damaged.writeBytes("xA\r\nxB\r\n");
    const QString path = fx.dir() + QStringLiteral("/out.csv");
    writeFile(path, "old");
    const StoreResult<qsizetype> refused = exportBook(RecordFile(damaged.dir(), nullptr), path);
    QVERIFY(!refused.ok());
    QCOMPARE(readFile(path), QByteArray("old"));
    // A folder that does not exist: an error naming the file, and nothing made.
    const QString nowhere = fx.dir() + QStringLiteral("/missing/out.csv");
    const StoreResult<qsizetype> failed = exportBook(RecordFile(fx.dir(), nullptr), nowhere);
    QCOMPARE(failed.error().kind, StoreError::Kind::IoFailure);
    QVERIFY2(failed.error().message.contains(nowhere), qPrintable(failed.error().message));
    QVERIFY(!QFileInfo::exists(fx.dir() + QStringLiteral("/missing")));
    // Never over the book, also when named through a link.
    const QByteArray book = fx.readBytes();
    QVERIFY(QFile::link(fx.dataFile(), fx.dir() + QStringLiteral("/book-link.csv")));
    for (const QString& over : {fx.dataFile(), fx.dir() + QStringLiteral("/book-link.csv")}) {
        const StoreResult<qsizetype> refusedOver = exportBook(RecordFile(fx.dir(), nullptr), over);
        QVERIFY2(refusedOver.error().message.contains(QStringLiteral("login book itself")),
                 qPrintable(refusedOver.error().message));
        QCOMPARE(fx.readBytes(), book);
    }
    QCOMPARE(QDir(fx.dir()).entryList(QDir::Files), (QStringList{"book-link.csv", "out.csv", "pbook.dat"}));
}

// Every row filed in one change: one write of the book, so one earlier book kept for all of them.
void TestLoginImport::importIsOneWrite() {
    StoreFixture fx;
    fx.writeRecords({makeRecord(QStringLiteral("M"))});
    QList<Record> rows;
    for (const char* name : {"Z", "A", "M", "B"})
        rows.append(makeRecord(QString::fromLatin1(name)));
    QVERIFY(RecordFile(fx.dir(), nullptr).addRecords(rows).ok());
    QCOMPARE(fx.websites(), (QStringList{"A", "B", "M", "M", "Z"}));
    QCOMPARE(QDir(fx.dir() + QStringLiteral("/backups")).entryList(QDir::Files).size(), 1);
    // A row the book cannot store refuses them all.
    rows.append(login(QString::fromUtf8("Почта"), {}, {}, {}));
    const QByteArray before = fx.readBytes();
    QCOMPARE(RecordFile(fx.dir(), nullptr).addRecords(rows).error().kind, StoreError::Kind::NotStorable);
    QCOMPARE(fx.readBytes(), before);
}

QTEST_GUILESS_MAIN(TestLoginImport)
#include "tst_login_import.moc"
