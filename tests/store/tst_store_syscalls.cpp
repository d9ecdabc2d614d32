// The system calls of a rewrite, watched and made to fail one at a time under every writing operation. A failure
// before the rename must give an error and leave "pbook.dat" byte for byte as it was, with no copy behind; once the
// copy has taken the book's place, the change is done and must be reported so (a retried add would add twice). The
// copy is flushed with fsync (its owner, mode and list too) before the rename and the directory after it, and through a
// link the copy goes beside the target.
//
// How the calls are caught: this executable defines open, read, writev, fchown, fchmod, fsetxattr, fremovexattr,
// fdatasync, fsync, close and rename itself. The store library is linked in statically, so its calls land here, and
// each goes on to the next definition (the C library's, or the sanitizer runtime's check in front of it) through
// dlsym(RTLD_NEXT) unless a test armed it to fail. Not a preloaded library: the address sanitizer insists on coming
// first among the libraries, and definitions in the executable come before all of them in both builds. Qt and the lock
// make the same calls on files of their own, so only calls on paths under the watched directory, and on descriptors
// opened there, are logged or failed.

// The checked wrappers of the C library would otherwise define open inline in this file.
#undef _FORTIFY_SOURCE

#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/earlier_books.h"
#include "store/earlier_books_cleaning.h"
#include "store/protected_book.h"
#include "store/record_file.h"
#include "store_fixture.h"
#include "store_ops.h"

#include <QDir>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
using Kind = StoreError::Kind;

// A call the store makes on the way to replacing the book. "Copy" calls are those on a file created under the
// watched directory, "Book" calls those on a file opened there without being created, "Directory" calls those on a
// directory opened there.
enum class Call {
    OpenBook,
    ReadBook,
    OpenCopy,
    WriteCopy,
    ChownCopy,
    ChmodCopy,
    AclCopy,      // the access-control list set on the copy, or taken off it
    SyncCopy,     // fsync: the data and the owner, mode and list
    DataSyncCopy, // fdatasync: the data, which may leave the owner, mode and list unwritten
    CloseCopy,
    Rename,
    OpenDirectory,
    SyncDirectory
};

const char* callName(Call call) {
    switch (call) {
    case Call::OpenBook:
        return "open book";
    case Call::ReadBook:
        return "read book";
    case Call::OpenCopy:
        return "open copy";
    case Call::WriteCopy:
        return "writev";
    case Call::ChownCopy:
        return "fchown";
    case Call::ChmodCopy:
        return "fchmod";
    case Call::AclCopy:
        return "access-control list";
    case Call::SyncCopy:
        return "fsync";
    case Call::DataSyncCopy:
        return "fdatasync";
    case Call::CloseCopy:
        return "close";
    case Call::Rename:
        return "rename";
    case Call::OpenDirectory:
        return "open directory";
    case Call::SyncDirectory:
        return "fsync directory";
    }
    return "?";
}

struct Event {
    Call call;
    QString path; // the file or directory the call was on; for a rename, where it came from
    QString to;   // for a rename, where it went
};

struct Fault {
    Call call = Call::OpenCopy;
    int error = 0;           // the errno the call fails with, or 0
    bool once = false;       // only one call fails
    int passFirst = 0;       // calls made before the failing one
    bool shortCalls = false; // reads and writes move a few bytes per call
};

using BeforeCall = std::function<void(Call, const char* path)>;

// What the caught calls see. Made on first use and never destroyed: Qt closes files before main and after it.
class Hooks {
public:
    static Hooks& get() {
        static Hooks* hooks = new Hooks;
        return *hooks;
    }

    void watch(const QString& root, std::optional<Fault> fault, BeforeCall before) {
        const std::lock_guard lock(m_mutex);
        m_root = QFile::encodeName(root);
        m_fault = fault;
        m_before = std::move(before);
        m_hit = false;
        m_calls = 0;
        m_events.clear();
        m_fds.clear();
    }
    void stop() { watch(QString(), std::nullopt, {}); }

