#pragma once

#include <QString>

#include <array>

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
// Every stored line starts with this character; readers drop a line's first character, whatever it is.
inline constexpr char FIELD_MARKER = 'x';

// The label shown beside a field's box ("Website", "Web Location (URL)", ...).
QString fieldLabel(int position);

// One entry of the login book: eleven single-line texts.
struct Record {
    std::array<QString, FIELDS_PER_RECORD> fields;

    QString& operator[](RecordField f) { return fields[static_cast<std::size_t>(f)]; }
    const QString& operator[](RecordField f) const { return fields[static_cast<std::size_t>(f)]; }
    QString& operator[](int position) { return fields[static_cast<std::size_t>(position)]; }
    const QString& operator[](int position) const { return fields[static_cast<std::size_t>(position)]; }

    bool operator==(const Record&) const = default;
};
