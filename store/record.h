#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The eleven fields of one login entry, in the order they are stored in the data file. A field's position is also
// the index of the text box that shows it in every record window.
enum class RecordField {
    Website = 0,
    WebLocation,
    UserName,
    Password,
    SecurityQuestion1,
    Answer1,
    SecurityQuestion2,
    Answer2,
    SecurityQuestion3,
    Answer3,
    Item1,
};

inline constexpr int FIELDS_PER_RECORD = 11;
// A record of a protected book of format 3 has a twelfth line: its identity and extras (store/record_identity.h).
inline constexpr int LINES_WITH_IDENTITY = FIELDS_PER_RECORD + 1;
// Every stored line starts with this character; readers drop a line's first character, whatever it is.
inline constexpr char FIELD_MARKER = 'x';

// The label shown beside a field's box ("Website", "Web Location (URL)", ...).
QString fieldLabel(int position);

// One of a record's own fields: a name and a value (a PIN, an account number), hidden like the password or shown.
struct OwnField {
    QString name;
    QString value;
    bool hidden = false;
    bool operator==(const OwnField&) const = default;
};

// What a record of a protected book may hold beyond its eleven fields. A plain book holds none of it: its records
// are the eleven fields alone, and a record holding any of this cannot be written to one.
struct RecordExtras {
    // A one-time code: an "otpauth://totp/..." address or a bare Base32 secret, as it was given
    // (store/one_time_code.h reads it); empty when the record has none.
    QString oneTimeCode;
    QString notes;            // any text, line breaks kept
    QStringList webLocations; // further web locations, in order, after the Web Location field's
    std::vector<OwnField> ownFields;
    QStringList tags; // short words; a folder of another manager becomes one
    // Left out of "Check Book..." by the user ("Ignore in Check Book"). A choice about the check, not something a
    // person keeps: writing the record to a plain book drops it without asking, so isEmpty() does not count it.
    bool ignoredInCheck = false;

    bool isEmpty() const {
        return oneTimeCode.isEmpty() && notes.isEmpty() && webLocations.isEmpty() && ownFields.empty() &&
               tags.isEmpty();
    }
    bool operator==(const RecordExtras&) const = default;
};

// The parts of a record whose last change is kept: the eleven fields (their positions), then the extras.
enum class RecordPart {
    OneTimeCode = FIELDS_PER_RECORD,
    Notes,
    WebLocations,
    OwnFields,
    Tags,
};
inline constexpr int RECORD_PARTS = FIELDS_PER_RECORD + 5;
inline constexpr int RECORD_ID_BYTES = 16;

// Who a record of a protected book is, across the copies of the book: never shown, but for its change time. A
// record of a plain book, or one not yet stored, has none (an empty id); the store gives it one as it stores it.
struct RecordIdentity {
    QByteArray id;      // RECORD_ID_BYTES random bytes; empty: none yet
    qint64 created = 0; // milliseconds since 1970-01-01 UTC
    // Each part's last change (RecordPart, or a field's position), in the same milliseconds.
    std::array<qint64, RECORD_PARTS> changed{};

    bool isEmpty() const { return id.isEmpty(); }
    // The record's change time: the newest of its parts' changes (its creation when none is newer).
    qint64 lastChanged() const;
    bool operator==(const RecordIdentity&) const = default;
};

// One entry of the login book: eleven single-line texts; in a protected book also its extras and its identity.
struct Record {
    std::array<QString, FIELDS_PER_RECORD> fields;
    RecordExtras extras;
    RecordIdentity identity;

    QString& operator[](RecordField f) { return fields[static_cast<std::size_t>(f)]; }
    const QString& operator[](RecordField f) const { return fields[static_cast<std::size_t>(f)]; }
    QString& operator[](int position) { return fields[static_cast<std::size_t>(position)]; }
    const QString& operator[](int position) const { return fields[static_cast<std::size_t>(position)]; }

    // The same fields and extras, whoever the records are: what a person sees of a record. Which record of the book
    // it is (its identity) is compared on its own where that matters.
    bool sameContent(const Record& other) const { return fields == other.fields && extras == other.extras; }
    bool operator==(const Record& other) const { return sameContent(other); }
};
