// The lock that keeps two writers of one book apart. It is named after the book's real file, so that program
// directories whose "pbook.dat" links to one book share it; it lives in the user's private lock folder, and the lock
// older copies take beside the book is taken too unless another machine made it. A lock held by a running writer is
// never taken over, however long it has been held and whether or not this process may read it.

#include "store/data_file_lock.h"
#include "store/record_file.h"
#include "store_fixture.h"
#include "store_ops.h"

#include <QDir>
#include <QLockFile>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Kind = StoreError::Kind;

void makeLink(const QString& target, const QString& link) {
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

bool setAge(const QString& path, int seconds) {
    struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Where the book is for the writers: in a folder every program directory links to, or in the first directory,
// which the others link to.
enum class Sharing { AllLink, OneHoldsIt };

// Until stopFd reads its end: whenever the lock is free, puts one in its place as a writer leaves it when it dies:
// mostly empty (killed while it made it), sometimes naming an owner that has died; now and then the ".rmlock"
// QLockFile takes while it removes a dead owner's lock, empty. Each is made a minute ago, elsewhere, and linked into
// place only where nothing is.
void plantLeftLocks(const QByteArray& lock, int stopFd) {
    const pid_t dead = ::fork();
    if (dead == 0)
        ::_exit(0);
    if (dead < 0 || ::waitpid(dead, nullptr, 0) != dead)
        ::_exit(5);
    const QByteArray details = QByteArray::number(dead) + "\nvarnolet-writer\n\n\n";
    const QByteArray made = lock + ".planted";
    pollfd stop{stopFd, POLLIN, 0};
    for (int n = 0; ::poll(&stop, 1, 1) == 0;) {
        const int fd = ::open(made.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written = n % 4 != 1 || ::write(fd, details.constData(), size_t(details.size())) == details.size();
        const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 60, 0}};
        if (fd < 0 || !written || ::futimens(fd, times) != 0 || ::close(fd) != 0)
            ::_exit(6);
        const QByteArray path = n % 8 == 7 ? lock + ".rmlock" : lock;
        if (::link(made.constData(), path.constData()) == 0)
            ++n;
        ::unlink(made.constData());
    }
}

// What the lock is like when a writer finds it.
enum class HeldLock { HeldLong, Unreadable };

// What is in the place of the private lock folder before the first lock is taken.
enum class LockFolder { Missing, Private, OthersMayEnter, AnotherUsers, Link, NoFolder, RuntimeGone };

// Sets an environment variable for a test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value, bool set = true)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name)) {
        if (set)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

Q_DECLARE_METATYPE(Sharing)
Q_DECLARE_METATYPE(HeldLock)
Q_DECLARE_METATYPE(LockFolder)

class TestStoreLock : public QObject {
    Q_OBJECT

private slots:
    void lockIsBesideTheRealFile_data();
    void lockIsBesideTheRealFile();
    void writersShareTheBook_data();
    void writersShareTheBook();
    void heldLockIsNeverTakenOver_data();
    void heldLockIsNeverTakenOver();
    void lockStaysOnItsMachine_data();
    void lockStaysOnItsMachine();
    void lockFolderIsPrivate_data();
    void lockFolderIsPrivate();
};

void TestStoreLock::lockIsBesideTheRealFile_data() {
    QTest::addColumn<QString>("link");     // what "pbook.dat" links to, from the program's directory
    QTest::addColumn<QString>("realFile"); // the book's real file, under the test's directory
    QTest::newRow("relative link") << "../sync/book.dat"
                                   << "sync/book.dat";
    QTest::newRow("link to a link") << "../sync/current"
                                    << "sync/book.dat";
    QTest::newRow("link to another program's book") << "../other/pbook.dat"
                                                    << "other/pbook.dat";
}

// Another writer holds the real file's lock: a write through the link waits for it and is refused, and goes ahead
// once it is released.
void TestStoreLock::lockIsBesideTheRealFile() {
    QFETCH(QString, link);
    QFETCH(QString, realFile);
    StoreFixture fx;
    const QString program = fx.dir() + QStringLiteral("/program");
    for (const char* dir : {"program", "sync", "other"})
        QVERIFY(QDir(fx.dir()).mkdir(QString::fromLatin1(dir)));
    makeLink(QStringLiteral("book.dat"), fx.dir() + QStringLiteral("/sync/current"));
    makeLink(link, program + QStringLiteral("/pbook.dat"));
    const QString book = fx.dir() + QLatin1Char('/') + realFile;
    const QByteArray before = unsortedBookBytes();
    writeAll(book, before);

    QLockFile other(book + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    const StoreError error = runStoreOp(StoreOp::Add, program);
    QCOMPARE(error.kind, Kind::Locked);
    // Named as the links lead to it ("program/../sync/book.dat.lock").
    QVERIFY2(error.message.contains(QStringLiteral("/%1.lock\"").arg(QFileInfo(book).fileName())),
             qPrintable(error.message));
    QCOMPARE(readAll(book), before);
    other.unlock();

    QCOMPARE(runStoreOp(StoreOp::Add, program).kind, Kind::None);
    QCOMPARE(readAll(book), bookBytesAfter(StoreOp::Add));
    QCOMPARE(QDir(program).entryList(QDir::Files | QDir::System | QDir::Hidden), QStringList{"pbook.dat"});
}

void TestStoreLock::writersShareTheBook_data() {
    QTest::addColumn<int>("directories"); // program directories, each writer in one of them
    QTest::addColumn<Sharing>("sharing");
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("adds");    // by each writer
    QTest::addColumn<int>("records"); // in the book at the start
    QTest::addColumn<bool>("planted");
    // Large enough (about 400 KB) that a rewrite takes a while, so that two writers overlap.
    QTest::newRow("both directories link to one book") << 2 << Sharing::AllLink << 2 << 40 << 1500 << false;
    QTest::newRow("one directory holds the book, the other links to it")
        << 2 << Sharing::OneHoldsIt << 2 << 40 << 1500 << false;
    // Many writers, and locks left behind by writers that died, planted whenever the lock is free: every writer
    // that finds one tries to take it over at the same moment. Under the address sanitizer an add costs several
    // times as much; that run checks memory, and the plain run, at full strength, the race.
#ifdef __SANITIZE_ADDRESS__
    const int writers = 16;
    const int adds = 20;
#else
    const int writers = 32;
    const int adds = 50;
#endif
    QTest::newRow("one directory, left locks planted") << 1 << Sharing::OneHoldsIt << writers << adds << 20 << true;
    QTest::newRow("four directories linking one book, left locks planted")
        << 4 << Sharing::AllLink << writers << adds << 20 << true;
}

// Writers, each in one of the program directories, add at the same time to one book. Whatever each is told, the
// book must agree: every add reported done is in it once, and no add reported failed is in it at all.
void TestStoreLock::writersShareTheBook() {
    QFETCH(int, directories);
    QFETCH(Sharing, sharing);
    QFETCH(int, writers);
    QFETCH(int, adds);
    QFETCH(int, records);
    QFETCH(bool, planted);
    // On a RAM disk where there is one: the flushes cost nothing there, so the lock changes hands more often.
    const bool ramDisk = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    const QTemporaryDir fx((ramDisk ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
                           QStringLiteral("/varnolet-lock-XXXXXX"));
    QVERIFY(fx.isValid());
    const QString top = fx.path();
    QStringList programs;
    for (int d = 0; d < directories; ++d) {
        programs.append(top + QStringLiteral("/p%1").arg(d));
        QVERIFY(QDir().mkdir(programs.last()));
    }
    QString book = programs[0] + QStringLiteral("/pbook.dat");
    if (sharing == Sharing::AllLink) {
        QVERIFY(QDir(top).mkdir(QStringLiteral("sync")));
        book = top + QStringLiteral("/sync/book.dat");
    }
    // Relative and absolute links, in turn.
    for (int d = sharing == Sharing::AllLink ? 0 : 1; d < directories; ++d)
        makeLink(d % 2 ? book : QStringLiteral("..") + book.mid(top.size()),
                 programs[d] + QStringLiteral("/pbook.dat"));
    QList<Record> start;
    for (int i = 0; i < records; ++i)
        start.append(makeRecord(QStringLiteral("base%1").arg(i, 4, 10, QLatin1Char('0'))));
    writeAll(book, storedBytes(start));

    int startPipe[2];
    QCOMPARE(::pipe(startPipe), 0);
    QList<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(startPipe[1]);
            char go = 0;
            if (::read(startPipe[0], &go, 1) != 1)
                ::_exit(3);
            RecordFile file(programs[w % directories], nullptr);
            QByteArray report;
            for (int i = 0; i < adds; ++i) {
                const QString name =
                    QStringLiteral("w%1-%2").arg(w, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'));
                const StoreStatus s = file.addRecord(makeRecord(name));
                report += (s.ok() ? QByteArray("done") : "failed" + QByteArray::number(int(s.error().kind))) + ' ' +
                          name.toLatin1() + '\n';
            }
            QFile out(top + QStringLiteral("/report%1").arg(w));
            ::_exit(out.open(QIODevice::WriteOnly) && out.write(report) == report.size() && out.flush() ? 0 : 4);
        }
        children.append(child);
    }
    ::close(startPipe[0]);
    int stopPipe[2] = {-1, -1};
    pid_t planter = -1;
    if (planted) {
        QCOMPARE(::pipe(stopPipe), 0);
        planter = ::fork();
        QVERIFY(planter >= 0);
        if (planter == 0) {
            ::close(stopPipe[1]);
            plantLeftLocks(QFile::encodeName(book + QStringLiteral(".lock")), stopPipe[0]);
            ::_exit(0);
        }
        ::close(stopPipe[0]);
    }
    for (int w = 0; w < writers; ++w)
        QCOMPARE(::write(startPipe[1], "g", 1), ssize_t(1));
    ::close(startPipe[1]);
    for (pid_t child : children) {
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
    if (planted) {
        ::close(stopPipe[1]);
        int status = 0;
        QCOMPARE(::waitpid(planter, &status, 0), planter);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    QHash<QString, int> inBook;
    const StoreStatus read = RecordFile(programs.last(), nullptr).readRecords([&](int, const RecordLines& lines) {
        ++inBook[lines.field(int(RecordField::Website))];
    });
    QVERIFY2(read.ok(), qPrintable(read.error().message));
    int done = 0;
    for (int w = 0; w < writers; ++w) {
        int doneHere = 0;
        const QByteArrayList lines = readAll(top + QStringLiteral("/report%1").arg(w)).split('\n');
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> parts = line.split(' ');
            QCOMPARE(parts.size(), 2);
            const QString name = QString::fromLatin1(parts[1]);
            if (parts[0] == "done") {
                ++doneHere;
                QVERIFY2(inBook.value(name) == 1, qPrintable(name + QStringLiteral(" was reported done but is in the "
                                                                                   "book %1 times")
                                                                        .arg(inBook.value(name))));
            } else {
                QVERIFY2(!inBook.contains(name), qPrintable(name + QStringLiteral(" was reported failed but is in "
                                                                                  "the book")));
                // Only ever for a lock that a running writer held past the wait.
                QCOMPARE(parts[0], "failed" + QByteArray::number(int(Kind::Locked)));
            }
        }
        QCOMPARE(lines.size(), adds + 1);
        QVERIFY2(doneHere > 0, "a writer never got to add");
        done += doneHere;
    }
    qint64 total = 0;
    for (int count : std::as_const(inBook))
        total += count;
    QCOMPARE(total, qint64(start.size() + done));
    QVERIFY(!QFileInfo::exists(book + QStringLiteral(".new")));
    for (const QString& dir : programs)
        QCOMPARE(copyLeftIn(dir), QString());
}

void TestStoreLock::heldLockIsNeverTakenOver_data() {
    QTest::addColumn<HeldLock>("held");
    // Past QLockFile's own limit of 30 seconds: a long rewrite of a large book on a slow disk.
    QTest::newRow("held for a minute") << HeldLock::HeldLong;
    // Another account's running copy made it, owner-only: it is not a lock left unfinished.
    QTest::newRow("another account's, which cannot be read") << HeldLock::Unreadable;
}

// The holder is this test process, alive; its copy of the book is being written. A writer that finds the lock waits
// for it and fails, and leaves both the lock and the copy as they are. The lock file is written as QLockFile writes
// it, but without the system lock QLockFile also takes on it where the file system has them (a network folder may
// not), so that only what the file says protects it.
void TestStoreLock::heldLockIsNeverTakenOver() {
    QFETCH(HeldLock, held);
    StoreFixture fx;
    const QByteArray before = unsortedBookBytes();
    fx.writeBytes(before);
    const QString lockPath = fx.dataFile() + QStringLiteral(".lock");
    const QString copy = fx.dataFile() + QStringLiteral(".new");
    writeAll(copy, "half a copy");
    QByteArray lockBytes;
    {
        QLockFile lock(lockPath);
        QVERIFY(lock.tryLock(0));
        lockBytes = readAll(lockPath);
    }
    writeAll(lockPath, lockBytes);
    QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(), 0600), 0);
    QVERIFY(setAge(lockPath, held == HeldLock::HeldLong ? 60 : 5));

    // The writer that finds it. An unreadable lock needs a writer that may not read it: root reads every file, so
    // the writer then runs as "nobody", in a directory it may write.
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (held == HeldLock::Unreadable) {
        QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(), ::geteuid() == 0 ? 0600 : 0), 0);
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            uid = nobody ? nobody->pw_uid : 65534;
            gid = nobody ? nobody->pw_gid : 65534;
            QCOMPARE(::chmod(QFile::encodeName(fx.dir()).constData(), 0777), 0);
            QCOMPARE(::chmod(QFile::encodeName(fx.dataFile()).constData(), 0666), 0);
        }
    }
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::alarm(60);
        if (uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(100);
        if (::access(QFile::encodeName(fx.dataFile()).constData(), R_OK | W_OK) != 0)
            ::_exit(101); // the temporary directory is out of the writer's reach
        if (held == HeldLock::Unreadable && ::access(QFile::encodeName(lockPath).constData(), R_OK) == 0)
            ::_exit(102);
        ::_exit(int(runStoreOp(StoreOp::Add, fx.dir()).kind));
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == 101)
        QSKIP("the temporary directory cannot be reached by another account");
    QVERIFY2(WEXITSTATUS(status) != 100 && WEXITSTATUS(status) != 102, "no writer that cannot read the lock");
    QCOMPARE(Kind(WEXITSTATUS(status)), Kind::Locked);
    QCOMPARE(::chmod(QFile::encodeName(lockPath).constData(), 0600), 0);
    QCOMPARE(readAll(lockPath), lockBytes);
    QCOMPARE(readAll(copy), QByteArray("half a copy"));
    QCOMPARE(fx.readBytes(), before);

    // The holder is done.
    QVERIFY(QFile::remove(copy));
    QVERIFY(QFile::remove(lockPath));
    QCOMPARE(runStoreOp(StoreOp::Add, fx.dir()).kind, Kind::None);
    QCOMPARE(fx.readBytes(), bookBytesAfter(StoreOp::Add));
}

