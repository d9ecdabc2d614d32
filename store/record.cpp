#include "store/record.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
const std::array<const char*, FIELDS_PER_RECORD> kLabels = {
    QT_TRANSLATE_NOOP("Store", "Website"),
    QT_TRANSLATE_NOOP("Store", "Web Location (URL)"),
    QT_TRANSLATE_NOOP("Store", "User Name"),
    QT_TRANSLATE_NOOP("Store", "Password"),
    QT_TRANSLATE_NOOP("Store", "Security Ques.1"),
    QT_TRANSLATE_NOOP("Store", "Answer 1"),
    QT_TRANSLATE_NOOP("Store", "Security Ques,  2"),
    QT_TRANSLATE_NOOP("Store", "Answer 2"),
    QT_TRANSLATE_NOOP("Store", "Security Ques. 3"),
    QT_TRANSLATE_NOOP("Store", "Answer 3"),
    QT_TRANSLATE_NOOP("Store", "Item 1"),
};
} // namespace

QString fieldLabel(int position) {
    return QCoreApplication::translate("Store", kLabels.at(static_cast<std::size_t>(position)));
}

qint64 RecordIdentity::lastChanged() const {
    qint64 newest = created;
    for (qint64 t : changed)
        newest = std::max(newest, t);
    return newest;
}
