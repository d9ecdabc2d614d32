/*
 * Turns an errno value into text, reading strerror's bytes as local 8-bit.
 */
#include "store/store_errors.h"

#include <cstring>

QString systemErrorText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