    std::vector<Event> events() const {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    bool faultHit() const {
        const std::lock_guard lock(m_mutex);
        return m_hit;
    }

    // For an open: which call it is, when it is under the watched directory.
    std::optional<Call> openCall(const char* path, int flags) const {
        const std::lock_guard lock(m_mutex);
        if (!watched(path))
            return std::nullopt;
        if (flags & O_DIRECTORY)
            return Call::OpenDirectory;
        if (flags & O_CREAT)
            return Call::OpenCopy;
        return Call::OpenBook;
    }
    // For a call on a descriptor: which call it is, when the descriptor was opened under the watched directory.
    std::optional<Call> fdCall(int fd, std::optional<Call> onCopy, std::optional<Call> onDirectory = std::nullopt,
                               std::optional<Call> onBook = std::nullopt) const {
        const std::lock_guard lock(m_mutex);
        const auto it = m_fds.find(fd);
        if (it == m_fds.end())
            return std::nullopt;
        switch (it->second.opened) {
        case Call::OpenDirectory:
            return onDirectory;
        case Call::OpenBook:
            return onBook;
        default:
            return onCopy;
        }
    }
    std::optional<Call> renameCall(const char* from) const {
        const std::lock_guard lock(m_mutex);
        return watched(from) ? std::optional<Call>(Call::Rename) : std::nullopt;
    }

    // Logs the call and runs the test's hook; the errno to fail with, or 0 to make the call.
    int enter(Call call, const char* path, int fd = -1, const char* to = nullptr) {
        BeforeCall before;
        int error = 0;
        {
            const std::lock_guard lock(m_mutex);
            QString on = path ? QFile::decodeName(path) : m_fds[fd].path;
            m_events.push_back(Event{call, on, to ? QFile::decodeName(to) : QString()});
            if (m_fault && m_fault->call == call) {
                const int made = m_calls++;
                if (made >= m_fault->passFirst && !(m_fault->once && made > m_fault->passFirst))
                    error = m_fault->error;
                m_hit = m_hit || error != 0 || m_fault->shortCalls;
            }
            before = m_before;
        }
        if (before)
            before(call, path);
        return error;
    }
    // The bytes a read or write of this call may move.
    std::size_t limit(Call call, std::size_t wanted) const {
        const std::lock_guard lock(m_mutex);
        return m_fault && m_fault->shortCalls && m_fault->call == call ? std::min<std::size_t>(wanted, 3) : wanted;
    }

    void opened(int fd, Call call, const char* path) {
        const std::lock_guard lock(m_mutex);
        m_fds[fd] = Descriptor{call, QFile::decodeName(path)};
    }
    void closed(int fd) {
        const std::lock_guard lock(m_mutex);
        m_fds.erase(fd);
    }

private:
    struct Descriptor {
        Call opened = Call::OpenBook;
        QString path;
    };

    bool watched(const char* path) const {
        if (m_root.isEmpty() || !path)
            return false;
        const QByteArrayView p(path);
        return p == m_root || (p.startsWith(m_root) && p.size() > m_root.size() && p[m_root.size()] == '/');
    }

    mutable std::mutex m_mutex;
    QByteArray m_root;
    std::optional<Fault> m_fault;
    BeforeCall m_before;
    bool m_hit = false;
    int m_calls = 0; // of the call the fault is for
    std::vector<Event> m_events;
    std::map<int, Descriptor> m_fds;
};

template <typename F> F realCall(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Watches the calls under root while it lives.
class Watch {
public:
    explicit Watch(const QString& root, std::optional<Fault> fault = std::nullopt, BeforeCall before = {}) {
        Hooks::get().watch(root, fault, std::move(before));
    }
    ~Watch() { Hooks::get().stop(); }
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

    std::vector<Event> events() const { return Hooks::get().events(); }
    bool faultHit() const { return Hooks::get().faultHit(); }
};
} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    static const auto real = realCall<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    const std::optional<Call> call = Hooks::get().openCall(path, flags);
    if (call) {
        if (const int error = Hooks::get().enter(*call, path)) {
            errno = error;
            return -1;
        }
    }
    const int fd = real(path, flags, mode);
    if (fd >= 0) {
        if (call)
            Hooks::get().opened(fd, *call, path);
        else
            Hooks::get().closed(fd);
    }
    return fd;
}

ssize_t writev(int fd, const struct iovec* iov, int count) {
    static const auto real = realCall<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const std::optional<Call> call = Hooks::get().fdCall(fd, Call::WriteCopy);
    if (call) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
        if (count > 0 && Hooks::get().limit(*call, iov[0].iov_len) < iov[0].iov_len) {
            const iovec first{iov[0].iov_base, Hooks::get().limit(*call, iov[0].iov_len)};
            return real(fd, &first, 1);
        }
    }
    return real(fd, iov, count);
}

