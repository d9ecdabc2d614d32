#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>
#include <vector>

// What a replaced file keeps of the file it replaces: its owner, group, mode and access-control list.
struct FileAttributes {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    QByteArray accessAcl; // the POSIX access ACL as the system stores it; empty when the file has none
};

// The attributes of an open file whose status is st.
FileAttributes fileAttributesOf(int fd, const struct stat& st);

// A file replaced in one step, and where its complete copy is written first. Paths are the bytes the system names
// the files by.
struct ReplaceTarget {
    QByteArray file;      // the file replaced (created when missing)
    QByteArray copy;      // where the copy is written, on the same file system as file
    QByteArray directory; // the directory the rename happens in, flushed after it
    // The copy's name is copy followed by six characters made fresh for this write, for a file replaced without a
    // lock; otherwise it is copy itself, and a copy left there by a killed run is removed first.
    bool freshCopyName = false;
    // Whether the directory is flushed after the rename. A caller that renames more in it first (a side note beside
    // the file) flushes it itself, once, before it reports the change.
    bool flushesDirectory = true;
};

// The one way the program replaces a file: a complete copy created new (never through a link or over anything
// placed at its name), written with the pieces one after the other, given the previous file's owner and group
// (where the process may), mode and access-control list, or mode 0600 when there is no previous file, flushed,
// closed, renamed over the file, and the directory flushed (unless the caller flushes it). An error means the file is
// as it was and no copy is left; once renamed, the change is done, even should flushing the directory fail. Not
// QSaveFile: it flushes no directory, ignores a failed flush, keeps no access-control list, and its copy has no name of
// the program's own.
StoreStatus replaceFileAtomically(const ReplaceTarget& target, const std::vector<QByteArrayView>& pieces,
                                  const FileAttributes* previous);
