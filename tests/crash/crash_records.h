#pragma once

#include "store/record.h"

#include <QString>
#include <QStringList>

#include <array>

// Records shared by the crash test and its writer child: both build the same record from the same two numbers, so
// the writer only has to log the numbers for the test to know the record it was writing.
inline constexpr int CRASH_RECORD_COUNT = 10000;
// Fewer distinct websites than records, so equal names occur and the sort's stability is exercised.
inline constexpr int CRASH_SITE_POOL = 3000;

inline Record crashRecord(int site, int serial) {
    static const std::array<const char*, 8> words = {"mail",  "Bank",  "shop",   "News",
                                                     "cloud", "Forum", "travel", "games"};
    static const std::array<const char*, 4> questions = {
        "What was the name of your first pet?", "In which city were you born?", "What is your mother's maiden name?",
        "What was the make of your first car?"};
    const QString word = QString::fromLatin1(words[static_cast<std::size_t>(site % 8)]);
    const QString host = QStringLiteral("%1%2.example.com").arg(word).arg(site, 4, 10, QLatin1Char('0'));
    Record r;
    r[RecordField::Website] = host;
    r[RecordField::WebLocation] = QStringLiteral("https://www.%1/account/login").arg(host);
    r[RecordField::UserName] = QStringLiteral("user.%1@example.org").arg(serial);
    r[RecordField::Password] = QStringLiteral("Pw!%1#%2zQ").arg(static_cast<qint64>(serial) * 7919 % 100003).arg(site);
    // Questions and answers sit at positions 4/5, 6/7 and 8/9.
    for (int q = 0; q < 3; ++q) {
        r[4 + 2 * q] = QString::fromLatin1(questions[static_cast<std::size_t>((serial + q) % 4)]);
        r[5 + 2 * q] = QStringLiteral("answer %1-%2").arg(serial).arg(q);
    }
    r[RecordField::Item1] = QStringLiteral("note %1, \"quoted\", commas").arg(serial);
    return r;
}

// An import's rows: CRASH_IMPORT_ROWS records from one site and serial on.
inline constexpr int CRASH_IMPORT_ROWS = 4;
inline Record crashImportRecord(int site, int serial, int row) {
    return crashRecord((site + row) % CRASH_SITE_POOL, serial + row);
}
