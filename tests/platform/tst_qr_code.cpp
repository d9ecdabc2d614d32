#include "platform/qr_code.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QString kAddress =
    QStringLiteral("otpauth://totp/Example:alice@example.com?secret=JBSWY3DPEHPK3PXP&issuer=Example");

// Runs a program to its end: what it wrote, or why it failed.
QString runProgram(const QString& program, const QStringList& arguments, bool& ran) {
    QProcess process;
    process.start(program, arguments);
    ran = process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(ran ? process.readAllStandardOutput() : process.readAllStandardError());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestQrCode : public QObject {
    Q_OBJECT
private slots:
    void readsAPictureOfTheQrProgram();
    void drawnCodeReadsBack_data();
    void drawnCodeReadsBack();
    void drawsNothingItCannot();
    void refuses_data();
    void refuses();
    void wipesTheOnlyCopyOfAPicture();
};

void TestQrCode::readsAPictureOfTheQrProgram() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("qrencode"));
    if (program.isEmpty())
        QSKIP("the qrencode program is not installed");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code.png"));
    bool ran = false;
    const QString said =
        runProgram(program, {QStringLiteral("-o"), path, QStringLiteral("-s"), QStringLiteral("4"), kAddress}, ran);
    QVERIFY2(ran, qPrintable(said));
    const QrReading reading = readQrCodeFile(path);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.text, kAddress);
}

void TestQrCode::drawnCodeReadsBack_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::newRow("address") << kAddress << 6;
    QTest::newRow("two pixels a module") << kAddress << 2;
    QTest::newRow("letters beyond ASCII") << QStringLiteral("otpauth://totp/Zürich:café?secret=JBSWY3DPEHPK3PXP") << 3;
    QTest::newRow("long text") << QString(kAddress + QStringLiteral("&x=")).repeated(12) << 4;
}

// Both the scanner program and readQrCodeFile read what makeQrCode drew, and its quiet zone is four modules.
void TestQrCode::drawnCodeReadsBack() {
    QFETCH(QString, text);
    QFETCH(int, scale);
    QImage image = makeQrCode(text, scale);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), image.height());
    QCOMPARE(image.width() % scale, 0);
    const int zone = 4 * scale;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (x < zone || y < zone || x >= image.width() - zone || y >= image.height() - zone)
                QVERIFY2(qGray(image.pixel(x, y)) == 255, qPrintable(QStringLiteral("dark at %1,%2").arg(x).arg(y)));
    // The corner of the top-left finder pattern starts right inside the zone.
    QCOMPARE(qGray(image.pixel(zone, zone)), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawn.png"));
    QVERIFY(image.save(path, "PNG"));
    const QrReading reading = readQrCodeFile(path);
    QCOMPARE(reading.error, QString());
    QCOMPARE(reading.text, text);

    const QString scanner = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (scanner.isEmpty())
        QSKIP("the zbarimg program is not installed");
    // Told to take the bytes as they stand, as readQrCodeFile does: left to itself it guesses their character set.
    bool ran = false;
    QString scanned =
        runProgram(scanner, {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sbinary"), path}, ran);
    QVERIFY2(ran, qPrintable(scanned));
    if (scanned.endsWith(QLatin1Char('\n')))
        scanned.chop(1);
    QCOMPARE(scanned, text);
}

void TestQrCode::drawsNothingItCannot() {
    QVERIFY(makeQrCode(kAddress, 0).isNull());
    QVERIFY(makeQrCode(QString(3000, QLatin1Char('A'))).isNull()); // more than a QR code holds at level M
}

void TestQrCode::refuses_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing") << "missing"
                             << "could not be read";
    QTest::newRow("directory") << "directory"
                               << "is not a regular file";
    QTest::newRow("FIFO") << "fifo"
                          << "is not a regular file";
    QTest::newRow("empty file") << "empty"
                                << "is not a picture";
    QTest::newRow("text file") << "text"
                               << "is not a picture";
    QTest::newRow("picture without a code") << "blank"
                                            << "No QR code was found";
    QTest::newRow("over 16 MiB") << "large"
                                 << "is larger than a picture of a QR code can be";
    // Its header says 8000 × 6000, its pixels are cut off: decoding it would fail otherwise.
    QTest::newRow("over 40 megapixels") << "pixels"
                                        << "is a picture of 8000 × 6000 pixels";
}

void TestQrCode::refuses() {
    QFETCH(QString, kind);
    QFETCH(QString, says);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("picture.png")));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "empty") {
        writeFile(path, {});
    } else if (kind == "text") {
        writeFile(path, "otpauth://totp/Example?secret=JBSWY3DPEHPK3PXP\n");
    } else if (kind == "blank") {
        QImage blank(200, 200, QImage::Format_Grayscale8);
        blank.fill(255);
        writeFile(path, pngBytes(blank));
    } else if (kind == "large") {
        // A sparse file: a picture of a code at its start, the rest a hole.
        QImage code = makeQrCode(kAddress);
        writeFile(path, pngBytes(code));
        QFile file(path);
        QVERIFY(file.resize(QR_PICTURE_MAX_BYTES + 1));
    } else if (kind == "pixels") {
        QImage huge(8000, 6000, QImage::Format_Mono);
        huge.fill(1);
        const QByteArray whole = pngBytes(huge);
        QVERIFY(!whole.isEmpty());
        writeFile(path, whole.first(whole.size() / 2));
    }
    if (QTest::currentTestFailed())
        return;
    const QrReading reading = readQrCodeFile(path);
    QCOMPARE(reading.text, QString());
    QVERIFY2(reading.error.contains(says), qPrintable(reading.error));
    QVERIFY2(reading.error.contains(path), qPrintable(reading.error));
}

void TestQrCode::wipesTheOnlyCopyOfAPicture() {
    // A picture over memory the test keeps sees the wipe.
    std::vector<uchar> pixels(64 * 16, 0xAB);
    QImage image(pixels.data(), 64, 16, 64, QImage::Format_Grayscale8);
    wipeImage(image);
    QVERIFY(image.isNull());
    QCOMPARE(std::count(pixels.begin(), pixels.end(), uchar(0)), qsizetype(pixels.size()));

    // A copy held elsewhere stays.
    QImage shown = makeQrCode(kAddress);
    QImage held = shown;
    wipeImage(shown);
    QVERIFY(shown.isNull());
    QCOMPARE(qGray(held.pixel(0, 0)), 255);
    QCOMPARE(qGray(held.pixel(24, 24)), 0);
}

QTEST_MAIN(TestQrCode)
#include "tst_qr_code.moc"
