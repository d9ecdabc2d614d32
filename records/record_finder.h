#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

struct RecordListFill;

// What the numbered list shows for a find text: the records whose website, web location or user name holds the
// text, ignoring case, or one of their extras does (the notes, a further web location, an own field's name or a shown
// one's value, a tag: RecordListFill), each on its own line with its own number. The password, the answers, a hidden
// own field's value and the one-time code are never searched.
class RecordFinder {
public:
    RecordFinder() = default;
    // Takes the lines of a filled list, with the header text (header, empty line) that comes before the records.
    RecordFinder(const RecordListFill& fill, QString header);
    // The lines and their lowercase copies are wiped where this holds their only copy.
    ~RecordFinder();
    RecordFinder(const RecordFinder&) = default;
    RecordFinder& operator=(const RecordFinder&) = default;
    RecordFinder(RecordFinder&&) = default;
    RecordFinder& operator=(RecordFinder&&);

    struct Found {
        QString text;       // the list's text: the header, then the matching lines in book order
        int matches = 0;    // how many records it lists
        int onlyRecord = 0; // the record's number when exactly one matches, else 0
    };
    // An empty find text gives back the whole list unchanged.
    Found find(const QString& findText) const;

private:
    QString m_header;
    QString m_lines; // the whole list, header included, as filled
    std::vector<qsizetype> m_lineStarts;
    QByteArray m_keys;
    std::vector<qsizetype> m_keyEnds;
};
