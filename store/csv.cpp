#include "store/csv.h"

#include <QCoreApplication>

#include "store/file_reader.h"
#include "store/text_codec.h"

namespace {

CsvTable failed(CsvError::Kind kind, qint64 line, QString message) {
    CsvTable table;
    table.error = CsvError{kind, line, std::move(message)};
    return table;
}

// The line, from 1, that the byte at offset is on; a line ends at CR LF, LF or a lone CR.
qint64 lineAt(QByteArrayView bytes, qsizetype offset) {
    qint64 line = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}

// A fault at the byte at offset: text names the line (%1) and the byte in hexadecimal (%2).
CsvTable byteFault(CsvError::Kind kind, QByteArrayView bytes, qsizetype at, const QString& text) {
    const qint64 line = lineAt(bytes, at);
    return failed(kind, line, text.arg(line).arg(static_cast<unsigned char>(bytes[at]), 2, 16, QLatin1Char('0')));
}

// Where the first byte sequence UTF-8 does not have begins (overlong forms, surrogates and values past U+10FFFF
// included), or -1.
qsizetype firstInvalidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;  // no overlong form
            high = c == 0xED ? 0x9F : 0xBF; // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            low = c == 0xF0 ? 0x90 : 0x80;  // no overlong form
            high = c == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
        } else {
            return i;
        }
        if (i + more >= n) // cut short by the end of the file
            return i;
        for (int k = 1; k <= more; ++k) {
            const unsigned char next = p[i + k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return i;
        }
        i += more + 1;
    }
    return -1;
}

// A byte no text holds: control characters other than tab, line feed and carriage return.
qsizetype firstBinaryByte(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return i;
    }
    return -1;
}

QString shownCharacter(QChar c) {
    return c.isPrint() ? QString(c) : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// Reads rows from decoded text, keeping count of the lines.
class CsvParser {
public:
    CsvParser(QStringView text, QChar separator)
        : m_text(text)
        , m_separator(separator) {}

    CsvTable parse() {
        CsvTable table;
        while (m_pos < m_text.size()) {
            CsvRow row;
            row.line = m_line;
            for (;;) {
                QString field;
                // After a comma at the very end of the text comes one more field, an empty one.
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"')) {
                    if (!quotedField(field, table.error)) {
                        table.rows.clear();
                        return table;
                    }
                } else {
                    plainField(field);
                }
                row.fields.append(std::move(field));
                if (row.fields.size() > CSV_FIELDS_PER_ROW_MAX) {
                    table.rows.clear();
                    table.error = CsvError{
                        CsvError::Kind::TooManyFields, row.line,
                        QCoreApplication::translate("Store", "Line %1 has more than %2 fields: expected the rows of an "
                                                             "export, which have a few dozen fields at most.")
                            .arg(row.line)
                            .arg(CSV_FIELDS_PER_ROW_MAX)};
                    return table;
                }
                if (m_pos < m_text.size() && m_text[m_pos] == m_separator) {
                    ++m_pos;
                    continue;
                }
                skipLineEnd();
                break;
            }
            table.rows.append(std::move(row));
        }
        return table;
    }

private:
    bool atLineEnd() const {
        return m_pos >= m_text.size() || m_text[m_pos] == QLatin1Char('\n') || m_text[m_pos] == QLatin1Char('\r');
    }

    // Steps over one line end at m_pos, if there is one.
    void skipLineEnd() {
        if (m_pos >= m_text.size())
            return;
        if (m_text[m_pos] == QLatin1Char('\r') && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\n'))
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    // Up to the next comma or line end; a double quote inside is kept as it stands.
    void plainField(QString& field) {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != m_separator && !atLineEnd())
            ++m_pos;
        field = m_text.sliced(start, m_pos - start).toString();
    }

    bool quotedField(QString& field, CsvError& error) {
        const qint64 startLine = m_line;
        ++m_pos;
        for (;;) {
            const qsizetype quote = m_text.indexOf(QLatin1Char('"'), m_pos);
            if (quote < 0) {
                error = CsvError{CsvError::Kind::BadQuote, startLine,
                                 QCoreApplication::translate(
                                     "Store", "Line %1: a field opened by a double quote (\") is never closed: "
                                              "expected a closing double quote before the end of the file.")
                                     .arg(startLine)};
                return false;
            }
            const QStringView piece = m_text.sliced(m_pos, quote - m_pos);
            field += piece;
            countLines(piece);
            m_pos = quote + 1;
            if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"')) {
                field += QLatin1Char('"');
                ++m_pos;
                continue;
            }
            break;
        }
        if (m_pos < m_text.size() && m_text[m_pos] != m_separator && !atLineEnd()) {
            error = CsvError{CsvError::Kind::BadQuote, m_line,
                             QCoreApplication::translate(
                                 "Store", "Line %1: a field in double quotes is followed by \"%2\": expected a "
                                          "comma or the end of the line after its closing double quote.")
                                 .arg(m_line)
                                 .arg(shownCharacter(m_text[m_pos]))};
            return false;
        }
        return true;
    }

    void countLines(QStringView piece) {
        for (qsizetype i = 0; i < piece.size(); ++i) {
            if (piece[i] == QLatin1Char('\n') ||
                (piece[i] == QLatin1Char('\r') && (i + 1 >= piece.size() || piece[i + 1] != QLatin1Char('\n'))))
                ++m_line;
        }
    }

    QStringView m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    qint64 m_line = 1;
};

