#include "records/record_list_fill.h"

#include "store/record_file.h"

QString recordListLine(int number, const QString& website) {
    return QLatin1Char(' ') + QString::number(number) + QStringLiteral("       ") + website + QStringLiteral("\r\n");
}

RecordListFill listRecords(const RecordFile& file) {
    RecordListFill fill;
    fill.status = file.readRecords([&](int number, const RecordLines& stored) {
        fill.lines += recordListLine(number, stored.field(static_cast<int>(RecordField::Website)));
        fill.count = number;
    });
    const StoreError& error = fill.status.error();
    fill.opened = fill.status.ok() || fill.count > 0 ||
                  (error.kind != StoreError::Kind::MissingFile && error.kind != StoreError::Kind::IoFailure);
    return fill;
}
