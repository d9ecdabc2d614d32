#include "records/record_number_entry.h"

#include "records/parse_number.h"

#include <QFont>

RecordNumberEntry::RecordNumberEntry(QWidget* parent)
    : QLineEdit(parent) {
    setFont(QFont(QStringLiteral("MS Sans Serif"), 12));
    setText(QStringLiteral(" "));
}

double RecordNumberEntry::number() const {
    return parseNumber(text());
}
