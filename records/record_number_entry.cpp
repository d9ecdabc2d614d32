#include "records/record_number_entry.h"

#include "platform/window_style.h"
#include "records/parse_number.h"

RecordNumberEntry::RecordNumberEntry(QWidget* parent)
    : QLineEdit(parent) {
    setFont(windowFont(12, false));
    // Kept on purpose: the box starts with one blank, which reads as 0 (docs/kept-behaviour.md).
    setText(QStringLiteral(" "));
}

double RecordNumberEntry::number() const {
    return parseNumber(text());
}
