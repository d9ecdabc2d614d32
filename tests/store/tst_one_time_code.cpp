#include "store/one_time_code.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

Q_DECLARE_METATYPE(OneTimeCodeAlgorithm)

namespace {

// The RFC 6238 keys: "1234567890" repeated to the length of the hash (20, 32 or 64 bytes).
QByteArray rfcKey(OneTimeCodeAlgorithm algorithm) {
    const int length = algorithm == OneTimeCodeAlgorithm::Sha1     ? 20
                       : algorithm == OneTimeCodeAlgorithm::Sha256 ? 32
                                                                   : 64;
    return QByteArray("1234567890").repeated(7).left(length);
}

OneTimeCode codeOf(const QByteArray& secret, OneTimeCodeAlgorithm algorithm, int digits, int period = 30) {
    OneTimeCode code;
    code.secret = secret;
    code.algorithm = algorithm;
    code.digits = digits;
    code.period = period;
    return code;
}

// "20 bytes of 1234567890 repeated" in Base32.
const QString kRfcSha1Base32 = QStringLiteral("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");

} // namespace

class TestOneTimeCode : public QObject {
    Q_OBJECT
private slots:
    void rfc6238Vectors_data() {
        QTest::addColumn<OneTimeCodeAlgorithm>("algorithm");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        const struct {
            qint64 seconds;
            const char* sha1;
            const char* sha256;
            const char* sha512;
        } rows[] = {
            {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
            {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
            {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
        };
        for (const auto& row : rows) {
            QTest::addRow("SHA1 at %lld", row.seconds) << OneTimeCodeAlgorithm::Sha1 << row.seconds << row.sha1;
            QTest::addRow("SHA256 at %lld", row.seconds) << OneTimeCodeAlgorithm::Sha256 << row.seconds << row.sha256;
            QTest::addRow("SHA512 at %lld", row.seconds) << OneTimeCodeAlgorithm::Sha512 << row.seconds << row.sha512;
        }
    }
    // Also through the address the QR window shows: what is read back from it gives the same codes.
    void rfc6238Vectors() {
        QFETCH(OneTimeCodeAlgorithm, algorithm);
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        const OneTimeCode code = codeOf(rfcKey(algorithm), algorithm, 8);
        QCOMPARE(oneTimeCodeAt(code, seconds * 1000), expected);
        QCOMPARE(oneTimeCodeAt(code, seconds * 1000 + 999), expected);

        const OneTimeCodeReading again = readOneTimeCode(oneTimeCodeAddress(code, QStringLiteral("example.com")));
        QVERIFY2(again.code, qPrintable(again.error));
        QCOMPARE(again.code->secret, code.secret);
        QCOMPARE(oneTimeCodeAt(*again.code, seconds * 1000), expected);
    }

    // RFC 4226's HOTP values for counters 0 to 9 are the time-based codes of the periods 0 to 9.
    void rfc4226Values() {
        const QStringList expected = {QStringLiteral("755224"), QStringLiteral("287082"), QStringLiteral("359152"),
                                      QStringLiteral("969429"), QStringLiteral("338314"), QStringLiteral("254676"),
                                      QStringLiteral("287922"), QStringLiteral("162583"), QStringLiteral("399871"),
                                      QStringLiteral("520489")};
        const OneTimeCodeReading read = readOneTimeCode(kRfcSha1Base32);
        QVERIFY2(read.code, qPrintable(read.error));
        QCOMPARE(read.code->digits, 6);
        QCOMPARE(read.code->period, 30);
        QCOMPARE(read.code->algorithm, OneTimeCodeAlgorithm::Sha1);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(oneTimeCodeAt(*read.code, qint64(30) * i * 1000), expected[i]);
    }

    void sameAsOathtool_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("algorithm");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("period");
        const QString secret = QStringLiteral("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP");
        QTest::newRow("SHA1, 6, 30") << QStringLiteral("otpauth://totp/Bank:ann?secret=%1").arg(secret) << "sha1" << 6
                                     << 30;
        QTest::newRow("SHA256, 8, 30")
            << QStringLiteral("otpauth://totp/x?secret=%1&algorithm=SHA256&digits=8").arg(secret) << "sha256" << 8
            << 30;
        QTest::newRow("SHA512, 7, 60")
            << QStringLiteral("otpauth://totp/x?algorithm=sha512&digits=7&period=60&secret=%1").arg(secret) << "sha512"
            << 7 << 60;
        QTest::newRow("SHA1, 8, 45") << QStringLiteral("otpauth://totp/x?secret=%1&digits=8&period=45").arg(secret)
                                     << "sha1" << 8 << 45;
    }
    void sameAsOathtool() {
        QFETCH(QString, address);
        QFETCH(QString, algorithm);
        QFETCH(int, digits);
        QFETCH(int, period);
        const QString oathtool = QStandardPaths::findExecutable(QStringLiteral("oathtool"));
        if (oathtool.isEmpty())
            QSKIP("oathtool is not installed");
        const OneTimeCodeReading read = readOneTimeCode(address);
        QVERIFY2(read.code, qPrintable(read.error));
        for (const qint64 seconds :
             {qint64(0), qint64(59), qint64(1700000000), qint64(1954000000), qint64(4102444800)}) {
            QProcess tool;
            tool.start(oathtool, {QStringLiteral("--totp=") + algorithm, QStringLiteral("-d"), QString::number(digits),
                                  QStringLiteral("-s"), QString::number(period), QStringLiteral("-N"),
                                  QStringLiteral("@%1").arg(seconds), QStringLiteral("-b"),
                                  QStringLiteral("JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP")});
            QVERIFY(tool.waitForFinished(10000));
            QCOMPARE(tool.exitCode(), 0);
            QCOMPARE(oneTimeCodeAt(*read.code, seconds * 1000),
                     QString::fromLatin1(tool.readAllStandardOutput().trimmed()));
        }
    }

    void readsAddresses() {
        const OneTimeCodeReading read = readOneTimeCode(QStringLiteral(
            "  OTPAUTH://TOTP/My%20Bank:ann%40example.com?SECRET=jbsw y3dp ehpk 3pxp&Issuer=My%20Bank%20Ltd&"
            "ALGORITHM=Sha256&Digits=7&Period=60&image=x  "));
        QVERIFY2(read.code, qPrintable(read.error));
        QCOMPARE(read.code->issuer, QStringLiteral("My Bank Ltd"));
        QCOMPARE(read.code->account, QStringLiteral("ann@example.com"));
        QCOMPARE(read.code->algorithm, OneTimeCodeAlgorithm::Sha256);
        QCOMPARE(read.code->digits, 7);
        QCOMPARE(read.code->period, 60);
        QCOMPARE(read.code->secret, QByteArray("Hello!\xde\xad\xbe\xef"));

        // Padding is optional, and a label's issuer stands when no parameter names one.
        const OneTimeCodeReading padded = readOneTimeCode(QStringLiteral("otpauth://totp/Shop:bo?secret=MZXW6===&x"));
        QVERIFY2(padded.code, qPrintable(padded.error));
        QCOMPARE(padded.code->secret, QByteArray("foo"));
        QCOMPARE(padded.code->issuer, QStringLiteral("Shop"));
        QCOMPARE(padded.code->account, QStringLiteral("bo"));
        QCOMPARE(readOneTimeCode(QStringLiteral("mzxw6")).code->secret, QByteArray("foo"));
    }

    void address_data() {
        QTest::addColumn<QString>("issuer");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        QTest::newRow("issuer and account")
            << "My Bank"
            << "ann@example.com"
            << "bank.example"
            << "otpauth://totp/My%20Bank:ann@example.com?secret=MZXW6&issuer=My%20Bank&algorithm=SHA512&digits=8&"
               "period=45";
        QTest::newRow("the website when the text named none")
            << ""
            << ""
            << "shop.example/a?b&c"
            << "otpauth://totp/shop.example%2Fa%3Fb%26c?secret=MZXW6&algorithm=SHA512&digits=8&period=45";
    }
    void address() {
        QFETCH(QString, issuer);
        QFETCH(QString, account);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        OneTimeCode code = codeOf("foo", OneTimeCodeAlgorithm::Sha512, 8, 45);
        code.issuer = issuer;
        code.account = account;
        const QString address = oneTimeCodeAddress(code, label);
        QCOMPARE(address, expected);
        const OneTimeCodeReading read = readOneTimeCode(address);
        QVERIFY2(read.code, qPrintable(read.error));
        QCOMPARE(read.code->issuer, issuer);
        QCOMPARE(read.code->account, account.isEmpty() ? label : account);
        QCOMPARE(read.code->algorithm, OneTimeCodeAlgorithm::Sha512);
        QCOMPARE(read.code->digits, 8);
        QCOMPARE(read.code->period, 45);
    }

    void refused_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        const QString ok = QStringLiteral("otpauth://totp/x?secret=JBSWY3DPEHPK3PXP");
        QTest::newRow("unknown algorithm") << ok + "&algorithm=MD5"
                                           << "algorithm \"MD5\" is unknown";
        QTest::newRow("5 digits") << ok + "&digits=5"
                                  << "\"5\" digits";
        QTest::newRow("9 digits") << ok + "&digits=9"
                                  << "\"9\" digits";
        QTest::newRow("digits not a number") << ok + "&digits=six"
                                             << "\"six\" digits";
        QTest::newRow("period 0") << ok + "&period=0"
                                  << "period \"0\"";
        QTest::newRow("period not a number") << ok + "&period=30s"
                                             << "period \"30s\"";
        QTest::newRow("period negative") << ok + "&period=-30"
                                         << "period \"-30\"";
        QTest::newRow("bad Base32 letter") << "JBSWY3DPEHPK3PX1"
                                           << "not valid Base32";
        QTest::newRow("bad Base32 in an address") << "otpauth://totp/x?secret=AB!C"
                                                  << "not valid Base32";
        QTest::newRow("Base32 of a cut length") << "ABC"
                                                << "not valid Base32";
        QTest::newRow("padding inside") << "MZ=XW6"
                                        << "not valid Base32";
        QTest::newRow("not ASCII") << "JBSWY3DPÉHPK3PXP"
                                   << "not valid Base32";
        QTest::newRow("empty") << ""
                               << "no secret";
        QTest::newRow("blanks") << "   "
                                << "no secret";
        QTest::newRow("empty secret") << "otpauth://totp/x?secret=&digits=6"
                                      << "no secret";
        QTest::newRow("no secret") << "otpauth://totp/x?digits=6"
                                   << "has no secret";
        QTest::newRow("too long") << ok + "&issuer=" + QString(ONE_TIME_CODE_MAX_TEXT, QLatin1Char('a'))
                                  << "longer than 4096 bytes";
        QTest::newRow("HOTP") << "otpauth://hotp/x?secret=JBSWY3DPEHPK3PXP&counter=1"
                              << "HOTP codes are not supported";
        QTest::newRow("HOTP in capitals") << "otpauth://HOTP/x?secret=JBSWY3DPEHPK3PXP"
                                          << "HOTP codes";
        QTest::newRow("another type") << "otpauth://motp/x?secret=JBSWY3DPEHPK3PXP"
                                      << "not an otpauth://totp/";
        QTest::newRow("no type") << "otpauth://totp"
                                 << "not an otpauth://totp/";
        QTest::newRow("another scheme") << "https://example.com/?secret=JBSWY3DPEHPK3PXP"
                                        << "not an otpauth://totp/";
    }
    void refused() {
        QFETCH(QString, text);
        QFETCH(QString, named);
        const OneTimeCodeReading read = readOneTimeCode(text);
        QVERIFY(!read.code);
        QVERIFY2(read.error.contains(named), qPrintable(read.error));
    }

    // Just within the bound is read.
    void longestText() {
        QString text = QStringLiteral("otpauth://totp/x?secret=JBSWY3DPEHPK3PXP&issuer=");
        text += QString(ONE_TIME_CODE_MAX_TEXT - text.size(), QLatin1Char('a'));
        QVERIFY(readOneTimeCode(text).code);
    }

    void grouping_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("grouped");
        QTest::newRow("6") << "123456"
                           << "123 456";
        QTest::newRow("7") << "1234567"
                           << "123 4567";
        QTest::newRow("8") << "12345678"
                           << "1234 5678";
        QTest::newRow("none") << ""
                              << "";
    }
    void grouping() {
        QFETCH(QString, digits);
        QFETCH(QString, grouped);
        QCOMPARE(groupedOneTimeCode(digits), grouped);
    }

