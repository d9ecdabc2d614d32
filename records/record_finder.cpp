#include "records/record_finder.h"

#include "records/record_list_fill.h"
#include "store/protected_book.h"

#include <QByteArrayView>

#include <algorithm>
#include <utility>

RecordFinder::RecordFinder(const RecordListFill& fill, QString header)
    : m_header(std::move(header))
    , m_lines(fill.lines)
    , m_lineStarts(fill.lineStarts)
    , m_keys(fill.findKeys)
    , m_keyEnds(fill.keyEnds) {}

RecordFinder::~RecordFinder() {
    wipeText(m_lines);
    if (m_keys.isDetached() && !m_keys.isEmpty())
        wipeBytes(m_keys.data(), m_keys.size());
}

// The former lines go to the other finder, whose end wipes them.
RecordFinder& RecordFinder::operator=(RecordFinder&& other) {
    std::swap(m_header, other.m_header);
    std::swap(m_lines, other.m_lines);
    std::swap(m_lineStarts, other.m_lineStarts);
    std::swap(m_keys, other.m_keys);
    std::swap(m_keyEnds, other.m_keyEnds);
    return *this;
}

RecordFinder::Found RecordFinder::find(const QString& findText) const {
    const int records = static_cast<int>(m_keyEnds.size());
    if (findText.isEmpty())
        return {m_lines, records, records == 1 ? 1 : 0};

    Found found;
    found.text = m_header;
    const QByteArray needle = findText.toLower().toUtf8();
    // The keys hold no LF inside a field; a text holding one matches nothing.
    if (needle.contains('\n'))
        return found;
    // One search through all the keys; a hit moves on to the next record's keys.
    std::vector<std::size_t> hits;
    qsizetype from = 0;
    qsizetype size = m_header.size();
    for (;;) {
        const qsizetype at = QByteArrayView(m_keys).indexOf(needle, from);
        if (at < 0)
            break;
        const auto record =
            static_cast<std::size_t>(std::upper_bound(m_keyEnds.begin(), m_keyEnds.end(), at) - m_keyEnds.begin());
        hits.push_back(record);
        size += m_lineStarts[record + 1] - m_lineStarts[record];
        from = m_keyEnds[record];
    }
    found.matches = static_cast<int>(hits.size());
    const int last = hits.empty() ? 0 : static_cast<int>(hits.back()) + 1;
    if (found.matches == records) {
        found.text = m_lines; // every record: the whole list, shared rather than built again
    } else {
        found.text.reserve(size);
        for (const std::size_t record : hits)
            found.text +=
                QStringView(m_lines).sliced(m_lineStarts[record], m_lineStarts[record + 1] - m_lineStarts[record]);
    }
    found.onlyRecord = found.matches == 1 ? last : 0;
    return found;
}
