#pragma once

#include "store/store_result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The copies of the book that a sync tool leaves beside its real file when both machines changed the book before
// the tool carried one change across. Each tool names them after the real file's name without ".dat" (NAME:
// "pbook" here; a linked book's target may be named otherwise):
//   Syncthing:  NAME.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.dat
//   Nextcloud:  NAME (conflicted copy YYYY-MM-DD HHMMSS).dat
//   Dropbox:    NAME (USER's conflicted copy YYYY-MM-DD).dat
//   OneDrive:   NAME-HOSTNAME.dat
enum class SyncTool {
    Syncthing,
    Nextcloud,
    Dropbox,
    OneDrive,
};

// The tool's name as the preview shows it ("Syncthing", ...).
QString syncToolName(SyncTool tool);

// One conflict copy found beside the book.
struct ConflictCopy {
    QByteArray path; // the copy's path, as the bytes the system names it by
    QByteArray name; // its name in the folder
    SyncTool tool;   // the tool that left it, as its name tells
    // When the tool says it was made, where its name says so (to the second, or the day); invalid otherwise.
    QDateTime named;
};

// Which tool's conflict copy of the book whose real file is named bookName ("pbook.dat") the file named fileName
// is; none when it is no conflict copy of that book. Names alone: nothing is read.
std::optional<SyncTool> conflictCopyTool(const QByteArray& bookName, const QByteArray& fileName);

// The conflict copies beside the real file of the book in directory (realDataFile), in name order: one listing of
// the folder, nothing read. Every name that matches is listed, whatever the file is: whether it is a regular file of
// a fitting size is for the merge to say (mergeCopy). None when the book's folder holds none.
StoreResult<std::vector<ConflictCopy>> findConflictCopies(const QString& directory);
