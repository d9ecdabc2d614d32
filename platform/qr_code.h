#pragma once

#include <QImage>
#include <QString>

// QR codes of one-time codes: read from a picture the user chooses (libzbar), drawn for a phone to scan
// (libqrencode).

// Pictures read: a regular file of at most this many bytes and pixels.
inline constexpr qint64 QR_PICTURE_MAX_BYTES = qint64(16) << 20;
inline constexpr qint64 QR_PICTURE_MAX_PIXELS = 40'000'000;

// The text of the QR code in the picture at path, or why there is none (not a regular file, too large, not a
// picture, no QR code in it); the caller checks the text is an otpauth address.
struct QrReading {
    QString text;
    QString error; // empty on success
};
QrReading readQrCodeFile(const QString& path);

// The QR code of text, each module `scale` pixels, with the quiet zone; a null image when it cannot be made.
QImage makeQrCode(const QString& text, int scale = 6);
