#include "store/text_codec.h"

#include "store/record_identity.h"

#include "store/file_layout.h"
#include "store/store_errors.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>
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

QString decodeStored(QByteArrayView bytes, BookEncoding text) {
    return text == BookEncoding::Utf8 ? QString::fromUtf8(bytes) : decodeWindows1252(bytes);
}

QString decodeField(QByteArrayView line, BookEncoding text) {
    QString field;
    appendDecodedField(line, text, field);
    return field;
}

void appendDecodedField(QByteArrayView line, BookEncoding text, QString& out) {
    if (text == BookEncoding::Windows1252) {
        appendDecodedLine(storedField(line), out);
        return;
    }
    // The marker the program writes is one byte; any other first character is decoded to be dropped whole.
    if (line.isEmpty() || static_cast<unsigned char>(line[0]) < 0x80) {
        const QByteArrayView field = storedField(line);
        // Most fields are ASCII, the same characters in Latin-1: appended without a string of their own.
        if (std::all_of(field.begin(), field.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            out += QLatin1StringView(field.data(), field.size());
        else
            out += QString::fromUtf8(field);
        return;
    }
    const QString whole = QString::fromUtf8(line);
    out += QStringView(whole).sliced(whole.at(0).isHighSurrogate() && whole.size() > 1 ? 2 : 1);
}

bool appendDecodedFieldPrefix(QByteArrayView line, BookEncoding text, QString& out, qsizetype maxCharacters) {
    // A character cut short at the end of these bytes lies past the characters kept.
    const qsizetype enough = bytesHolding(maxCharacters);
    const qsizetype start = out.size();
    appendDecodedField(line.size() > enough ? line.first(enough) : line, text, out);
    return cutAfter(out, start, maxCharacters);
}

bool cutAfter(QString& text, qsizetype start, qsizetype maxCharacters) {
    if (text.size() - start <= maxCharacters)
        return false;
    qsizetype end = start + maxCharacters;
    if (text.at(end - 1).isHighSurrogate())
        --end;
    text.truncate(end);
    return true;
}

const std::array<quint8, 256>& sortRanks(BookEncoding text) {
    static const std::array<quint8, 256> identity = [] {
        std::array<quint8, 256> ranks{};
        std::iota(ranks.begin(), ranks.end(), 0);
        return ranks;
    }();
    return text == BookEncoding::Utf8 ? identity : windows1252().rank;
}

int compareStoredLines(QByteArrayView a, QByteArrayView b, BookEncoding text) {
    const qsizetype common = std::min(a.size(), b.size());
    if (text == BookEncoding::Utf8) {
        // UTF-8 orders its bytes as the code points they encode.
        const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), static_cast<std::size_t>(common));
        if (order != 0)
            return order < 0 ? -1 : 1;
    } else {
        const auto& units = windows1252().units;
        const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
        const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
        for (qsizetype i = 0; i < common; ++i) {
            if (pa[i] == pb[i])
                continue;
            const char16_t ua = units[pa[i]];
            const char16_t ub = units[pb[i]];
            if (ua != ub)
                return ua < ub ? -1 : 1;
        }
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

StoreStatus checkStorable(const Record& record, const QString& filePath, BookEncoding text) {
    if (text == BookEncoding::Windows1252 && !record.extras.isEmpty())
        return storeError(StoreError::Kind::NotStorable,
                          QCoreApplication::translate(
                              "Store", "The record holds a one-time code, notes, a further web location, an own field "
                                       "or a tag, which only a book protected by a master password keeps, and "
                                       "cannot be stored in \"%1\".")
                              .arg(filePath));
    for (int k = 0; k < FIELDS_PER_RECORD; ++k) {
        const QString& field = record[k];
        if (field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n')))
            return storeError(StoreError::Kind::NotStorable,
                              QCoreApplication::translate(
                                  "Store", "The field \"%1\" holds a line break, which cannot be stored in \"%2\".")
                                  .arg(fieldLabel(k), filePath));
        if (text == BookEncoding::Utf8) {
            // UTF-8 holds every character; only half of a surrogate pair is no character at all.
            if (!QStringView(field).isValidUtf16())
                return storeError(StoreError::Kind::NotStorable,
                                  QCoreApplication::translate(
                                      "Store", "The field \"%1\" holds half of a character, which cannot be stored "
                                               "in \"%2\".")
                                      .arg(fieldLabel(k), filePath));
            continue;
        }
        // A zero byte makes a file a protected book (isProtectedBook): a plain book written with one would not be
        // read again as the plain book it is.
        if (field.contains(QChar(u'\0')))
            return storeError(StoreError::Kind::NotStorable,
                              QCoreApplication::translate(
                                  "Store", "The field \"%1\" holds a zero character, which cannot be stored in "
                                           "\"%2\".")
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
                              QCoreApplication::translate(
                                  "Store", "The field \"%1\" holds a character that cannot be stored in \"%2\".")
                                  .arg(fieldLabel(k), filePath));
    }
    return {};
}

QByteArray encodeRecord(const Record& record, BookEncoding text) {
    QByteArray bytes;
    appendEncodedRecord(record, text, bytes);
    return bytes;
}

void appendEncodedRecord(const Record& record, BookEncoding text, QByteArray& out) {
    // Straight into out, with the room set aside first: no copy of the text is left behind in memory that is
    // given back unwiped.
    qsizetype most = out.size() + (text == BookEncoding::Utf8 ? identityLineRoom(record) : 0);
    for (const QString& field : record.fields)
        most += 3 * field.size() + 3;
    if (out.capacity() < most)
        out.reserve(most);
    for (const QString& field : record.fields) {
        out += FIELD_MARKER;
        QStringEncoder encoder =
            text == BookEncoding::Utf8 ? QStringEncoder(QStringConverter::Utf8) : QStringEncoder(kCharset);
        const qsizetype start = out.size();
        out.resize(start + 3 * field.size());
        const char* end = encoder.appendToBuffer(out.data() + start, field);
        out.resize(end - out.constData());
        out += "\r\n";
    }
    // A protected book's records carry their identity and extras.
    if (text == BookEncoding::Utf8)
        appendIdentityLine(record, out);
}

Record decodeRecord(QByteArrayView lines, BookEncoding text, bool withIdentity, bool* wellFormed) {
    Record record = decodeFields(lines, text);
    const bool ok = !withIdentity || readIdentityLine(storedLine(lines, FIELDS_PER_RECORD), record);
    if (wellFormed)
        *wellFormed = ok;
    return record;
}

Record decodeFields(QByteArrayView lines, BookEncoding text, int count) {
    Record record;
    int k = 0;
    forEachStoredLine(lines, [&](QByteArrayView line) {
        if (k < count && k < FIELDS_PER_RECORD)
            record[k] = decodeField(line, text);
        ++k;
    });
    return record;
}

StoreError charsetMissing(const QString& filePath) {
    return storeError(
        StoreError::Kind::IoFailure,
        QCoreApplication::translate("Store", "The character set of \"%1\" (Windows-1252) is not available.")
            .arg(filePath));
}
