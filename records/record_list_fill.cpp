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

// Turns the text to lower case where it stands (it holds its only copy) and appends it to the keys, UTF-8, with an
// LF after it.
void appendLowered(QByteArray& keys, QString& text) {
    text = std::move(text).toLower();
    const qsizetype start = keys.size();
    keys.resize(start + text.size() * 3 + 1);
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    char* end = toUtf8.appendToBuffer(keys.data() + start, text);
    *end++ = '\n';
    keys.truncate(end - keys.constData());
}

// The same for a text held elsewhere, copied into scratch first.
void appendFindKey(QByteArray& keys, QString& scratch, QStringView text) {
    scratch.resize(0);
    scratch.append(text);
    appendLowered(keys, scratch);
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
    QString& field = fill.scratch;
    for (RecordField k : {RecordField::Website, RecordField::WebLocation, RecordField::UserName}) {
        field.resize(0);
        stored.appendField(static_cast<int>(k), field, LISTED_CHARACTERS);
        appendLowered(fill.findKeys, field);
    }
    if (!extras.notes.isEmpty())
        appendFindKey(fill.findKeys, field, extras.notes);
    for (const QString& location : extras.webLocations)
        appendFindKey(fill.findKeys, field, location);
    for (const OwnField& own : extras.ownFields) {
        appendFindKey(fill.findKeys, field, own.name);
        if (!own.hidden)
            appendFindKey(fill.findKeys, field, own.value);
    }
    for (const QString& tag : extras.tags)
        appendFindKey(fill.findKeys, field, tag);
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
        [&](int number, const RecordLines& stored) { addListedRecord(fill, number, stored, RecordExtras()); },
        bytesHolding(LISTED_CHARACTERS));
    wipeText(fill.scratch);
    fill.lineStarts.push_back(fill.lines.size());
    const StoreError& error = fill.status.error();
    fill.opened = fill.status.ok() || fill.count > 0 ||
                  (error.kind != StoreError::Kind::MissingFile && error.kind != StoreError::Kind::IoFailure);
    return fill;
}
