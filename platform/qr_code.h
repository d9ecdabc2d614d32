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

// The QR code of text (level M, as UTF-8 bytes), each module `scale` pixels, with a quiet zone of four modules, in
// 8-bit grey; a null image when it cannot be made (a text too long for a QR code, a scale below 1). The picture is
// the secret itself: the caller wipes it (wipeImage) once it is shown.
QImage makeQrCode(const QString& text, int scale = 6);

// Wipes the image's pixels where this holds their only copy (a copy shared with another is the other's), and makes
// it null.
void wipeImage(QImage& image);
