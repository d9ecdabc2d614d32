#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

// What went wrong in a store operation. The kind lets a window choose its message; the text names the file and
// says what failed, in plain words.
struct StoreError {
    enum class Kind {
        None,
        MissingFile,     // the data file does not exist
        ReadPastEnd,     // the file ended inside a record, or before the record asked for
        EmptyLine,       // a line with no first character to drop
        DamagedFile,     // a line count that is not a multiple of eleven: the file is not touched
        NotStorable,     // a field holds a character the file's character set cannot hold, or a line break
        RecordChanged,   // the record at that number is no longer the one the caller read
        BadRecordNumber, // below 1 or past the current record count
        Locked,          // another running copy holds the data file's lock
        ReadOnly,        // the data file's owner has no write permission on it: the book is kept read-only
        IoFailure,       // opening, writing, flushing or renaming failed (disk full, no permission, ...)
        // The protected book (a master password encrypts it):
        BookLocked,    // it is protected and not unlocked, or was protected anew since: unlock it first
        WrongPassword, // the master password given does not open it
        DamagedBook,   // it cannot be opened whatever the password: a changed, missing or added byte, an unknown
                       // version, absurd costs; it is never written over
        WrongBookKind, // a master-password change for a book of the other kind (set on a protected one, ...)
        EmptyPassword, // an empty master password: refused
        // A plain write over a book that was protected and is now empty (store/change_note.h): refused until the
        // user agrees; the message is the question to ask.
        EmptiedProtectedBook,
    };

    Kind kind = Kind::None;
    QString message;
};

// The outcome of an operation that gives a value: the value, or an error. A failed operation may still carry
// what it got before it failed (readRecord: the fields read before the file ended); partial() gives that, value()
// only the value of a result that is ok().
template <typename T> class StoreResult {
public:
    StoreResult(T value)
        : m_value(std::move(value)) {}
    StoreResult(StoreError error)
        : m_error(std::move(error)) {}
    StoreResult(T partial, StoreError error)
        : m_value(std::move(partial))
        , m_error(std::move(error)) {}

    bool ok() const { return m_error.kind == StoreError::Kind::None; }
    // The value of a result that succeeded. Asking a failed result for it is a fault of the caller and ends the
    // program, in every build: a default or partial value would be taken for the real one.
    const T& value() const {
        if (!ok()) {
            std::fprintf(stderr, "StoreResult::value() of a failed result: %s\n", qPrintable(m_error.message));
            std::abort();
        }
        return m_value;
    }
    // What the operation got, whether it succeeded or not: on failure what it got before it failed (the default
    // when nothing), as the operation's contract says.
    const T& partial() const { return m_value; }
    const StoreError& error() const { return m_error; }

private:
    T m_value{};
    StoreError m_error;
};

// The outcome of an operation that gives no value.
class StoreStatus {
public:
    StoreStatus() = default;
    StoreStatus(StoreError error)
        : m_error(std::move(error)) {}

    bool ok() const { return m_error.kind == StoreError::Kind::None; }
    const StoreError& error() const { return m_error; }

private:
    StoreError m_error;
};