ssize_t read(int fd, void* buffer, size_t size) {
    static const auto real = realCall<ssize_t (*)(int, void*, size_t)>("read");
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, std::nullopt, std::nullopt, Call::ReadBook)) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
        return real(fd, buffer, Hooks::get().limit(*call, size));
    }
    return real(fd, buffer, size);
}

int fchown(int fd, uid_t owner, gid_t group) noexcept {
    static const auto real = realCall<int (*)(int, uid_t, gid_t)>("fchown");
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, Call::ChownCopy)) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
    }
    return real(fd, owner, group);
}

int fchmod(int fd, mode_t mode) noexcept {
    static const auto real = realCall<int (*)(int, mode_t)>("fchmod");
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, Call::ChmodCopy)) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
    }
    return real(fd, mode);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    static const auto real = realCall<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, Call::AclCopy)) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
    }
    return real(fd, name, value, size, flags);
}

int fremovexattr(int fd, const char* name) noexcept {
    static const auto real = realCall<int (*)(int, const char*)>("fremovexattr");
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, Call::AclCopy)) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
    }
    return real(fd, name);
}

int fdatasync(int fd) {
    static const auto real = realCall<int (*)(int)>("fdatasync");
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, Call::DataSyncCopy, Call::SyncDirectory)) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
    }
    return real(fd);
}

int fsync(int fd) {
    static const auto real = realCall<int (*)(int)>("fsync");
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, Call::SyncCopy, Call::SyncDirectory)) {
        if (const int error = Hooks::get().enter(*call, nullptr, fd)) {
            errno = error;
            return -1;
        }
    }
    return real(fd);
}

int close(int fd) {
    static const auto real = realCall<int (*)(int)>("close");
    int error = 0;
    if (const std::optional<Call> call = Hooks::get().fdCall(fd, Call::CloseCopy))
        error = Hooks::get().enter(*call, nullptr, fd);
    Hooks::get().closed(fd);
    // A failed close releases the descriptor all the same.
    const int closed = real(fd);
    if (error) {
        errno = error;
        return -1;
    }
    return closed;
}

int rename(const char* from, const char* to) noexcept {
    static const auto real = realCall<int (*)(const char*, const char*)>("rename");
    if (const std::optional<Call> call = Hooks::get().renameCall(from)) {
        if (const int error = Hooks::get().enter(*call, from, -1, to)) {
            errno = error;
            return -1;
        }
    }
    return real(from, to);
}

} // extern "C"

