#pragma once

#include <QString>

// The four classes a generated password draws from, each without the characters that look alike
// (0 O o 1 l I |). Every one is plain ASCII, so a plain book stores it as typed.
inline const QString PASSWORD_UPPER = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
inline const QString PASSWORD_LOWER = QStringLiteral("abcdefghijkmnpqrstuvwxyz");
inline const QString PASSWORD_DIGITS = QStringLiteral("23456789");
inline const QString PASSWORD_SYMBOLS = QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{}~");
inline constexpr int GENERATED_PASSWORD_LENGTH = 20;

// A new password of GENERATED_PASSWORD_LENGTH characters with at least one of each class, drawn uniformly from
// all such passwords with the operating system's secure random source.
QString generatePassword();
