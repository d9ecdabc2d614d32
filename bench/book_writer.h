#pragma once

#include "bench/bench_support.h"
#include "bench/record_maker.h"
#include "store/text_codec.h"

#include <QFile>

// Writes a plain book of `records` realistic records to `path`, unsorted; with `longMb` > 0 the first record's
// website name is that many megabytes long.
inline void writeBook(const QString& path, int records, int longMb = 0) {
    RecordMaker maker(static_cast<std::uint32_t>(records));
    QByteArray bytes;
    for (int i = 0; i < records; ++i) {
        Record record = maker.next();
        if (i == 0 && longMb > 0)
            record[RecordField::Website] = QString(longMb * 1024 * 1024, QLatin1Char('W'));
        bytes += encodeRecord(record);
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        die("setup", out.errorString());
}