void TestStoreLock::lockStaysOnItsMachine_data() {
    QTest::addColumn<QString>("beside");   // what holds the lock beside the book: "", "elsewhere", "here"
    QTest::addColumn<bool>("privateHeld"); // whether another writer here holds the private lock
    QTest::addColumn<int>("expected");     // StoreError::Kind
    QTest::newRow("another machine's lock beside the book") << "elsewhere" << false << int(Kind::None);
    QTest::newRow("an older copy's lock here") << "here" << false << int(Kind::Locked);
    QTest::newRow("the private lock held here") << "" << true << int(Kind::Locked);
    QTest::newRow("held here, and another machine's beside") << "elsewhere" << true << int(Kind::Locked);
}

// A lock beside the book that a sync tool carried from another machine (its owner alive there, under a host name not
// this one's) blocks no change here and is left as it is; a lock of this machine's, private or beside the book, still
// does. Two program directories linking one book meet at one private lock.
void TestStoreLock::lockStaysOnItsMachine() {
    QFETCH(QString, beside);
    QFETCH(bool, privateHeld);
    QFETCH(int, expected);
    StoreFixture fx;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(fx.dir() + QStringLiteral("/run")));
    QVERIFY(QDir(fx.dir()).mkdir(QStringLiteral("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    for (const char* dir : {"one", "two", "sync"})
        QVERIFY(QDir(fx.dir()).mkdir(QString::fromLatin1(dir)));
    const QString book = fx.dir() + QStringLiteral("/sync/pbook.dat");
    makeLink(book, fx.dir() + QStringLiteral("/one/pbook.dat"));
    makeLink(QStringLiteral("../sync/pbook.dat"), fx.dir() + QStringLiteral("/two/pbook.dat"));
    const QByteArray before = unsortedBookBytes();
    writeAll(book, before);

    const QString besidePath = book + QStringLiteral(".lock");
    QByteArray besideBytes;
    std::optional<QLockFile> besideHere;
    if (beside == QLatin1String("elsewhere")) {
        // As QLockFile writes it, by a live process (this one) on another machine.
        besideBytes = QByteArray::number(::getpid()) + "\nvarnolet\nanother-machine.example\n\n";
        writeAll(besidePath, besideBytes);
    } else if (beside == QLatin1String("here")) {
        besideHere.emplace(besidePath);
        QVERIFY(besideHere->tryLock(0));
    }
    const StoreResult<QByteArray> privatePath = privateLockOf(QFile::encodeName(book));
    QVERIFY2(privatePath.ok(), qPrintable(privatePath.error().message));
    QVERIFY(privatePath.value().startsWith(QFile::encodeName(fx.dir() + QStringLiteral("/run/varnolet/"))));
    std::optional<QLockFile> privateHere;
    if (privateHeld) {
        privateHere.emplace(QFile::decodeName(privatePath.value()));
        QVERIFY(privateHere->tryLock(0));
    }

    for (const char* program : {"one", "two"}) {
        const StoreError error = runStoreOp(StoreOp::Add, fx.dir() + QLatin1Char('/') + QLatin1String(program));
        QVERIFY2(int(error.kind) == expected, qPrintable(error.message));
        if (expected == int(Kind::Locked))
            QCOMPARE(readAll(book), before);
        else
            QCOMPARE(runStoreOp(StoreOp::Sort, fx.dir() + QLatin1Char('/') + QLatin1String(program)).kind, Kind::None);
    }
    if (!besideBytes.isEmpty())
        QCOMPARE(readAll(besidePath), besideBytes);
    else if (!besideHere)
        QVERIFY(!QFileInfo::exists(besidePath));
    // Released when the change is done.
    if (!privateHeld) {
        QLockFile after(QFile::decodeName(privatePath.value()));
        QVERIFY(after.tryLock(0));
    }
}

void TestStoreLock::lockFolderIsPrivate_data() {
    QTest::addColumn<LockFolder>("folder");
    QTest::addColumn<QString>("refusal"); // what the message says; empty: the change goes ahead
    QTest::newRow("made when missing") << LockFolder::Missing << QString();
    QTest::newRow("private already") << LockFolder::Private << QString();
    QTest::newRow("others may enter") << LockFolder::OthersMayEnter << "others than its owner may use it.";
    QTest::newRow("another user's") << LockFolder::AnotherUsers << "it belongs to another user.";
    QTest::newRow("a link to a private folder") << LockFolder::Link << "it is no folder, or a link.";
    QTest::newRow("a file") << LockFolder::NoFolder << "it is no folder, or a link.";
    QTest::newRow("XDG_RUNTIME_DIR names no folder") << LockFolder::RuntimeGone << QString();
}

// Without XDG_RUNTIME_DIR (as under CI), or with one naming no folder, the locks live in "varnolet-<user>" in the
// temporary folder, made 0700; one there that others may enter, another user owns, or that is no folder of its own is
// refused with a message, and the book is left as it was.
void TestStoreLock::lockFolderIsPrivate() {
    QFETCH(LockFolder, folder);
    QFETCH(QString, refusal);
    StoreFixture fx;
    const QString temp = fx.dir() + QStringLiteral("/tmp");
    QVERIFY(QDir(fx.dir()).mkdir(QStringLiteral("tmp")));
    // A runtime folder that is not there counts as none.
    const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(fx.dir() + QStringLiteral("/run/user/0")),
                            folder == LockFolder::RuntimeGone);
    const ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temp));
    const QByteArray lockFolder = QFile::encodeName(temp + QStringLiteral("/varnolet-%1").arg(::geteuid()));
    const QByteArray elsewhere = QFile::encodeName(fx.dir() + QStringLiteral("/elsewhere"));
    switch (folder) {
    case LockFolder::Missing:
    case LockFolder::RuntimeGone:
        break;
    case LockFolder::Private:
    case LockFolder::OthersMayEnter:
    case LockFolder::AnotherUsers:
        QCOMPARE(::mkdir(lockFolder.constData(), 0700), 0);
        QCOMPARE(::chmod(lockFolder.constData(), folder == LockFolder::OthersMayEnter ? 0755 : 0700), 0);
        if (folder == LockFolder::AnotherUsers && ::chown(lockFolder.constData(), ::geteuid() + 4242, -1) != 0)
            QSKIP("the folder cannot be given to another user here");
        break;
    case LockFolder::Link:
        QCOMPARE(::mkdir(elsewhere.constData(), 0700), 0);
        QCOMPARE(::symlink(elsewhere.constData(), lockFolder.constData()), 0);
        break;
    case LockFolder::NoFolder:
        writeAll(QFile::decodeName(lockFolder), "x");
        break;
    }
    const QByteArray before = unsortedBookBytes();
    writeAll(fx.dataFile(), before);

    const StoreError error = runStoreOp(StoreOp::Add, fx.dir());
    if (refusal.isEmpty()) {
        QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
        struct stat st {};
        QCOMPARE(::lstat(lockFolder.constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        return;
    }
    QCOMPARE(error.kind, Kind::IoFailure);
    QVERIFY2(error.message.contains(QFile::decodeName(lockFolder)) && error.message.endsWith(refusal),
             qPrintable(error.message));
    QCOMPARE(readAll(fx.dataFile()), before);
}

QTEST_GUILESS_MAIN(TestStoreLock)
#include "tst_store_lock.moc"
