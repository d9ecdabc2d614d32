#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The files of the terms gate, in the program's directory.
inline const QString AGREEMENT_FILE_NAME = QStringLiteral("agree.dat");
inline const QString TERMS_FILE_NAME = QStringLiteral("license.txt");
// The copy of the terms built into the program, shown when "license.txt" cannot be read.
inline const QString BUILT_IN_TERMS = QStringLiteral(":/varnolet/license.txt");
// The largest files read. "agree.dat" holds one short word; terms run to a few pages (the program's own are 1.5 KB).
// Anything larger, or anything but a regular file, counts as a file that cannot be read.
inline constexpr qint64 AGREEMENT_FILE_MAX_BYTES = 4 * 1024;
inline constexpr qint64 TERMS_FILE_MAX_BYTES = 1024 * 1024;

// The first value of a file's bytes: blanks (spaces, tabs) before it are skipped; a value that starts with a
// double quote runs to the next double quote (or the line's end) and is taken without the quotes; any other value
// ends at the next comma or the line's end, blanks before that end not included. Nothing when the value is empty:
// an empty file or first line, or a line of blanks, says nothing.
std::optional<QString> firstValue(QByteArrayView bytes);

// Whether the terms are accepted: "agree.dat" can be read and its first value is there and is anything but "no"
// (compared exactly, so "No" is accepted). A missing, unreadable or empty file means not accepted. Read without
// blocking: a FIFO or a device is unreadable.
bool termsAccepted(const QString& directory);

// The terms text: the lines of "license.txt" (ended by CR LF, LF or CR), each followed by CR LF. When that file
// cannot be read (missing, not a regular file, larger than TERMS_FILE_MAX_BYTES), the same made from the copy built
// into the program.
QString readTerms(const QString& directory);
// The same for a file's bytes.
QString joinTermsLines(QByteArrayView bytes);

// Replaces "agree.dat" by a file holding "yes" and CR LF, in one step (replaceFileAtomically): a complete new file,
// the owner's alone, renamed over the old one. Returns why it failed, empty when it succeeded; on failure the old file
// is untouched.
QString saveAcceptance(const QString& directory);
