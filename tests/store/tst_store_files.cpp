// "pbook.dat" as the system may hand it over: a FIFO, a file of another owner or with an access-control list, a file
// its owner may not write, a file of gigabytes, a link into a folder whose name is not valid text. The tests run as
// root, which mode bits do not stop: the store must keep to the owner's write bit itself, and hand the rewritten book
// back to the owner, group and access-control list it had.

#include "store/file_reader.h"
#include "store/record_file.h"
#include "store_fixture.h"
#include "store_ops.h"

#include <QDir>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

void addReadAndWriteRows() {
    QTest::addColumn<Action>("action");
    QTest::newRow("countLines") << Action(
        [](const QString& dir) { return RecordFile(dir, nullptr).countLines().error(); });
    QTest::newRow("readRecords") << Action([](const QString& dir) {
        return RecordFile(dir, nullptr).readRecords([](int, const RecordLines&) {}).error();
    });
    QTest::newRow("readRecord") << Action(
        [](const QString& dir) { return RecordFile(dir, nullptr).readRecord(1).error(); });
    for (StoreOp op : ALL_STORE_OPS)
        QTest::newRow(storeOpName(op)) << Action([op](const QString& dir) { return runStoreOp(op, dir); });
}

// A POSIX access-control list as the system stores it in the extended attribute "system.posix_acl_access":
// version 2, then for each entry its tag, permissions and id, little-endian.
struct AclEntry {
    quint16 tag; // 0x01 owner, 0x02 a user, 0x04 group, 0x10 mask, 0x20 others
    quint16 perm;
    quint32 id = 0xFFFFFFFF;
};

QByteArray aclBytes(std::initializer_list<AclEntry> entries) {
    QByteArray bytes;
    const auto put = [&bytes](auto value) {
        const auto le = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
    };
    put(quint32(2));
    for (const AclEntry& e : entries) {
        put(e.tag);
        put(e.perm);
        put(e.id);
    }
    return bytes;
}

QByteArray attributeOf(const QByteArray& path, const char* name) {
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t size = ::getxattr(path.constData(), name, value.data(), static_cast<std::size_t>(value.size()));
    return size < 0 ? QByteArray() : value.left(size);
}

QByteArray nativeBytes(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

bool writeNative(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}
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
    void accessControlListIsKept_data();
    void accessControlListIsKept();
    void bookOfGigabytesIsNotRead_data();
    void bookOfGigabytesIsNotRead();
    void fileLargerThanItSaysIsBounded_data();
    void fileLargerThanItSaysIsBounded();
    void linkIntoAFolderNamedInAnotherEncoding_data();
    void linkIntoAFolderNamedInAnotherEncoding();
};

void TestStoreFiles::fifoFailsAtOnce_data() {
    addReadAndWriteRows();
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
    QCOMPARE(RecordFile(fx.dir(), nullptr).readRecord(2).value(), makeRecord("D"));
}

void TestStoreFiles::accessControlListIsKept_data() {
    QTest::addColumn<StoreOp>("op");
    QTest::addColumn<bool>("listed"); // the book has a list; otherwise its directory has a default list
    for (StoreOp op : ALL_STORE_OPS) {
        QTest::addRow("%s/a list", storeOpName(op)) << op << true;
        QTest::addRow("%s/no list, the directory's default", storeOpName(op)) << op << false;
    }
}

