#include "store/earlier_book_keeping.h"

#include "store/atomic_write.h"
#include "store/change_note.h"
#include "store/earlier_books_cleaning.h"
#include "store/keeper_id.h"
#include "store/store_errors.h"
#include "store/store_files.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kStampFormat[] = "yyyyMMdd'T'HHmmss.zzz'Z'";
constexpr qsizetype kStampLength = 20; // "20261216T021530.123Z"
constexpr char kSuffix[] = ".dat";
constexpr int kMostClashes = 1000;

QByteArray baseNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// The book's name without its last extension: "pbook" for "pbook.dat".
QByteArray stemOf(const QByteArray& bookFile) {
    const QByteArray base = baseNameOf(bookFile);
    const qsizetype dot = base.lastIndexOf('.');
    return dot > 0 ? base.left(dot) : base;
}

QByteArray earlierBookName(const QByteArray& stem, const QByteArray& stamp, const QByteArray& keeper, int clash) {
    QByteArray name = stem + '-' + stamp;
    if (!keeper.isEmpty())
        name += '-' + keeper;
    if (clash > 1)
        name += '-' + QByteArray::number(clash);
    return name + kSuffix;
}

// The moment a stamp names ("20261216T021530.123Z", UTC), or an invalid time when it is none: every digit in its
// place, a date and a time that exist. Read by hand: every change lists the folder, and a parse by format costs
// tens of microseconds a name (it looks at the local time zone too).
QDateTime stampTime(QByteArrayView stamp) {
    if (stamp.size() != kStampLength || stamp[8] != 'T' || stamp[15] != '.' || stamp[19] != 'Z')
        return {};
    bool digits = true;
    const auto number = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            digits = digits && stamp[i] >= '0' && stamp[i] <= '9';
            value = value * 10 + (stamp[i] - '0');
        }
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(9, 2), number(11, 2), number(13, 2), number(16, 3));
    if (!digits || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC);
}

std::optional<EarlierBookFile> parseName(const QByteArray& stem, const QByteArray& name) {
    const QByteArray prefix = stem + '-';
    if (!name.startsWith(prefix) || !name.endsWith(kSuffix))
        return std::nullopt;
    const QByteArray middle = name.sliced(prefix.size(), name.size() - prefix.size() - qsizetype(sizeof kSuffix - 1));
    EarlierBookFile file{name, middle.left(kStampLength), {}, 1};
    QByteArray rest = middle.sliced(std::min(kStampLength, middle.size()));
    if (rest.size() > KEEPER_ID_LENGTH && rest.startsWith('-') && isKeeperId(rest.sliced(1, KEEPER_ID_LENGTH))) {
        file.keeper = rest.sliced(1, KEEPER_ID_LENGTH);
        rest = rest.sliced(1 + KEEPER_ID_LENGTH);
    }
    if (!rest.isEmpty()) {
        bool ok = false;
        file.clash = rest.startsWith('-') ? rest.sliced(1).toInt(&ok) : 0;
        if (!ok || file.clash < 2 || earlierBookName(stem, file.stamp, file.keeper, file.clash) != name)
            return std::nullopt;
    }
    if (!file.time().isValid())
        return std::nullopt;
    return file;
}

QString shown(const QByteArray& path) {
    return QFile::decodeName(path);
}

StoreError notKept(const QByteArray& folder, const QString& why) {
    return storeError(StoreError::Kind::IoFailure,
                      QCoreApplication::translate(
                          "Store", "Could not keep the book as it was in the folder \"%1\": %2 The book was not "
                                   "changed.")
                          .arg(shown(folder), why));
}

StoreStatus makeFolder(const QByteArray& folder) {
    if (::mkdir(folder.constData(), 0700) == 0) {
        // The mode asked for, whatever the process's mask took away.
        ::chmod(folder.constData(), 0700);
        return {};
    }
    const int err = errno;
    if (err != EEXIST)
        return notKept(folder, systemErrorText(err) + QLatin1Char('.'));
    // One there already is used only when it is the user's own and private, and never followed.
    if (const StoreResult<bool> checked = checkEarlierBooksFolder(folder); !checked.ok())
        return notKept(folder, checked.error().message);
    return {};
}

