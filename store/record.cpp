#include "store/record.h"

namespace {
const std::array<const char*, FIELDS_PER_RECORD> kLabels = {
    "Website",           "Web Location (URL)", "User Name",        "Password", "Security Ques.1", "Answer 1",
    "Security Ques,  2", "Answer 2",           "Security Ques. 3", "Answer 3", "Item 1",
};
} // namespace

QString fieldLabel(int position) {
    return QString::fromLatin1(kLabels.at(static_cast<std::size_t>(position)));
}

QString fieldLabel(RecordField field) {
    return fieldLabel(static_cast<int>(field));
}

QStringList Record::toLines() const {
    QStringList lines;
    lines.reserve(FIELDS_PER_RECORD);
    for (const QString& field : fields)
        lines.append(QChar::fromLatin1(FIELD_MARKER) + field);
    return lines;
}

Record Record::fromLines(const QStringList& lines) {
    Q_ASSERT(lines.size() == FIELDS_PER_RECORD);
    Record record;
    for (int k = 0; k < FIELDS_PER_RECORD; ++k)
        record.fields[static_cast<std::size_t>(k)] = lines.at(k).mid(1);
    return record;
}
