#include "records/record_list_fill.h"

#include "store/protected_book.h"
#include "store/record_file.h"
#include "store/text_codec.h"

#include <QStringEncoder>

#include <algorithm>
#include <utility>

namespace {
// The line of record number, with its name appended by appendName(text).
template <typename AppendName> void appendListLine(QString& text, int number, AppendName appendName) {
    // Kept on purpose: a blank before the number and seven after it (docs/kept-behaviour.md).
    text += QLatin1Char(' ');
    text += QString::number(number);
    text += QLatin1StringView("       ");
    appendName(text);
    text += QLatin1StringView("\r\n");
}

// Appends the text to the keys in lower case, UTF-8, and an LF after it, as the finder lowers a find text
// (QString::toLower, then UTF-8). ASCII, most of any text here, is lowered on the way; from the first character
// beyond it the rest goes through the toolkit's lower case in scratch (a character's lower case does not depend on
// its neighbours), kept from one key to the next.
void appendFindKey(QByteArray& keys, QStringView text, QString& scratch) {
    const qsizetype start = keys.size();
    keys.resize(start + text.size() + 1);
    char* out = keys.data() + start;
    qsizetype ascii = 0;
    for (; ascii < text.size(); ++ascii) {
        const char16_t c = text[ascii].unicode();
        if (c >= 0x80)
            break;
        out[ascii] = static_cast<char>(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
    qsizetype size = ascii;
    if (ascii < text.size()) {
        scratch.resize(0);
        scratch.append(text.sliced(ascii));
        scratch = std::move(scratch).toLower(); // in place: scratch holds its only copy
        keys.resize(start + ascii + scratch.size() * 3 + 1);
        out = keys.data() + start;
        QStringEncoder toUtf8(QStringEncoder::Utf8);
        size = toUtf8.appendToBuffer(out + ascii, scratch) - out;
    }
    out[size] = '\n';
    keys.truncate(start + size + 1);
}

// The extras decoded for the keys hold the one-time code and the hidden values too.
void wipeExtras(RecordExtras& extras) {
    wipeText(extras.oneTimeCode);
    wipeText(extras.notes);
    for (QString& location : extras.webLocations)
        wipeText(location);
    for (OwnField& own : extras.ownFields) {
        wipeText(own.name);
        wipeText(own.value);
    }
    for (QString& tag : extras.tags)
        wipeText(tag);
}
} // namespace

QString recordListLine(int number, const QString& website) {
    QString line;
    appendListLine(line, number, [&](QString& text) {
        const qsizetype start = text.size();
        text += QStringView(website).first(std::min(website.size(), LISTED_CHARACTERS + 1));
        if (cutAfter(text, start, LISTED_CHARACTERS))
            text += LISTED_CUT_MARK;
    });
    return line;
}

void addListedRecord(RecordListFill& fill, int number, const RecordLines& stored, const RecordExtras& extras) {
    fill.lineStarts.push_back(fill.lines.size());
    QString& field = fill.field;
    for (RecordField k : {RecordField::Website, RecordField::WebLocation, RecordField::UserName}) {
        field.resize(0);
        stored.appendField(static_cast<int>(k), field, LISTED_CHARACTERS);
        appendFindKey(fill.findKeys, field, fill.scratch);
    }
    if (!extras.notes.isEmpty())
        appendFindKey(fill.findKeys, extras.notes, fill.scratch);
    for (const QString& location : extras.webLocations)
        appendFindKey(fill.findKeys, location, fill.scratch);
    for (const OwnField& own : extras.ownFields) {
        appendFindKey(fill.findKeys, own.name, fill.scratch);
        if (!own.hidden)
            appendFindKey(fill.findKeys, own.value, fill.scratch);
    }
    for (const QString& tag : extras.tags)
        appendFindKey(fill.findKeys, tag, fill.scratch);
    fill.keyEnds.push_back(fill.findKeys.size());
    // The name is decoded straight onto the end of the list's text.
    appendListLine(fill.lines, number, [&](QString& line) {
        if (stored.appendField(static_cast<int>(RecordField::Website), line, LISTED_CHARACTERS))
            line += LISTED_CUT_MARK;
    });
    fill.count = number;
}

RecordListFill listRecords(const RecordFile& file, QString text) {
    RecordListFill fill;
    fill.lines = std::move(text);
    fill.status = file.readRecords(
        [&](int number, const RecordLines& stored) {
            RecordExtras extras = stored.extras();
            addListedRecord(fill, number, stored, extras);
            wipeExtras(extras);
        },
        bytesHolding(LISTED_CHARACTERS));
    wipeText(fill.field);
    wipeText(fill.scratch);
    fill.lineStarts.push_back(fill.lines.size());
    const StoreError& error = fill.status.error();
    fill.opened = fill.status.ok() || fill.count > 0 ||
                  (error.kind != StoreError::Kind::MissingFile && error.kind != StoreError::Kind::IoFailure);
    return fill;
}