// "chmod 640" and "setfacl -m u:nobody:rw": the group bits show the list's mask (rw-). The replaced book keeps
// the list and its mask; and a book without a list does not get the one a new file in its directory inherits.
void TestStoreFiles::accessControlListIsKept() {
    QFETCH(StoreOp, op);
    QFETCH(bool, listed);
    StoreFixture fx;
    fx.writeBytes(unsortedBookBytes());
    const QByteArray book = QFile::encodeName(fx.dataFile());
    QCOMPARE(::chmod(book.constData(), 0640), 0);
    const QByteArray list = aclBytes({{0x01, 6}, {0x02, 6, 65534}, {0x04, 4}, {0x10, 6}, {0x20, 0}});
    const QByteArray target = listed ? book : QFile::encodeName(fx.dir());
    const char* name = listed ? "system.posix_acl_access" : "system.posix_acl_default";
    if (::setxattr(target.constData(), name, list.constData(), static_cast<std::size_t>(list.size()), 0) != 0)
        QSKIP(qPrintable(
            QStringLiteral("no access-control lists here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)))));
    const QByteArray before = attributeOf(book, "system.posix_acl_access");
    QCOMPARE(before.isEmpty(), !listed);
    const int modeBefore = int(statusOf(fx.dataFile()).st.st_mode & 07777);
    QCOMPARE(modeBefore, listed ? 0660 : 0640);

    const StoreError error = runStoreOp(op, fx.dir());
    QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
    QCOMPARE(fx.readBytes(), bookBytesAfter(op));
    QCOMPARE(attributeOf(book, "system.posix_acl_access"), before);
    QCOMPARE(int(statusOf(fx.dataFile()).st.st_mode & 07777), modeBefore);
}

void TestStoreFiles::bookOfGigabytesIsNotRead_data() {
    addReadAndWriteRows();
}

// A book far larger than any real one (one long line of NUL bytes, say) is refused before a byte of it is read,
// with a message that names its size. Made sparse: it takes no room on the disk.
void TestStoreFiles::bookOfGigabytesIsNotRead() {
    QFETCH(Action, action);
    StoreFixture fx;
    for (const auto& [size, shown] :
         {std::pair<qint64, const char*>{(qint64(1) << 30) + 1, "1073741825 bytes (1.0 GiB)"},
          std::pair<qint64, const char*>{qint64(4) << 30, "4294967296 bytes (4.0 GiB)"}}) {
        {
            QFile file(fx.dataFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.resize(size));
        }
        const StoreError error = action(fx.dir());
        QCOMPARE(error.kind, Kind::IoFailure);
        QCOMPARE(error.message, QStringLiteral("\"%1\" is %2 long, more than any file of its kind can be (at most 1 "
                                               "GiB), so it is not read.")
                                    .arg(fx.dataFile(), QLatin1String(shown)));
        QCOMPARE(QFileInfo(fx.dataFile()).size(), size);
        QCOMPARE(copyLeftIn(fx.dir()), QString());
    }
}

void TestStoreFiles::fileLargerThanItSaysIsBounded_data() {
    QTest::addColumn<bool>("whole");
    QTest::addColumn<qint64>("over"); // bytes the file holds beyond the bound
    QTest::newRow("whole, at the bound") << true << qint64(0);
    QTest::newRow("whole, one byte over") << true << qint64(1);
    QTest::newRow("in pieces, at the bound") << false << qint64(0);
    QTest::newRow("in pieces, one byte over") << false << qint64(1);
}

// The size a file states when it is opened does not bound what is read: a file that grows meanwhile, or one of the
// system's that states none, is refused as soon as it holds a byte more than the bound, whole or piece by piece.
void TestStoreFiles::fileLargerThanItSaysIsBounded() {
    QFETCH(bool, whole);
    QFETCH(qint64, over);
    const QString path = QStringLiteral("/proc/self/cmdline"); // a regular file of size 0 that holds this call
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray held = file.readAll();
    QVERIFY(held.size() > 2);
    QCOMPARE(QFileInfo(path).size(), 0);

    QByteArray buffer;
    FileReader reader(buffer, held.size() - over);
    QVERIFY(reader.open(path).ok());
    // A file that states as much is refused as it is opened, before a byte of it is read.
    StoreFixture fx;
    const QString stated = fx.dir() + QStringLiteral("/stated");
    writeFile(stated, held);
    QByteArray otherBuffer;
    FileReader statedReader(otherBuffer, held.size() - over);
    QCOMPARE(statedReader.open(stated).ok(), over == 0);
    QByteArray read;
    StoreError error;
    if (whole) {
        const StoreResult<QByteArrayView> all = reader.readAll();
        if (all.ok())
            read = all.value().toByteArray();
        else
            error = all.error();
    } else {
        QByteArrayView piece;
        while (reader.next(piece))
            read += piece.toByteArray();
        error = reader.error();
    }
    if (over == 0) {
        QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
        QCOMPARE(read, held);
        return;
    }
    QCOMPARE(error.kind, Kind::IoFailure);
    QVERIFY2(error.message.contains(QStringLiteral("more than any file of its kind can be")),
             qPrintable(error.message));
}

void TestStoreFiles::linkIntoAFolderNamedInAnotherEncoding_data() {
    QTest::addColumn<StoreOp>("op");
    QTest::addColumn<bool>("absolute");
    for (StoreOp op : ALL_STORE_OPS) {
        QTest::addRow("%s/relative link", storeOpName(op)) << op << false;
        QTest::addRow("%s/absolute link", storeOpName(op)) << op << true;
    }
}

// "café" named in Latin-1, as another system wrote it: its name is not valid UTF-8, so as text it would come back
// as other bytes, and a folder of those does not exist. The book there is written as it is read.
void TestStoreFiles::linkIntoAFolderNamedInAnotherEncoding() {
    QFETCH(StoreOp, op);
    QFETCH(bool, absolute);
    StoreFixture fx;
    const QByteArray root = QFile::encodeName(fx.dir());
    const QByteArray folder = root + "/caf\xe9";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    // QTemporaryDir cannot remove what it cannot name as text.
    const auto removeFolder = qScopeGuard([&] {
        ::unlink((folder + "/book.dat").constData());
        ::rmdir(folder.constData());
    });
    QVERIFY(QDir().mkdir(fx.dir() + QStringLiteral("/program")));
    const QByteArray book = folder + "/book.dat";
    QVERIFY(writeNative(book, unsortedBookBytes()));
    const QByteArray link = absolute ? book : QByteArray("../caf\xe9/book.dat");
    const QByteArray pbook = root + "/program/pbook.dat";
    QCOMPARE(::symlink(link.constData(), pbook.constData()), 0);

    const StoreError error = runStoreOp(op, fx.dir() + QStringLiteral("/program"));
    QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
    QCOMPARE(nativeBytes(book), bookBytesAfter(op));
    char target[4096];
    const ssize_t length = ::readlink(pbook.constData(), target, sizeof target);
    QCOMPARE(QByteArray(target, std::max<ssize_t>(length, 0)), link);
    // Nothing left beside the book: no copy, no lock.
    struct stat st {};
    QCOMPARE(::lstat((book + ".new").constData(), &st), -1);
    QCOMPARE(::lstat((book + ".lock").constData(), &st), -1);
}

QTEST_GUILESS_MAIN(TestStoreFiles)
#include "tst_store_files.moc"
