#include "store_ops.h"

#include "store/record_file.h"
#include "store/record_rewriter.h"
#include "store_fixture.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const QStringList kBookNames = {"E", "D", "C", "B", "A"};
const QString kNewName = QStringLiteral("N");
const QString kOtherNewName = QStringLiteral("F");

QList<Record> recordsNamed(QStringList names, bool sorted) {
    if (sorted)
        std::sort(names.begin(), names.end());
    QList<Record> records;
    for (const QString& name : names)
        records.append(makeRecord(name));
    return records;
}
} // namespace

const char* storeOpName(StoreOp op) {
    switch (op) {
    case StoreOp::Add:
        return "add";
    case StoreOp::Append:
        return "append";
    case StoreOp::Sort:
        return "sort";
    case StoreOp::Replace:
        return "replace";
    case StoreOp::Remove:
        return "remove";
    case StoreOp::AddMany:
        return "add many";
    }
    return "?";
}

QByteArray unsortedBookBytes() {
    return storedBytes(recordsNamed(kBookNames, false));
}

StoreError runStoreOp(StoreOp op, const QString& directory) {
    const Record second = makeRecord(kBookNames.at(1));
    switch (op) {
    case StoreOp::Add:
        return RecordFile(directory, nullptr).addRecord(makeRecord(kNewName)).error();
    case StoreOp::Append:
        return RecordFile(directory, nullptr).appendRecord(makeRecord(kNewName)).error();
    case StoreOp::Sort:
        return RecordFile(directory, nullptr).sortRecords().error();
    case StoreOp::Replace:
        return RecordRewriter(directory, nullptr).replaceRecord(2, second, makeRecord(kNewName)).error();
    case StoreOp::Remove:
        return RecordRewriter(directory, nullptr).removeRecord(2, second).error();
    case StoreOp::AddMany:
        return RecordFile(directory, nullptr).addRecords({makeRecord(kNewName), makeRecord(kOtherNewName)}).error();
    }
    return {};
}

QByteArray bookBytesAfter(StoreOp op, bool fromNothing) {
    QStringList names = fromNothing ? QStringList() : kBookNames;
    switch (op) {
    case StoreOp::Add:
    case StoreOp::Append:
        names.append(kNewName);
        break;
    case StoreOp::Sort:
        break;
    case StoreOp::Replace:
        names[1] = kNewName;
        break;
    case StoreOp::Remove:
        names.removeAt(1);
        break;
    case StoreOp::AddMany:
        names.append({kNewName, kOtherNewName});
        break;
    }
    return storedBytes(recordsNamed(names, op != StoreOp::Append));
}

QString storeOpCopyName(StoreOp op) {
    return op == StoreOp::Replace || op == StoreOp::Remove ? QStringLiteral("address.txt")
                                                           : QStringLiteral("pbook.dat.new");
}

bool storeOpCreatesBook(StoreOp op) {
    return op == StoreOp::Add || op == StoreOp::Append || op == StoreOp::AddMany;
}

QString copyLeftIn(const QString& directory) {
    for (const QString& copy : {QStringLiteral("address.txt"), QStringLiteral("pbook.dat.new")})
        if (QFileInfo::exists(directory + QLatin1Char('/') + copy))
            return copy;
    return {};
}
