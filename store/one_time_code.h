#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// One-time codes for two-step sign-in (time-based, RFC 6238), computed by liboath. A record keeps its code as the
// text it was given: an "otpauth://totp/LABEL?secret=...&issuer=...&algorithm=...&digits=...&period=..." address,
// or a bare Base32 secret (then SHA1, 6 digits, 30 seconds).

enum class OneTimeCodeAlgorithm { Sha1, Sha256, Sha512 };

// At most this many bytes of text are read as a code's address or secret.
inline constexpr qsizetype ONE_TIME_CODE_MAX_TEXT = 4096;

struct OneTimeCode {
    QByteArray secret; // the key's bytes (decoded from Base32)
    OneTimeCodeAlgorithm algorithm = OneTimeCodeAlgorithm::Sha1;
    int digits = 6;  // 6, 7 or 8
    int period = 30; // seconds, at least 1
    QString issuer;  // may be empty
    QString account; // the label's account part; may be empty
};

// A code read from a text, or why it cannot be (a message naming what is wrong: an unknown algorithm, digits
// other than 6 to 8, a period of 0, bad Base32, an HOTP address, more than ONE_TIME_CODE_MAX_TEXT bytes, ...).
struct OneTimeCodeReading {
    std::optional<OneTimeCode> code;
    QString error;
};
OneTimeCodeReading readOneTimeCode(const QString& text);

// The code at a time (milliseconds since 1970-01-01 UTC), as decimal digits ("012345").
QString oneTimeCodeAt(const OneTimeCode& code, qint64 unixMs);
// Milliseconds until the code at that time changes: 1 to period * 1000 (a copy is cleared then).
qint64 oneTimeCodeMsLeft(const OneTimeCode& code, qint64 unixMs);
// Seconds until the code at that time changes: 1 to period (the milliseconds left, rounded up).
int oneTimeCodeSecondsLeft(const OneTimeCode& code, qint64 unixMs);
// The digits grouped for reading: "123 456", "123 4567", "1234 5678".
QString groupedOneTimeCode(const QString& digits);
// The otpauth address a phone's authenticator reads from a QR code; label: what it is listed under when the text
// named none (the record's website).
QString oneTimeCodeAddress(const OneTimeCode& code, const QString& label);