// The separator of the header line: of comma, semicolon and tab, the one it holds most often outside double quotes
// (a comma when it holds none of them). Only the first line is looked at: a field further down may hold any of them.
QChar headerSeparator(QStringView text) {
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    qsizetype tabs = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        else if (c == QLatin1Char(','))
            ++commas;
        else if (c == QLatin1Char(';'))
            ++semicolons;
        else if (c == QLatin1Char('\t'))
            ++tabs;
    }
    if (tabs > commas && tabs >= semicolons)
        return QLatin1Char('\t');
    if (semicolons > commas)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

} // namespace

CsvTable parseCsv(QByteArrayView bytes, CsvEncoding encoding) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return failed(CsvError::Kind::Binary, 1,
                      QCoreApplication::translate(
                          "Store", "Line 1: the file is in UTF-16; expected UTF-8 or Windows-1252 text. Save it "
                                   "as UTF-8 and import it again."));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (const qsizetype at = firstBinaryByte(bytes); at >= 0)
        return byteFault(CsvError::Kind::Binary, bytes, at,
                         QCoreApplication::translate("Store",
                                                     "Line %1 holds the byte 0x%2, which no text file holds: expected "
                                                     "comma-separated text, not binary data."));
    QString text;
    if (encoding == CsvEncoding::Utf8) {
        if (const qsizetype at = firstInvalidUtf8(bytes); at >= 0)
            return byteFault(CsvError::Kind::NotUtf8, bytes, at,
                             QCoreApplication::translate(
                                 "Store", "Line %1 is not valid UTF-8 (byte 0x%2): expected UTF-8 text. The file "
                                          "may be in Windows-1252."));
        text = QString::fromUtf8(bytes);
    } else {
        if (!windows1252().valid)
            return failed(CsvError::Kind::Unreadable, 0,
                          QCoreApplication::translate("Store", "The character set Windows-1252 is not available."));
        text = decodeWindows1252(bytes);
    }
    const QChar separator = headerSeparator(text);
    CsvTable table = CsvParser(text, separator).parse();
    table.separator = separator;
    return table;
}

CsvTable readCsvFile(const QString& path, CsvEncoding encoding) {
    QByteArray buffer;
    FileReader reader(buffer, CSV_FILE_MAX_BYTES);
    if (StoreStatus opened = reader.open(path); !opened.ok())
        return failed(CsvError::Kind::Unreadable, 0, opened.error().message);
    const StoreResult<QByteArrayView> read = reader.readAll();
    if (!read.ok())
        return failed(CsvError::Kind::Unreadable, 0, read.error().message);
    return parseCsv(read.value(), encoding);
}

void appendCsvRow(QByteArray& out, const QStringList& fields) {
    for (qsizetype k = 0; k < fields.size(); ++k) {
        if (k > 0)
            out += ',';
        const QString& field = fields.at(k);
        const bool quoted = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                            field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')) ||
                            (!field.isEmpty() && (field.front().isSpace() || field.back().isSpace()));
        if (!quoted) {
            out += field.toUtf8();
            continue;
        }
        out += '"';
        out += QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8();
        out += '"';
    }
    out += "\r\n";
}