namespace {

QString describe(const std::vector<Event>& events) {
    QStringList parts;
    for (const Event& e : events) {
        QString part = QString::fromLatin1(callName(e.call)) + QLatin1Char(' ') + QDir::cleanPath(e.path);
        if (e.call == Call::Rename)
            part += QStringLiteral(" -> ") + QDir::cleanPath(e.to);
        parts.append(part);
    }
    return parts.join(QStringLiteral("; "));
}

qsizetype findEvent(const std::vector<Event>& events, Call call, const QString& path, qsizetype from = 0) {
    for (auto i = static_cast<std::size_t>(from); i < events.size(); ++i)
        if (events[i].call == call && QDir::cleanPath(events[i].path) == QDir::cleanPath(path))
            return static_cast<qsizetype>(i);
    return -1;
}

// What is wrong with the calls that replaced target by copy, or an empty string: the copy is created, written, given
// its mode and then its access-control list (the mode set after the list would overwrite the list's mask), and
// flushed with fsync after its last write and its attributes, then renamed over the target, and the directory the
// rename happened in is flushed after it.
QString orderProblem(const std::vector<Event>& events, const QString& copy, const QString& target) {
    const qsizetype created = findEvent(events, Call::OpenCopy, copy);
    if (created < 0)
        return QStringLiteral("the copy was not created as \"%1\"").arg(copy);
    qsizetype lastWrite = -1;
    for (qsizetype i = created; (i = findEvent(events, Call::WriteCopy, copy, i)) >= 0; ++i)
        lastWrite = i;
    if (lastWrite < 0)
        return QStringLiteral("the copy was never written");
    const qsizetype moded = findEvent(events, Call::ChmodCopy, copy, created);
    const qsizetype listed = findEvent(events, Call::AclCopy, copy, created);
    if (listed >= 0 && (moded < 0 || listed < moded))
        return QStringLiteral("the copy's access-control list was set before its mode");
    const qsizetype flushed = findEvent(events, Call::SyncCopy, copy, std::max({lastWrite, moded, listed}));
    if (flushed < 0)
        return QStringLiteral("the copy was not flushed with fsync after its last write and its attributes");
    const qsizetype renamed = findEvent(events, Call::Rename, copy);
    if (renamed < 0)
        return QStringLiteral("the copy was not renamed");
    if (QDir::cleanPath(events[static_cast<std::size_t>(renamed)].to) != QDir::cleanPath(target))
        return QStringLiteral("the copy was renamed to \"%1\", not over \"%2\"")
            .arg(events[static_cast<std::size_t>(renamed)].to, target);
    if (renamed < flushed)
        return QStringLiteral("the copy was renamed before it was flushed");
    if (findEvent(events, Call::SyncDirectory, QFileInfo(target).absolutePath(), renamed) < 0)
        return QStringLiteral("the directory \"%1\" was not flushed after the rename")
            .arg(QFileInfo(target).absolutePath());
    return {};
}

// Where "pbook.dat" leads in writesInOrder.
enum class Place { Here, RelativeLink, AbsoluteLink, LinkChain, DanglingLink };

QByteArray linkText(const QString& path) {
    char buffer[4096];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return length < 0 ? QByteArray() : QByteArray(buffer, length);
}

// What the killed child was doing in killedCleaningIsFinishedNext, and where the kill cuts it.
enum class KilledOp { SetPassword, RestoreProtecting, ChangePassword, RemovePassword };
enum class Cut {
    BeforeBookRename, // the change had not taken effect
    AfterBookRename,  // the book is replaced, nothing after it done
    InReseal,         // one earlier book written anew under the new password, the next one's copy written, not renamed
};

const QString kOldPassword = QStringLiteral("the old master password");
const QString kNewPassword = QStringLiteral("the new master password");
const QString kOtherPassword = QStringLiteral("another book's master password");

// Runs op in a child process and kills it with SIGKILL where cut says, the moment the store is about to make that
// call; true when it was killed so.
bool runKilled(const QString& dir, Cut cut, const std::function<void()>& op) {
    const pid_t child = ::fork();
    if (child == 0) {
        bool bookRenamed = false;
        int resealRenames = 0;
        const Watch watch(dir, std::nullopt, [&](Call call, const char* path) {
            const bool bookRename = call == Call::Rename && QByteArrayView(path).endsWith("/pbook.dat.new");
            const bool resealRename = bookRenamed && call == Call::Rename && QByteArrayView(path).contains("/backups/");
            if ((cut == Cut::BeforeBookRename && bookRename) || (cut == Cut::AfterBookRename && bookRenamed) ||
                (cut == Cut::InReseal && resealRename && ++resealRenames == 2))
                ::kill(::getpid(), SIGKILL);
            bookRenamed = bookRenamed || bookRename;
        });
        op();
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

QStringList entriesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The earlier books the listing knows, by name, and how many of them are plain.
std::pair<QStringList, int> listedEarlierBooks(const QString& dir) {
    QStringList names;
    int plain = 0;
    const QList<EarlierBook> books = EarlierBooks(dir, nullptr).list().value();
    for (const EarlierBook& book : books) {
        names.append(book.fileName);
        plain += book.isProtected ? 0 : 1;
    }
    names.sort();
    return {names, plain};
}

// How many earlier books the password opens.
int openedBy(const QString& dir, const QString& password) {
    int opened = 0;
    for (const QString& name : listedEarlierBooks(dir).first)
        opened += EarlierBooks(dir, nullptr).open(name, password).ok() ? 1 : 0;
    return opened;
}

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(KilledOp)
Q_DECLARE_METATYPE(Cut)

class TestStoreSyscalls : public QObject {
    Q_OBJECT

private slots:
    void writesInOrder_data();
    void writesInOrder();
    void faultAtEachCall_data();
    void faultAtEachCall();
    void linkPutInTheCopysPlaceIsNotFollowed_data();
    void linkPutInTheCopysPlaceIsNotFollowed();
    void lockFileIsTheOwnersAlone_data();
    void lockFileIsTheOwnersAlone();
    void killedCleaningIsFinishedNext_data();
    void killedCleaningIsFinishedNext();
};

void TestStoreSyscalls::writesInOrder_data() {
    QTest::addColumn<StoreOp>("op");
    QTest::addColumn<Place>("place");
    const std::pair<const char*, Place> places[] = {{"here", Place::Here},
                                                    {"relative link", Place::RelativeLink},
                                                    {"absolute link", Place::AbsoluteLink},
                                                    {"link to a link", Place::LinkChain},
                                                    {"dangling link", Place::DanglingLink}};
    for (const auto& [name, place] : places)
        for (StoreOp op : ALL_STORE_OPS)
            QTest::addRow("%s/%s", storeOpName(op), name) << op << place;
}

// The book here, or in a synced folder beside the program's directory: "pbook.dat" then links to
// "sync/book.dat", and the copy must be written beside that target, renamed over it, and its directory flushed.
void TestStoreSyscalls::writesInOrder() {
    QFETCH(StoreOp, op);
    QFETCH(Place, place);
    StoreFixture fx;
    const QString program = fx.dir() + QStringLiteral("/program");
    const QString synced = fx.dir() + QStringLiteral("/sync");
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(synced));
    const QString book = program + QStringLiteral("/pbook.dat");
    const QString target = place == Place::Here ? book : synced + QStringLiteral("/book.dat");
    QByteArray link;
    switch (place) {
    case Place::Here:
        break;
    case Place::RelativeLink:
    case Place::DanglingLink:
        link = "../sync/book.dat";
        break;
    case Place::AbsoluteLink:
        link = QFile::encodeName(target);
        break;
    case Place::LinkChain:
        link = QFile::encodeName(synced + QStringLiteral("/current"));
        QCOMPARE(::symlink("book.dat", link.constData()), 0);
        break;
    }
    if (!link.isEmpty())
        QCOMPARE(::symlink(link.constData(), QFile::encodeName(book).constData()), 0);
    const QByteArray before = unsortedBookBytes();
    if (place != Place::DanglingLink) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }

    const QString copy =
        place == Place::Here ? program + QLatin1Char('/') + storeOpCopyName(op) : target + QStringLiteral(".new");
    Watch watch(fx.dir());
    const StoreError error = runStoreOp(op, program);
    const std::vector<Event> events = watch.events();

    if (place == Place::DanglingLink && !storeOpCreatesBook(op)) {
        QCOMPARE(error.kind, Kind::MissingFile);
        const bool wrote = std::any_of(events.begin(), events.end(), [](const Event& e) {
            return e.call == Call::OpenCopy || e.call == Call::Rename;
        });
        QVERIFY2(!wrote, qPrintable(describe(events)));
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray expected = bookBytesAfter(op, place == Place::DanglingLink);
        QCOMPARE(file.readAll(), expected);
        const QString problem = orderProblem(events, copy, target);
        QVERIFY2(problem.isEmpty(), qPrintable(problem + QStringLiteral(": ") + describe(events)));
        // The side note beside the book (of every change the menus name) reaches the disk with it: renamed into
        // its place before the directory is flushed.
        const qsizetype noted = findEvent(events, Call::Rename, target + QStringLiteral(".note.new"));
        QCOMPARE(noted >= 0, op != StoreOp::Append && op != StoreOp::Sort);
        if (noted >= 0)
            QVERIFY2(findEvent(events, Call::SyncDirectory, QFileInfo(target).absolutePath(), noted) >= 0,
                     qPrintable(describe(events)));
    }
    QCOMPARE(linkText(book), link);
    QCOMPARE(copyLeftIn(program), QString());
    QVERIFY2(!QFileInfo::exists(target + QStringLiteral(".new")), "the copy beside the target was left behind");
}

void TestStoreSyscalls::faultAtEachCall_data() {
    QTest::addColumn<StoreOp>("op");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<bool>("done"); // the fault comes after the rename, or is one the store gets past
    const struct {
        const char* name;
        Fault fault;
        bool done;
    } faults[] = {
        // A book that cannot be opened is not a missing one: an add must not start a new book over it.
        {"open book", {Call::OpenBook, ENFILE}, false},
        // The book fails partway through: what was read must not be taken for all of it.
        {"read book", {Call::ReadBook, EIO, false, 2, true}, false},
        {"open copy", {Call::OpenCopy, EMFILE}, false},
        {"writev", {Call::WriteCopy, ENOSPC}, false},
        {"writev interrupted once", {Call::WriteCopy, EINTR, true}, true},
        {"writev short", {Call::WriteCopy, 0, false, 0, true}, true},
        // Keeping the owner is done where the process may: a copy that cannot take it stays the writer's own.
        {"fchown", {Call::ChownCopy, EPERM}, true},
        {"fchmod", {Call::ChmodCopy, EPERM}, false},
        {"access-control list", {Call::AclCopy, EPERM}, false},
        {"fsync", {Call::SyncCopy, EIO}, false},
        {"close", {Call::CloseCopy, EDQUOT}, false},
        {"rename", {Call::Rename, EBUSY}, false},
        {"open directory", {Call::OpenDirectory, EMFILE}, true},
        {"fsync directory", {Call::SyncDirectory, EIO}, true},
    };
    for (StoreOp op : ALL_STORE_OPS)
        for (const auto& f : faults)
            QTest::addRow("%s/%s", storeOpName(op), f.name) << op << f.fault << f.done;
}

void TestStoreSyscalls::faultAtEachCall() {
    QFETCH(StoreOp, op);
    QFETCH(Fault, fault);
    QFETCH(bool, done);
    StoreFixture fx;
    const QByteArray before = unsortedBookBytes();
    fx.writeBytes(before);
    StoreError error;
    {
        Watch watch(fx.dir(), fault);
        error = runStoreOp(op, fx.dir());
        QVERIFY2(watch.faultHit(),
                 qPrintable(QStringLiteral("no %1 was made: %2")
                                .arg(QString::fromLatin1(callName(fault.call)), describe(watch.events()))));
    }
    QCOMPARE(copyLeftIn(fx.dir()), QString());
    // A change done keeps the book as it was among the earlier books; one refused keeps nothing.
    const QDir backups(fx.dir() + QStringLiteral("/backups"));
    const QStringList kept = backups.entryList(QDir::Files);
    if (done) {
        QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
        QCOMPARE(fx.readBytes(), bookBytesAfter(op));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readFile(backups.filePath(kept.first())), before);
        return;
    }
    QCOMPARE(kept, QStringList());
    QCOMPARE(error.kind, Kind::IoFailure);
    const QString reason = QString::fromLocal8Bit(std::strerror(fault.error));
    QVERIFY2(error.message.contains(reason), qPrintable(error.message + QStringLiteral(" lacks ") + reason));
    QCOMPARE(fx.readBytes(), before);
    // Nothing was changed, so doing it again is right, and done once.
    QCOMPARE(runStoreOp(op, fx.dir()).kind, Kind::None);
    QCOMPARE(fx.readBytes(), bookBytesAfter(op));
}

