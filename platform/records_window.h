#pragma once

#include <QWidget>

// A modal window that shows the book's records (the import preview) says so. When the program has gone idle long
// enough to lock the book, the frame closes such a window as if Cancel were pressed; any other modal window (a
// question, a password window) holds the lock off until it closes, since locking inside its event loop would close
// a record window whose code waits for it.
inline constexpr char SHOWS_RECORDS_PROPERTY[] = "showsRecords";

inline void markShowsRecords(QWidget& window) {
    window.setProperty(SHOWS_RECORDS_PROPERTY, true);
}

inline bool showsRecords(const QWidget& window) {
    return window.property(SHOWS_RECORDS_PROPERTY).toBool();
}
