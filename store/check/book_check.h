#pragma once

#include "store/record.h"

#include <QList>
#include <QString>

#include <functional>

// "Check Book...": what a person should fix in the book, record by record. The check reads the records it is given
// and nothing else: it never writes, never keeps a password or an answer beyond its own run, and never puts one in
// what it returns (a finding names records and kinds, never the secret).

// The kinds of finding, in the order the check window lists them.
enum class CheckFindingKind {
    VeryWeakPassword, // estimate below VERY_WEAK_PASSWORD_BITS
    ReusedPassword,   // the same password in other records
    ReusedAnswer,     // the same answer (ignoring case, blanks and accents) in other records
    WeakPassword,     // estimate below WEAK_PASSWORD_BITS
    GuessableAnswer,  // one dictionary word, name, date or year, or an estimate below GUESSABLE_ANSWER_BITS
    OldPassword,      // unchanged for more than OLD_PASSWORD_AGE_MS (protected books: by its change time)
    BreachedPassword, // found in the breach list the user chose (store/check/breach_list.h)
    OneTimeCodeBeside, // information, once for the book: records keeping their one-time code beside the password
};

inline constexpr double WEAK_PASSWORD_BITS = 50;
inline constexpr double VERY_WEAK_PASSWORD_BITS = 28;
inline constexpr double GUESSABLE_ANSWER_BITS = 20;
inline constexpr qint64 OLD_PASSWORD_AGE_MS = 365LL * 24 * 3600 * 1000;
// The most other records a reuse finding names (the first, ascending); otherCount says how many there are. A group
// of thousands would otherwise cost each of its records a list of thousands.
inline constexpr int MOST_NAMED_OTHERS = 20;

struct CheckFinding {
    CheckFindingKind kind = CheckFindingKind::WeakPassword;
    int record = 0;      // its number in the book, from 1; 0 for the one-time-code note
    QString website;     // the record's website, as shown in the list
    double bits = 0;     // the estimate, for weak and very weak passwords and guessable answers
    int answer = 0;      // 1 to 3: which security answer, for reused and guessable answers
    QList<int> others;   // the other records holding the same password or answer, ascending (the first ones)
    qint64 changed = 0;  // the password's change time (ms since 1970 UTC), for an old password
    qint64 breachCount = 0; // how often the breach list saw the password
    QList<int> records;  // for the one-time-code note: the records concerned, ascending
    int otherCount = 0;  // how many other records hold the same password or answer (others names the first ones)
};

struct CheckOptions {
    qint64 now = 0;              // ms since 1970 UTC: what "more than a year" counts from
    bool hasChangeTimes = false; // a protected book of format 3: its records' identities carry change times
    QString breachListPath;      // empty: no breach check
};

struct CheckReport {
    QList<CheckFinding> findings; // in the order of CheckFindingKind, then by record number
    int checked = 0;              // records checked (those not ignored)
    int ignored = 0;              // records left out ("Ignore in Check Book")
    bool cancelled = false;       // progress returned false: findings hold what was found so far
    // What went wrong with the breach list, naming the place (the list, and "line near byte 56,133: ..." for a fault
    // met in it); empty when none.
    // The rest of the check is still reported.
    QString breachListError;
};

// records: the book's records in their order (number = index + 1). ignored(n): true for a record left out of the
// check; a record whose extras say ignoredInCheck is left out as well. progress(done, total): called now and then; false stops the check (cancelled).
CheckReport checkBook(const QList<Record>& records, const CheckOptions& options,
                      const std::function<bool(int)>& ignored = {},
                      const std::function<bool(int done, int total)>& progress = {});

// The text answers are compared by: case folded, blanks dropped, accents taken off ("Müller " = "muller").
QString comparableAnswer(const QString& answer);