// A copy of the open book at path, for a file system without hard links: written whole or not at all.
StoreStatus copyBook(int bookFd, const QByteArray& path, const QByteArray& folder) {
    QByteArray bytes;
    for (;;) {
        const qsizetype filled = bytes.size();
        bytes.resize(filled + 1024 * 1024);
        const ssize_t got = ::pread(bookFd, bytes.data() + filled, 1024 * 1024, filled);
        if (got < 0 && errno == EINTR) {
            bytes.truncate(filled);
            continue;
        }
        if (got < 0)
            return storeError(StoreError::Kind::IoFailure, systemErrorText(errno) + QLatin1Char('.'));
        bytes.truncate(filled + got);
        if (got == 0)
            break;
    }
    return replaceFileAtomically(ReplaceTarget{path, path + EARLIER_BOOK_COPY_SUFFIX, folder, true},
                                 {QByteArrayView(bytes)}, nullptr);
}

// Keeps bookFile in folder under a name of its own; the name, or an error.
StoreResult<QByteArray> keepAsEarlierBook(const QByteArray& bookFile, int bookFd, const QByteArray& folder,
                                          const QByteArray& stamp, const QByteArray& keeper) {
    const QByteArray stem = stemOf(bookFile);
    for (int clash = 1; clash <= kMostClashes; ++clash) {
        const QByteArray path = folder + '/' + earlierBookName(stem, stamp, keeper, clash);
        if (::link(bookFile.constData(), path.constData()) == 0)
            return path;
        if (errno == EEXIST)
            continue;
        // No hard link here (a file system without them, a folder on another one): a copy, costing a write.
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0)
            continue;
        if (StoreStatus copied = copyBook(bookFd, path, folder); !copied.ok())
            return notKept(folder, copied.error().message);
        return path;
    }
    return notKept(folder,
                   QCoreApplication::translate("Store", "%1 earlier books already bear the time of this change.")
                       .arg(kMostClashes));
}

// Removes the oldest of keeper's earlier books beyond the number kept, never the one just kept, each with its side
// note; another machine's are its own to prune.
void prune(const QByteArray& bookFile, const QByteArray& keptName, const QByteArray& keeper) {
    std::vector<EarlierBookFile> files = earlierBookFiles(bookFile);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const EarlierBookFile& f) { return f.name == keptName || !f.keptBy(keeper); }),
                files.end());
    const QByteArray folder = earlierBooksFolderOf(bookFile);
    const auto surplus = static_cast<std::ptrdiff_t>(files.size()) - (EARLIER_BOOKS_KEPT - 1);
    for (std::ptrdiff_t i = 0; i < surplus; ++i) {
        const QByteArray path = folder + '/' + files[static_cast<std::size_t>(i)].name;
        ::unlink(path.constData());
        ::unlink((path + CHANGE_NOTE_SUFFIX).constData());
    }
}

} // namespace

bool EarlierBookFile::keptBy(const QByteArray& id) const {
    return keeper.isEmpty() || keeper == id;
}

QDateTime EarlierBookFile::time() const {
    return stampTime(stamp);
}

QByteArray earlierBookStamp(const QDateTime& time) {
    return time.toUTC().toString(QLatin1String(kStampFormat)).toLatin1();
}

bool isEarlierBookName(const QByteArray& bookFile, const QByteArray& name) {
    return parseName(stemOf(bookFile), name).has_value();
}

QByteArray earlierBooksFolderOf(const QByteArray& bookFile) {
    return nativeDirectoryOf(bookFile) + '/' + EARLIER_BOOKS_FOLDER;
}

std::vector<EarlierBookFile> earlierBookFiles(const QByteArray& bookFile) {
    QByteArrayList names;
    DIR* dir = ::opendir(earlierBooksFolderOf(bookFile).constData());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir))
        names.append(QByteArray(entry->d_name));
    ::closedir(dir);
    return earlierBookFiles(bookFile, names);
}

