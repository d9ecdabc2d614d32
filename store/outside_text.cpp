#include "store/outside_text.h"

QString quoteOutsideText(QStringView text) {
    if (text.size() <= OUTSIDE_TEXT_SHOWN_MAX)
        return text.toString();
    const QChar cutMark(0x2026); // "…"
    qsizetype kept = OUTSIDE_TEXT_SHOWN_MAX - 1;
    if (text.at(kept - 1).isHighSurrogate() && text.at(kept).isLowSurrogate())
        --kept;
    return text.first(kept).toString() + cutMark;
}
