#pragma once

// What the menus of the book may ask of the record windows the frame hosts (select, view, add, edit, print).
class RecordWindows {
public:
    virtual ~RecordWindows() = default;

    // An open window (of any kind) holds changes that were not filed.
    virtual bool holdsUnfiledChanges() const = 0;
    // A record window is open.
    virtual bool recordWindowsOpen() const = 0;
    // Closes every record window, unfiled changes and all.
    virtual void closeRecordWindows() = 0;
    // Before a change of the book as a whole: closes the record windows but the check's, which checks the changed
    // book again instead.
    virtual void closeRecordWindowsBeforeChange() = 0;
};