std::vector<EarlierBookFile> earlierBookFiles(const QByteArray& bookFile, const QByteArrayList& names) {
    std::vector<EarlierBookFile> files;
    const QByteArray stem = stemOf(bookFile);
    for (const QByteArray& name : names) {
        if (std::optional<EarlierBookFile> file = parseName(stem, name))
            files.push_back(std::move(*file));
    }
    std::sort(files.begin(), files.end(), [](const EarlierBookFile& a, const EarlierBookFile& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.keeper != b.keeper ? a.keeper < b.keeper : a.clash < b.clash;
    });
    return files;
}

bool isEarlierBookCopy(const QByteArray& bookFile, const QByteArray& name) {
    // The earlier book's name, the suffix, a dot and mkostemp's six characters.
    constexpr qsizetype kFresh = 7;
    const qsizetype base = name.size() - EARLIER_BOOK_COPY_SUFFIX.size() - kFresh;
    if (base <= 0 || name.at(name.size() - kFresh) != '.' ||
        name.sliced(base, EARLIER_BOOK_COPY_SUFFIX.size()) != EARLIER_BOOK_COPY_SUFFIX)
        return false;
    return parseName(stemOf(bookFile), name.left(base)).has_value();
}

StoreStatus keepEarlierBook(const QByteArray& bookFile, int bookFd, const std::function<StoreStatus()>& replace,
                            const QByteArray& stamp, const QByteArray& keeper) {
    if (bookFd < 0)
        return replace();
    const QByteArray folder = earlierBooksFolderOf(bookFile);
    if (StoreStatus made = makeFolder(folder); !made.ok())
        return made;
    const StoreResult<QByteArray> kept = keepAsEarlierBook(bookFile, bookFd, folder, stamp, keeper);
    if (!kept.ok())
        return kept.error();
    const StoreStatus replaced = replace();
    if (!replaced.ok()) {
        ::unlink(kept.value().constData());
        return replaced;
    }
    // The old file is the earlier book's alone now: private, like the folder.
    ::chmod(kept.value().constData(), 0600);
    moveSideNote(bookFile, bookFd, kept.value());
    prune(bookFile, baseNameOf(kept.value()), keeper);
    return replaced;
}

StoreResult<QByteArray> keepCopyAsEarlierBook(const QByteArray& bookFile, const QByteArray& copyPath,
                                              const std::optional<QByteArrayView>& bytes, const QByteArray& stamp,
                                              const QByteArray& keeper) {
    const QByteArray folder = earlierBooksFolderOf(bookFile);
    const auto notMoved = [&](const QString& why) {
        return storeError(StoreError::Kind::IoFailure,
                          QCoreApplication::translate("Store",
                                                      "Could not keep the copy \"%1\" in the folder \"%2\": %3 "
                                                      "The copy stays where it is.")
                              .arg(shown(copyPath), shown(folder), why));
    };
    if (StoreStatus made = makeFolder(folder); !made.ok())
        return notMoved(QCoreApplication::translate("Store", "the folder cannot be used."));
    const QByteArray stem = stemOf(bookFile);
    for (int clash = 1; clash <= kMostClashes; ++clash) {
        const QByteArray path = folder + '/' + earlierBookName(stem, stamp, keeper, clash);
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0)
            continue;
        if (bytes) {
            if (StoreStatus written = replaceFileAtomically(
                    ReplaceTarget{path, path + EARLIER_BOOK_COPY_SUFFIX, folder, true}, {*bytes}, nullptr);
                !written.ok())
                return notMoved(written.error().message);
            ::unlink(copyPath.constData());
        } else if (::link(copyPath.constData(), path.constData()) == 0) {
            // A link, then the copy's name removed: never over an earlier book that took the name meanwhile.
            ::unlink(copyPath.constData());
        } else if (errno == EEXIST) {
            continue;
        } else if (::rename(copyPath.constData(), path.constData()) != 0) {
            // No hard links on this file system: moved, the name being free a moment ago.
            return notMoved(systemErrorText(errno) + QLatin1Char('.'));
        }
        ::chmod(path.constData(), 0600);
        prune(bookFile, baseNameOf(path), keeper);
        return path;
    }
    return notMoved(QCoreApplication::translate("Store", "%1 earlier books already bear the time of this change.")
                        .arg(kMostClashes));
}
