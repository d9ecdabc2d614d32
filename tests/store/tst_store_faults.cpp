// Real faults under every writing operation: a directory that cannot be written, a "pbook.dat" that cannot be
// replaced, the complete copy blocked by a directory of its name, and a full disk. Each must give a clear error,
// leave "pbook.dat" byte for byte as it was, and leave no copy behind. The tests run as root, where mode bits stop
// no write, so every fault is made real (a read-only mount, the immutable flag, a small tmpfs) and probed first.

#include "store/login_export.h"
#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_fixture.h"

#include <QDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

Q_DECLARE_METATYPE(StoreError::Kind)

namespace {
using Kind = StoreError::Kind;

enum class Op { Add, Append, Sort, Replace, Remove, AddMany };

// Replace and remove write their copy as "address.txt"; add, append and sort as "pbook.dat.new".
QString copyName(Op op) {
    return op == Op::Replace || op == Op::Remove ? QStringLiteral("address.txt") : QStringLiteral("pbook.dat.new");
}

void addOpRows() {
    QTest::addColumn<int>("op");
    QTest::newRow("add") << int(Op::Add);
    QTest::newRow("append") << int(Op::Append);
    QTest::newRow("sort") << int(Op::Sort);
    QTest::newRow("replace") << int(Op::Replace);
    QTest::newRow("remove") << int(Op::Remove);
    QTest::newRow("add many") << int(Op::AddMany);
}

// About 37 KB in reverse order, so that every operation, the sort included, has to write a complete copy.
QList<Record> faultRecords() {
    QList<Record> records;
    for (int i = 149; i >= 0; --i) {
        Record r;
        for (int k = 0; k < FIELDS_PER_RECORD; ++k)
            r[k] = QStringLiteral("R%1 field %2 some text").arg(i, 3, 10, QLatin1Char('0')).arg(k);
        records.append(r);
    }
    return records;
}

StoreError runOp(Op op, const QString& dir) {
    const Record asRead = faultRecords().at(1);
    switch (op) {
    case Op::Add:
        return RecordFile(dir, nullptr).addRecord(makeRecord("New")).error();
    case Op::Append:
        return RecordFile(dir, nullptr).appendRecord(makeRecord("New")).error();
    case Op::Sort:
        return RecordFile(dir, nullptr).sortRecords().error();
    case Op::Replace:
        return RecordRewriter(dir, nullptr).replaceRecord(2, asRead, makeRecord("New")).error();
    case Op::Remove:
        return RecordRewriter(dir, nullptr).removeRecord(2, asRead).error();
    case Op::AddMany:
        return RecordFile(dir, nullptr).addRecords({makeRecord("New"), makeRecord("Other")}).error();
    }
    return {};
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool tryWriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// What is wrong after a refused operation, or an empty string.
QString aftermathProblem(const QString& dir, const QByteArray& before) {
    if (fileBytes(appFilePath(dir, QStringLiteral("/pbook.dat"))) != before)
        return QStringLiteral("pbook.dat changed");
    for (const QString& copy : {QStringLiteral("address.txt"), QStringLiteral("pbook.dat.new")})
        if (QFileInfo(appFilePath(dir, copy)).isFile())
            return copy + QStringLiteral(" was left behind");
    const StoreResult<Record> read = RecordFile(dir, nullptr).readRecord(2);
    if (!read.ok() || read.value() != faultRecords().at(1))
        return QStringLiteral("record 2 no longer reads back");
    return {};
}

bool setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Undoes a fault when the test ends, whichever way it ends, so the temporary directory can be removed.
class FaultGuard {
public:
    ~FaultGuard() {
        for (const QString& dir : m_restore)
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (auto it = m_immutable.rbegin(); it != m_immutable.rend(); ++it)
            setImmutable(*it, false);
        for (auto it = m_mounts.rbegin(); it != m_mounts.rend(); ++it)
            ::umount2(it->constData(), MNT_DETACH);
    }
    bool mountTmpfs(const QString& dir, const char* options) {
        const QByteArray path = QFile::encodeName(dir);
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, options) != 0)
            return false;
        m_mounts.append(path);
        return true;
    }
    bool bindOnto(const QString& path) {
        const QByteArray p = QFile::encodeName(path);
        if (::mount(p.constData(), p.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        m_mounts.append(p);
        return true;
    }
    static bool remountReadOnly(const QString& dir) {
        return ::mount(nullptr, QFile::encodeName(dir).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // Without root, mode bits do stop writes.
    bool removeWriteModeUnlessRoot(const QString& dir) {
        if (::geteuid() == 0 || !QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner))
            return false;
        m_restore.append(dir);
        return true;
    }
    bool makeImmutable(const QString& path) {
        if (!setImmutable(path, true))
            return false;
        m_immutable.append(path);
        return true;
    }

private:
    QByteArrayList m_mounts;
    QStringList m_immutable;
    QStringList m_restore;
};

bool canCreateIn(const QString& dir) {
    const QByteArray probe = QFile::encodeName(dir + QStringLiteral("/probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

bool canReplace(const QString& dir, const QString& target) {
    const QString probe = dir + QStringLiteral("/probe");
    if (!tryWriteFile(probe, "probe"))
        return true;
    const bool replaced = ::rename(QFile::encodeName(probe).constData(), QFile::encodeName(target).constData()) == 0;
    ::unlink(QFile::encodeName(probe).constData());
    return replaced;
}
} // namespace

class TestStoreFaults : public QObject {
    Q_OBJECT

private slots:
    void unwritableDirectory_data() { addOpRows(); }
    void unwritableDirectory();
    void unreplaceableDataFile_data() { addOpRows(); }
    void unreplaceableDataFile();
    void copyBlockedByDirectory_data() { addOpRows(); }
    void copyBlockedByDirectory();
    void fullDisk_data() { addOpRows(); }
    void fullDisk();
    void exportToFullDisk();
};

void TestStoreFaults::unwritableDirectory() {
    QFETCH(int, op);
    StoreFixture fx;
    const QString dir = fx.dir() + QStringLiteral("/readonly");
    QVERIFY(QDir().mkdir(dir));
    FaultGuard guard;
    const QByteArray before = storedBytes(faultRecords());
    const bool mounted = guard.mountTmpfs(dir, "size=1m");
    QVERIFY(tryWriteFile(dir + QStringLiteral("/pbook.dat"), before));
    if (mounted) {
        QVERIFY(FaultGuard::remountReadOnly(dir));
    } else if (!guard.makeImmutable(dir) && !guard.removeWriteModeUnlessRoot(dir)) {
        QSKIP("neither a read-only mount nor the immutable flag can be had here (needs root): an unwritable "
              "directory cannot be made real");
    }
    QVERIFY2(!canCreateIn(dir), "the directory still takes new files: the fault is not real");

    const StoreError error = runOp(Op(op), dir);
    QCOMPARE(error.kind, Kind::IoFailure);
    QVERIFY2(error.message.contains(dir + QStringLiteral("/pbook.dat")), qPrintable(error.message));
    const QString problem = aftermathProblem(dir, before);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestStoreFaults::unreplaceableDataFile() {
    QFETCH(int, op);
    StoreFixture fx;
    FaultGuard guard;
    const QByteArray before = storedBytes(faultRecords());
    fx.writeBytes(before);
    if (!guard.makeImmutable(fx.dataFile()) && !guard.bindOnto(fx.dataFile()))
        QSKIP("neither the immutable flag nor a bind mount can be had here (needs root): a data file that cannot "
              "be replaced cannot be made real");
    QVERIFY2(!canReplace(fx.dir(), fx.dataFile()), "pbook.dat can still be replaced: the fault is not real");

    const StoreError error = runOp(Op(op), fx.dir());
    QCOMPARE(error.kind, Kind::IoFailure);
    QVERIFY2(error.message.contains(fx.dataFile()), qPrintable(error.message));
    const QString problem = aftermathProblem(fx.dir(), before);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestStoreFaults::copyBlockedByDirectory() {
    QFETCH(int, op);
    StoreFixture fx;
    const QByteArray before = storedBytes(faultRecords());
    fx.writeBytes(before);
    const QString blocker = appFilePath(fx.dir(), copyName(Op(op)));
    QVERIFY(QDir().mkdir(blocker));

    const StoreError error = runOp(Op(op), fx.dir());
    QCOMPARE(error.kind, Kind::IoFailure);
    QVERIFY2(error.message.contains(blocker) && error.message.contains(fx.dataFile()), qPrintable(error.message));
    const QString problem = aftermathProblem(fx.dir(), before);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The directory in the way is not ours to remove, nor to write into.
    QVERIFY(QFileInfo(blocker).isDir());
    QCOMPARE(QDir(blocker).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void TestStoreFaults::fullDisk() {
    QFETCH(int, op);
    StoreFixture fx;
    const QString dir = fx.dir() + QStringLiteral("/small");
    QVERIFY(QDir().mkdir(dir));
    FaultGuard guard;
    const QByteArray before = storedBytes(faultRecords());
    if (guard.mountTmpfs(dir, "size=64k")) {
        QVERIFY(tryWriteFile(dir + QStringLiteral("/pbook.dat"), before));
        struct statvfs fs {};
        QCOMPARE(::statvfs(QFile::encodeName(dir).constData(), &fs), 0);
        QVERIFY2(qint64(fs.f_bavail) * qint64(fs.f_bsize) < before.size(),
                 "the disk still has room for a complete copy: the fault is not real");
        const StoreError error = runOp(Op(op), dir);
        QCOMPARE(error.kind, Kind::IoFailure);
        QVERIFY2(error.message.contains(dir), qPrintable(error.message));
    } else {
        // Mounting refused: a file-size limit, in a child so that it binds nothing else, stands in for the disk.
        QVERIFY(tryWriteFile(dir + QStringLiteral("/pbook.dat"), before));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{8192, 8192};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || tryWriteFile(dir + QStringLiteral("/probe"), before))
                ::_exit(100);
            ::unlink(QFile::encodeName(dir + QStringLiteral("/probe")).constData());
            ::_exit(static_cast<int>(runOp(Op(op), dir).kind));
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) != 100, "the file-size limit could not be set");
        QCOMPARE(Kind(WEXITSTATUS(status)), Kind::IoFailure);
    }
    const QString problem = aftermathProblem(dir, before);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// An export that does not fit leaves the file it was to replace as it was, and no part of itself.
void TestStoreFaults::exportToFullDisk() {
    StoreFixture fx;
    QList<Record> records = faultRecords();
    records.append(faultRecords());
    fx.writeRecords(records);
    const QString dir = fx.dir() + QStringLiteral("/small");
    QVERIFY(QDir().mkdir(dir));
    FaultGuard guard;
    if (!guard.mountTmpfs(dir, "size=64k"))
        QSKIP("a small tmpfs cannot be mounted here (needs root): a full disk cannot be made real");
    const QString path = dir + QStringLiteral("/logins.csv");
    QVERIFY(tryWriteFile(path, "old"));
    const StoreResult<qsizetype> exported = exportBook(RecordFile(fx.dir(), nullptr), path);
    QCOMPARE(exported.error().kind, Kind::IoFailure);
    QVERIFY2(exported.error().message.contains(path), qPrintable(exported.error().message));
    QCOMPARE(fileBytes(path), QByteArray("old"));
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"logins.csv"});
}

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_store_faults.moc"
