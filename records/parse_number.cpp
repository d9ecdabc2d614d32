#include "records/parse_number.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

bool isDecimalDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The digit's value in the given base, or -1 when it is no digit of that base.
int digitValue(QChar c, int base) {
    int value = -1;
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = 10 + (u - u'a');
    else if (u >= u'A' && u <= u'F')
        value = 10 + (u - u'A');
    return value < base ? value : -1;
}

double parseRadix(const QString& digits, int start, int base) {
    double value = 0;
    for (int i = start; i < digits.size(); ++i) {
        const int d = digitValue(digits.at(i), base);
        if (d < 0)
            break;
        value = value * base + d;
    }
    return value;
}

} // namespace

double parseNumber(const QString& text) {
    // Kept on purpose: blanks, tabs and line feeds do not count wherever they stand, so "1 2" reads as 12
    // (docs/kept-behaviour.md).
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            s.append(c);

    if (s.size() >= 2 && s.at(0) == QLatin1Char('&')) {
        const QChar kind = s.at(1).toUpper();
        if (kind == QLatin1Char('H'))
            return parseRadix(s, 2, 16);
        if (kind == QLatin1Char('O'))
            return parseRadix(s, 2, 8);
        return 0;
    }

    // Collect the longest prefix that forms a number, then convert it independently of the locale.
    std::string number;
    int i = 0;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        if (s.at(i) == QLatin1Char('-'))
            number += '-';
        ++i;
    }
    std::string mantissa;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (isDecimalDigit(c)) {
            mantissa += static_cast<char>(c.unicode());
            seenDigit = true;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            mantissa += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!seenDigit)
        return 0;
    if (mantissa.front() == '.')
        mantissa.insert(mantissa.begin(), '0');
    if (mantissa.back() == '.')
        mantissa.pop_back();
    number += mantissa;

    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        std::string exponent = "e";
        int j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            exponent += static_cast<char>(s.at(j++).unicode());
        const std::size_t signLength = exponent.size();
        for (; j < s.size() && isDecimalDigit(s.at(j)); ++j)
            exponent += static_cast<char>(s.at(j).unicode());
        if (exponent.size() > signLength)
            number += exponent;
    }

    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Too large or too small for a double: the sign of the text decides which way it leans.
        const bool negative = number.front() == '-';
        const bool tiny = number.find("e-") != std::string::npos;
        constexpr double inf = std::numeric_limits<double>::infinity();
        return tiny ? 0.0 : (negative ? -inf : inf);
    }
    return value;
}
