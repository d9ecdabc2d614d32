#include "store/text_codec.h"

#include "store/file_layout.h"
#include "store/store_errors.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <numeric>

namespace {
constexpr const char* kCharset = "windows-1252";

Windows1252Table buildTable() {
    Windows1252Table table;
    if (!QStringDecoder(kCharset).isValid())
        return table;
    table.valid = true;
    for (int byte = 0; byte < 256; ++byte) {
        QStringDecoder decoder(kCharset);
        const char c = static_cast<char>(byte);
        const QString text = decoder(QByteArrayView(&c, 1));
        if (decoder.hasError() || text.size() != 1) {
            table.valid = false;
            return table;
        }
        table.units[static_cast<std::size_t>(byte)] = text.at(0).unicode();
    }
    std::array<int, 256> order{};
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return table.units[static_cast<std::size_t>(a)] < table.units[static_cast<std::size_t>(b)];
    });
    for (std::size_t place = 0; place < order.size(); ++place) {
        // Two bytes for one character would make ranks disagree with the text.
        if (place > 0 && table.units[static_cast<std::size_t>(order[place])] ==
                             table.units[static_cast<std::size_t>(order[place - 1])]) {
            table.valid = false;
            return table;
        }
        table.rank[static_cast<std::size_t>(order[place])] = static_cast<quint8>(place);
    }
    return table;
}
} // namespace

const Windows1252Table& windows1252() {
    static const Windows1252Table table = buildTable();
    return table;
}

namespace {
void decodeInto(QByteArrayView bytes, char16_t* out) {
    const auto& units = windows1252().units;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = units[in[i]];
}
} // namespace

QString decodeWindows1252(QByteArrayView bytes) {
    if (!windows1252().valid)
        return QString::fromLatin1(bytes);
    QString text(bytes.size(), Qt::Uninitialized);
    decodeInto(bytes, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

void appendDecodedLine(QByteArrayView bytes, QString& text) {
    const qsizetype start = text.size();
    text.resize(start + bytes.size());
    decodeInto(bytes, reinterpret_cast<char16_t*>(text.data()) + start);
}

int compareStoredLines(QByteArrayView a, QByteArrayView b) {
    const auto& units = windows1252().units;
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (pa[i] == pb[i])
            continue;
        const char16_t ua = units[pa[i]];
        const char16_t ub = units[pb[i]];
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

StoreStatus checkStorable(const Record& record, const QString& filePath) {
    for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
        const QString& field = record[k];
        if (field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')))
            return storeError(StoreError::Kind::NotStorable,
                              QStringLiteral("The field \"%1\" holds a line break, which cannot be stored in \"%2\".")
                                  .arg(fieldLabel(k), filePath));
        // The encoder holds back a high surrogate at the end of its input, waiting for its pair, and reports no
        // error: surrogates, paired or not, are outside Windows-1252 anyway.
        const bool surrogate = std::any_of(field.cbegin(), field.cend(), [](QChar c) { return c.isSurrogate(); });
        // The error flag sticks once set, so every check gets a fresh encoder.
        QStringEncoder encoder(kCharset);
        if (!encoder.isValid())
            return charsetMissing(filePath);
        const QByteArray encoded = encoder(field);
        if (surrogate || encoder.hasError())
            return storeError(StoreError::Kind::NotStorable,
                              QStringLiteral("The field \"%1\" holds a character that cannot be stored in \"%2\".")
                                  .arg(fieldLabel(k), filePath));
    }
    return {};
}

QByteArray encodeRecord(const Record& record) {
    QByteArray bytes;
    for (const QString& field : record.fields) {
        QStringEncoder encoder(kCharset);
        bytes += FIELD_MARKER;
        bytes += QByteArray(encoder(field));
        bytes += "\r\n";
    }
    return bytes;
}

Record decodeFields(QByteArrayView lines, int count) {
    Record record;
    int k = 0;
    forEachStoredLine(lines, [&](QByteArrayView line) {
        if (k < count && k < FIELDS_PER_RECORD)
            record[k] = decodeWindows1252(storedField(line));
        ++k;
    });
    return record;
}

StoreError charsetMissing(const QString& filePath) {
    return storeError(StoreError::Kind::IoFailure,
                      QStringLiteral("The character set of \"%1\" (Windows-1252) is not available.").arg(filePath));
}
