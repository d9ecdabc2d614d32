#pragma once

#include <QString>

// The leading number of a text, as typed into a record-number entry. Blanks, tabs and line feeds are skipped
// anywhere; then an optional sign, digits with at most one decimal point, an optional exponent (E or e, optional
// sign, digits); a leading &H or &O reads hexadecimal or octal digits instead. The first character that does not
// fit ends the number; a text without a number gives 0. So "3abc" gives 3, "1 2" gives 12, " " gives 0.
double parseNumber(const QString& text);
