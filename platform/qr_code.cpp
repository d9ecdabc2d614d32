#include "platform/qr_code.h"

#include "store/file_reader.h"
#include "store/protected_book.h"
#include "store/store_errors.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QLocale>

#include <qrencode.h>
#include <zbar.h>

#include <cstring>
#include <sys/stat.h>

namespace {

// The library's C header puts its names in a namespace of its own when compiled as C++.
using namespace zbar;

// A decoded picture is held with up to four bytes a pixel.
constexpr int kAllocationLimitMiB = int((QR_PICTURE_MAX_PIXELS * 4 + (1 << 20) - 1) >> 20);
constexpr int kQuietZoneModules = 4;

QString tooLarge(const QString& path) {
    return QCoreApplication::translate("QrCode", "\"%1\" is larger than a picture of a QR code can be (at most %2), "
                                                 "so it is not read.")
        .arg(path, QLocale::c().formattedDataSize(QR_PICTURE_MAX_BYTES, 0, QLocale::DataSizeIecFormat));
}

QString tooManyPixels(const QString& path, QSize size) {
    return QCoreApplication::translate("QrCode", "\"%1\" is a picture of %2 × %3 pixels, more than a picture of a QR "
                                                 "code can be (at most %4 million pixels), so it is not read.")
        .arg(path)
        .arg(size.width())
        .arg(size.height())
        .arg(QR_PICTURE_MAX_PIXELS / 1'000'000);
}

QString notAPicture(const QString& path) {
    return QCoreApplication::translate("QrCode", "\"%1\" is not a picture that can be read.").arg(path);
}

StoreError unreadable(const StoreError& why) {
    return storeError(StoreError::Kind::IoFailure,
                      QCoreApplication::translate("QrCode", "The picture could not be read. %1").arg(why.message));
}

// The file's bytes, read as every outside file is: a regular file only, never blocking, within the bound.
StoreResult<QByteArrayView> readPictureBytes(FileReader& reader, const QString& path) {
    if (StoreStatus opened = reader.open(path); !opened.ok()) {
        const struct stat& status = reader.status();
        if (status.st_mode != 0 && !S_ISREG(status.st_mode))
            return storeError(StoreError::Kind::IoFailure,
                              QCoreApplication::translate(
                                  "QrCode", "\"%1\" is not a regular file (it is a pipe, a device or a directory), "
                                            "so it is not read as a picture.")
                                  .arg(path));
        if (S_ISREG(status.st_mode) && status.st_size > QR_PICTURE_MAX_BYTES)
            return storeError(StoreError::Kind::IoFailure, tooLarge(path));
        return unreadable(opened.error());
    }
    StoreResult<QByteArrayView> read = reader.readAll();
    return read.ok() ? read : unreadable(read.error());
}

// The picture with one byte of grey a pixel and no padding between rows, as the scanner takes it.
QByteArray greyPixels(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const qsizetype width = grey.width();
    QByteArray pixels(width * grey.height(), Qt::Uninitialized);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(pixels.data() + y * width, grey.constScanLine(y), static_cast<std::size_t>(width));
    wipeImage(grey);
    return pixels;
}

// The text of the first QR symbol among those found in the grey picture, or a null text.
QString scanQrCode(QByteArray& pixels, int width, int height) {
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    // The bytes as they stand, read as UTF-8 (as the code was drawn): left to itself the scanner guesses a
    // character set and takes a UTF-8 "ü" for a Japanese character.
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(width), static_cast<unsigned>(height));
    zbar_image_set_data(image, pixels.constData(), static_cast<unsigned long>(pixels.size()), nullptr);
    QString text;
    if (zbar_scan_image(scanner, image) > 0) {
        for (const zbar_symbol_t* symbol = zbar_image_first_symbol(image); symbol; symbol = zbar_symbol_next(symbol)) {
            if (zbar_symbol_get_type(symbol) != ZBAR_QRCODE)
                continue;
            const unsigned length = zbar_symbol_get_data_length(symbol);
            if (text.isNull())
                text = QString::fromUtf8(zbar_symbol_get_data(symbol), length);
            // The scanner frees its copy of the text unwiped: the secret must not stay behind in freed memory.
            wipeBytes(const_cast<char*>(zbar_symbol_get_data(symbol)), length);
        }
    }
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
    return text;
}

} // namespace

QrReading readQrCodeFile(const QString& path) {
    QByteArray bytes;
    QrReading reading;
    {
        FileReader reader(bytes, QR_PICTURE_MAX_BYTES);
        const StoreResult<QByteArrayView> read = readPictureBytes(reader, path);
        if (!read.ok()) {
            wipeBytes(bytes.data(), bytes.size());
            reading.error = read.error().message;
            return reading;
        }
        bytes.truncate(read.value().size());
    }
    QImage picture;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAllocationLimit(kAllocationLimitMiB);
        // The size the picture's header gives, before anything is decoded: a small file may claim an enormous
        // picture.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > QR_PICTURE_MAX_PIXELS)
            reading.error = tooManyPixels(path, size);
        else if (!reader.read(&picture) || picture.isNull())
            reading.error = notAPicture(path);
        else if (qint64(picture.width()) * picture.height() > QR_PICTURE_MAX_PIXELS)
            reading.error = tooManyPixels(path, picture.size());
    }
    wipeBytes(bytes.data(), bytes.size());
    if (!reading.error.isEmpty()) {
        wipeImage(picture);
        return reading;
    }
    QByteArray pixels = greyPixels(picture);
    const int width = picture.width();
    const int height = picture.height();
    wipeImage(picture);
    reading.text = scanQrCode(pixels, width, height);
    wipeBytes(pixels.data(), pixels.size());
    if (reading.text.isNull())
        reading.error = QCoreApplication::translate("QrCode", "No QR code was found in \"%1\".").arg(path);
    return reading;
}

QImage makeQrCode(const QString& text, int scale) {
    if (scale < 1)
        return {};
    QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                                     QR_ECLEVEL_M);
    wipeBytes(bytes.data(), bytes.size());
    if (!code)
        return {};
    const int modules = code->width;
    const int side = (modules + 2 * kQuietZoneModules) * scale;
    QImage image(side, side, QImage::Format_Grayscale8);
    if (!image.isNull()) {
        image.fill(255);
        for (int row = 0; row < modules; ++row) {
            for (int column = 0; column < modules; ++column) {
                // The lowest bit of each module's byte: dark.
                if (!(code->data[row * modules + column] & 1))
                    continue;
                const int left = (column + kQuietZoneModules) * scale;
                const int top = (row + kQuietZoneModules) * scale;
                for (int y = top; y < top + scale; ++y)
                    std::memset(image.scanLine(y) + left, 0, static_cast<std::size_t>(scale));
            }
        }
    }
    wipeBytes(code->data, qsizetype(modules) * modules);
    QRcode_free(code);
    return image;
}

void wipeImage(QImage& image) {
    if (!image.isNull() && image.isDetached())
        wipeBytes(image.bits(), image.sizeInBytes());
    image = QImage();
}
