// "pbook.dat" as the system may hand it over: a FIFO, a file of another owner, a file its owner may not write.
// The tests run as root, which mode bits do not stop: the store must keep to the owner's write bit itself, and hand
// the rewritten book back to the owner and group it had.

#include "store/record_file.h"
#include "store_fixture.h"
#include "store_ops.h"

#include <QtTest>

#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Kind = StoreError::Kind;

struct FileStatus {
    bool ok = false;
    struct stat st {};
};

FileStatus statusOf(const QString& path) {
    FileStatus s;
    s.ok = ::lstat(QFile::encodeName(path).constData(), &s.st) == 0;
    return s;
}

// A read or write of the book in a directory; its error, of kind None on success.
using Action = std::function<StoreError(const QString& dir)>;
} // namespace

Q_DECLARE_METATYPE(Action)

class TestStoreFiles : public QObject {
    Q_OBJECT

private slots:
    void fifoFailsAtOnce_data();
    void fifoFailsAtOnce();
    void ownerAndGroupAreKept_data();
    void ownerAndGroupAreKept();
    void noOwnerWriteBitRefusesWrites_data();
    void noOwnerWriteBitRefusesWrites();
};

void TestStoreFiles::fifoFailsAtOnce_data() {
    QTest::addColumn<Action>("action");
    QTest::newRow("countLines") << Action([](const QString& dir) { return RecordFile(dir).countLines().error(); });
    QTest::newRow("readRecords") << Action(
        [](const QString& dir) { return RecordFile(dir).readRecords([](int, const RecordLines&) {}).error(); });
    QTest::newRow("readRecord") << Action([](const QString& dir) { return RecordFile(dir).readRecord(1).error(); });
    for (StoreOp op : ALL_STORE_OPS)
        QTest::newRow(storeOpName(op)) << Action([op](const QString& dir) { return runStoreOp(op, dir); });
}

// Opening a FIFO waits for its other end, and reading one waits for data: each runs in a child that an alarm ends,
// so that a store that waits fails here instead of hanging the test.
void TestStoreFiles::fifoFailsAtOnce() {
    QFETCH(Action, action);
    StoreFixture fx;
    QCOMPARE(::mkfifo(QFile::encodeName(fx.dataFile()).constData(), 0600), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::alarm(10);
        const StoreError error = action(fx.dir());
        const bool clear = error.kind == Kind::IoFailure && error.message.contains(fx.dataFile());
        if (!clear)
            std::fprintf(stderr, "kind %d: %s\n", int(error.kind), qPrintable(error.message));
        ::_exit(clear ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(!WIFSIGNALED(status), "the store waited on the FIFO");
    QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 0, "no IoFailure naming the data file (see above)");
    const FileStatus after = statusOf(fx.dataFile());
    QVERIFY(after.ok && S_ISFIFO(after.st.st_mode));
    QCOMPARE(copyLeftIn(fx.dir()), QString());
}

void TestStoreFiles::ownerAndGroupAreKept_data() {
    QTest::addColumn<StoreOp>("op");
    for (StoreOp op : ALL_STORE_OPS)
        QTest::newRow(storeOpName(op)) << op;
}

// The copy is written by this process, root here; the book it replaces belongs to someone else.
void TestStoreFiles::ownerAndGroupAreKept() {
    QFETCH(StoreOp, op);
    StoreFixture fx;
    fx.writeBytes(unsortedBookBytes());
    constexpr uid_t owner = 12345;
    constexpr gid_t group = 12346;
    if (::chown(QFile::encodeName(fx.dataFile()).constData(), owner, group) != 0)
        QSKIP("the book cannot be given to another owner here (needs root)");
    QCOMPARE(::chmod(QFile::encodeName(fx.dataFile()).constData(), 0640), 0);

    const StoreError error = runStoreOp(op, fx.dir());
    QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
    QCOMPARE(fx.readBytes(), bookBytesAfter(op));
    const FileStatus after = statusOf(fx.dataFile());
    QVERIFY(after.ok);
    QCOMPARE(after.st.st_uid, owner);
    QCOMPARE(after.st.st_gid, group);
    QCOMPARE(int(after.st.st_mode & 07777), 0640);
}

void TestStoreFiles::noOwnerWriteBitRefusesWrites_data() {
    QTest::addColumn<StoreOp>("op");
    QTest::addColumn<int>("mode");
    for (int mode : {0444, 0400})
        for (StoreOp op : ALL_STORE_OPS)
            QTest::addRow("%s/%04o", storeOpName(op), mode) << op << mode;
}

// Root may write any file; the owner's write bit is what says the book is to be left alone.
void TestStoreFiles::noOwnerWriteBitRefusesWrites() {
    QFETCH(StoreOp, op);
    QFETCH(int, mode);
    StoreFixture fx;
    const QByteArray before = unsortedBookBytes();
    fx.writeBytes(before);
    QCOMPARE(::chmod(QFile::encodeName(fx.dataFile()).constData(), static_cast<mode_t>(mode)), 0);

    const StoreError error = runStoreOp(op, fx.dir());
    QCOMPARE(error.kind, Kind::ReadOnly);
    QVERIFY2(error.message.contains(fx.dataFile()), qPrintable(error.message));
    QCOMPARE(fx.readBytes(), before);
    QCOMPARE(int(statusOf(fx.dataFile()).st.st_mode & 07777), mode);
    QCOMPARE(copyLeftIn(fx.dir()), QString());
    // A book kept read-only is still read.
    QCOMPARE(RecordFile(fx.dir()).readRecord(2).value(), makeRecord("D"));
}

QTEST_GUILESS_MAIN(TestStoreFiles)
#include "tst_store_files.moc"