void TestStoreSyscalls::linkPutInTheCopysPlaceIsNotFollowed_data() {
    QTest::addColumn<StoreOp>("op");
    for (StoreOp op : ALL_STORE_OPS)
        QTest::newRow(storeOpName(op)) << op;
}

// A link that appears at the copy's name after the store cleared it, and before it creates the copy: the copy is
// created fresh or not at all, never written through a link into another file.
void TestStoreSyscalls::linkPutInTheCopysPlaceIsNotFollowed() {
    QFETCH(StoreOp, op);
    StoreFixture fx;
    const QByteArray before = unsortedBookBytes();
    fx.writeBytes(before);
    const QString victim = fx.dir() + QStringLiteral("/victim");
    {
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("not the book's"), 14);
    }
    QCOMPARE(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    const QByteArray victimPath = QFile::encodeName(victim);
    bool planted = false;
    StoreError error;
    {
        Watch watch(fx.dir(), std::nullopt, [&](Call call, const char* path) {
            if (call == Call::OpenCopy && !planted)
                planted = ::symlink(victimPath.constData(), path) == 0;
        });
        error = runStoreOp(op, fx.dir());
    }
    QVERIFY(planted);
    QCOMPARE(error.kind, Kind::IoFailure);
    QCOMPARE(fx.readBytes(), before);
    QCOMPARE(QFileInfo(fx.dataFile()).isSymLink(), false);
    QFile file(victim);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not the book's"));
    struct stat st {};
    QCOMPARE(::stat(victimPath.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
}

void TestStoreSyscalls::lockFileIsTheOwnersAlone_data() {
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 000") << 0;
}

// The lock is looked at while it is held, when the copy is created; QLockFile removes it when it is released.
void TestStoreSyscalls::lockFileIsTheOwnersAlone() {
    QFETCH(int, mask);
    StoreFixture fx;
    fx.writeBytes(unsortedBookBytes());
    const QByteArray lock = QFile::encodeName(fx.dataFile() + QStringLiteral(".lock"));
    int lockMode = -1;
    const mode_t previous = ::umask(static_cast<mode_t>(mask));
    StoreError error;
    {
        Watch watch(fx.dir(), std::nullopt, [&](Call call, const char*) {
            struct stat st {};
            if (call == Call::OpenCopy && ::lstat(lock.constData(), &st) == 0)
                lockMode = static_cast<int>(st.st_mode & 07777);
        });
        error = runStoreOp(StoreOp::Add, fx.dir());
    }
    const mode_t after = ::umask(previous);
    QVERIFY2(error.kind == Kind::None, qPrintable(error.message));
    QCOMPARE(lockMode, 0600);
    // The process's mask is the program's, for every other file it creates.
    QCOMPARE(int(after), mask);
}

void TestStoreSyscalls::killedCleaningIsFinishedNext_data() {
    QTest::addColumn<KilledOp>("op");
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<bool>("nextIsStart"); // the program's start, or else the next change
    QTest::newRow("set, after the book's rename; start") << KilledOp::SetPassword << Cut::AfterBookRename << true;
    QTest::newRow("set, after the book's rename; change") << KilledOp::SetPassword << Cut::AfterBookRename << false;
    QTest::newRow("restore that protects, after the book's rename; start")
        << KilledOp::RestoreProtecting << Cut::AfterBookRename << true;
    QTest::newRow("change, before the book's rename; start")
        << KilledOp::ChangePassword << Cut::BeforeBookRename << true;
    QTest::newRow("change, after the book's rename; start") << KilledOp::ChangePassword << Cut::AfterBookRename << true;
    QTest::newRow("change, after the book's rename; change")
        << KilledOp::ChangePassword << Cut::AfterBookRename << false;
    QTest::newRow("change, in the reseal; start") << KilledOp::ChangePassword << Cut::InReseal << true;
    QTest::newRow("change, in the reseal; change") << KilledOp::ChangePassword << Cut::InReseal << false;
    // The plain copy is written beside the book, which stays protected.
    QTest::newRow("remove, before the book's rename; start")
        << KilledOp::RemovePassword << Cut::BeforeBookRename << true;
}

// A master-password operation killed at its worst moment leaves plain earlier books of a protected book, earlier
// books the old password opens, or a copy in "backups": the next start or change finishes the cleaning, and then
// every file in "backups" is an earlier book the listing knows, none plain, none the old password opens.
void TestStoreSyscalls::killedCleaningIsFinishedNext() {
    QFETCH(KilledOp, op);
    QFETCH(Cut, cut);
    QFETCH(bool, nextIsStart);
    StoreFixture fx;
    fx.writeRecords({makeRecord(QStringLiteral("A")), makeRecord(QStringLiteral("B"))});
    const auto key = std::make_shared<BookKey>();
    BookProtection protection(fx.dir(), key);
    RecordFile file(fx.dir(), key);
    const auto add = [&](const char* name) { QVERIFY(file.addRecord(makeRecord(QString::fromLatin1(name))).ok()); };
    const auto set = [&](const QString& password) {
        QVERIFY(protection.setMasterPassword(password, TEST_KDF_COST).ok());
    };
    QString restored;
    if (op == KilledOp::RemovePassword) {
        set(kOldPassword);
        add("C");
    } else if (op == KilledOp::SetPassword) {
        add("C");
        add("D");
    } else if (op == KilledOp::RestoreProtecting) {
        set(kOldPassword);
        add("C");
        QVERIFY(protection.removeMasterPassword(kOldPassword).ok());
        add("D");
        restored = EarlierBooks(fx.dir(), nullptr).list().value().last().fileName;
    } else {
        // Earlier books under another password, and under two salts of the old one.
        set(kOtherPassword);
        add("C");
        QVERIFY(protection.removeMasterPassword(kOtherPassword).ok());
        set(kOldPassword);
        add("D");
        QVERIFY(protection.removeMasterPassword(kOldPassword).ok());
        set(kOldPassword);
        add("E");
        QCOMPARE(openedBy(fx.dir(), kOldPassword), 3);
        QCOMPARE(openedBy(fx.dir(), kOtherPassword), 2);
    }
    const QString backups = fx.dir() + QStringLiteral("/backups");

    QVERIFY(runKilled(fx.dir(), cut, [&] {
        if (op == KilledOp::SetPassword) {
            BookProtection(fx.dir(), nullptr).setMasterPassword(kOldPassword, TEST_KDF_COST);
        } else if (op == KilledOp::RemovePassword) {
            BookProtection(fx.dir(), nullptr).removeMasterPassword(kOldPassword);
        } else if (op == KilledOp::RestoreProtecting) {
            EarlierBooks earlier(fx.dir(), nullptr);
            earlier.open(restored, kOldPassword);
            earlier.restore(restored);
        } else {
            BookProtection(fx.dir(), nullptr).changeMasterPassword(kOldPassword, kNewPassword, TEST_KDF_COST);
        }
    }));
    const bool changed = op == KilledOp::ChangePassword && cut != Cut::BeforeBookRename;
    const QString bookPassword = changed ? kNewPassword : kOldPassword;
    // The kill left the worst: the book replaced, and what must not stay beside it still there.
    QVERIFY(BookProtection(fx.dir(), nullptr).unlock(bookPassword).ok());
    const QString copy = fx.dataFile() + QStringLiteral(".new");
    if (op == KilledOp::RemovePassword)
        QVERIFY(QFile::exists(copy) && !isProtectedBook(readFile(copy)));
    else if (op != KilledOp::ChangePassword)
        QVERIFY(listedEarlierBooks(fx.dir()).second > 0);
    if (changed)
        QVERIFY(openedBy(fx.dir(), kOldPassword) > 0);
    if (cut == Cut::InReseal)
        QVERIFY(entriesIn(backups) != listedEarlierBooks(fx.dir()).first);
    // The journal a change left names keys by their headers' start: no password is in it.
    if (op == KilledOp::ChangePassword) {
        const QByteArray journal = readFile(fx.dataFile() + QStringLiteral(".clean"));
        QVERIFY2(journal.startsWith("varnolet earlier books"), journal.constData());
        for (const QString& password : {kOldPassword, kNewPassword})
            QVERIFY(!journal.contains(password.toUtf8()) && !journal.contains(password.toUtf8().toHex()));
    }

    if (nextIsStart) {
        finishEarlierBooksCleaning(fx.dir());
    } else {
        QVERIFY(protection.unlock(bookPassword).ok());
        add("Z");
    }
    const auto [names, plain] = listedEarlierBooks(fx.dir());
    // Beside the earlier books only their change notes, each of an earlier book there.
    QStringList inBackups = entriesIn(backups);
    for (const QString& name : QStringList(inBackups)) {
        if (!name.endsWith(QLatin1String(".note")))
            continue;
        QVERIFY2(names.contains(name.chopped(5)), qPrintable(name));
        inBackups.removeOne(name);
    }
    QCOMPARE(inBackups, names);
    QCOMPARE(plain, 0);
    // No journal stays, and no copy of the book a kill left before its rename (one of a protected book may be plain).
    QStringList beside = entriesIn(fx.dir());
    beside.removeOne(QStringLiteral("pbook.dat.note"));
    QCOMPARE(beside, (QStringList{QStringLiteral("backups"), QStringLiteral("pbook.dat")}));
    if (op == KilledOp::ChangePassword) {
        // Before the rename nothing changed: every earlier book the old password opened still opens, and the one
        // the killed change kept too. After it none does; the one already written anew opens with the new one.
        QCOMPARE(openedBy(fx.dir(), kOldPassword), changed ? 0 : 4);
        QCOMPARE(openedBy(fx.dir(), kNewPassword), (cut == Cut::InReseal ? 1 : 0) + (nextIsStart ? 0 : 1));
        QCOMPARE(openedBy(fx.dir(), kOtherPassword), 2);
    }
}

QTEST_GUILESS_MAIN(TestStoreSyscalls)
#include "tst_store_syscalls.moc"
