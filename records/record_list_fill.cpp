#include "records/record_list_fill.h"

#include "store/record_file.h"
#include "store/text_codec.h"

#include <algorithm>
#include <utility>

namespace {
// The line of record number, with its name appended by appendName(text).
template <typename AppendName> void appendListLine(QString& text, int number, AppendName appendName) {
    text += QLatin1Char(' ');
    text += QString::number(number);
    text += QLatin1StringView("       ");
    appendName(text);
    text += QLatin1StringView("\r\n");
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

RecordListFill listRecords(const RecordFile& file, QString text) {
    RecordListFill fill;
    fill.lines = std::move(text);
    // Every name is decoded straight onto the end of the list's text.
    QString field;
    fill.status = file.readRecords(
        [&](int number, const RecordLines& stored) {
            fill.lineStarts.push_back(fill.lines.size());
            for (RecordField k : {RecordField::Website, RecordField::WebLocation, RecordField::UserName}) {
                field.clear();
                stored.appendField(static_cast<int>(k), field, LISTED_CHARACTERS);
                fill.findKeys += field.toLower().toUtf8();
                fill.findKeys += '\n';
            }
            fill.keyEnds.push_back(fill.findKeys.size());
            appendListLine(fill.lines, number, [&](QString& line) {
                if (stored.appendField(static_cast<int>(RecordField::Website), line, LISTED_CHARACTERS))
                    line += LISTED_CUT_MARK;
            });
            fill.count = number;
        },
        bytesHolding(LISTED_CHARACTERS));
    fill.lineStarts.push_back(fill.lines.size());
    const StoreError& error = fill.status.error();
    fill.opened = fill.status.ok() || fill.count > 0 ||
                  (error.kind != StoreError::Kind::MissingFile && error.kind != StoreError::Kind::IoFailure);
    return fill;
}