    void secondsLeft_data() {
        QTest::addColumn<int>("period");
        QTest::addColumn<qint64>("unixMs");
        QTest::addColumn<int>("left");
        QTest::addColumn<qint64>("msLeft");
        QTest::newRow("at a change") << 30 << qint64(60000) << 30 << qint64(30000);
        QTest::newRow("just after it") << 30 << qint64(60001) << 30 << qint64(29999);
        QTest::newRow("one second on") << 30 << qint64(61000) << 29 << qint64(29000);
        QTest::newRow("last second") << 30 << qint64(89999) << 1 << qint64(1);
        QTest::newRow("period 1") << 1 << qint64(123456) << 1 << qint64(544);
        QTest::newRow("period 60") << 60 << qint64(1700000000000) << 40 << qint64(40000);
        QTest::newRow("before 1970") << 30 << qint64(-1) << 1 << qint64(1);
    }
    void secondsLeft() {
        QFETCH(int, period);
        QFETCH(qint64, unixMs);
        QFETCH(int, left);
        QFETCH(qint64, msLeft);
        const OneTimeCode code = codeOf("foo", OneTimeCodeAlgorithm::Sha1, 6, period);
        QCOMPARE(oneTimeCodeSecondsLeft(code, unixMs), left);
        QCOMPARE(oneTimeCodeMsLeft(code, unixMs), msLeft);
        QCOMPARE(oneTimeCodeAt(code, unixMs + msLeft - 1), oneTimeCodeAt(code, unixMs)); // still the same period
    }
};

QTEST_GUILESS_MAIN(TestOneTimeCode)
#include "tst_one_time_code.moc"
