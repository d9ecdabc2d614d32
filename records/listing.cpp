#include "records/listing.h"

#include <QCoreApplication>

#include "platform/line_printer.h"

#include <algorithm>

namespace {

constexpr int kTextPosition = 10;
constexpr int kItemPosition = 60;
constexpr int kLeastBlanks = 2; // what a shortened run of blanks in the header keeps

QString pageNumber(int page) {
    // A number prints with a blank where a minus sign would stand.
    return QLatin1Char(' ') + QString::number(page);
}

// A piece of a printed line: a label, kept whole on one line where it can be, or a field's text, printed
// character by character across as many lines as it needs.
struct Piece {
    QString text;
    bool field = false;
};

// A column from which text can be printed on a page `columns` wide: the one asked for, or the left edge when it
// lies past the right one.
int usableColumn(int column, int columns) {
    return column <= columns ? column : 1;
}

// The pieces laid out from `position`, in lines no wider than `columns`; continuation lines start at
// `continuation`.
QList<ListingLine> wrap(int position, const QList<Piece>& pieces, int continuation, int columns) {
    columns = std::max(columns, 1);
    QList<ListingLine> lines;
    int start = usableColumn(position, columns);
    const int next = continuation <= columns ? continuation : start;
    QString text;
    const auto room = [&] { return columns - start + 1 - int(text.size()); };
    const auto breakLine = [&] {
        lines.append({start, text});
        text.clear();
        start = next;
    };
    for (const Piece& piece : pieces) {
        if (!piece.field && piece.text.size() > room() && !text.isEmpty())
            breakLine();
        for (const QChar c : piece.text) {
            if (room() <= 0)
                breakLine();
            text += c;
        }
    }
    lines.append({start, text});
    return lines;
}

// A line of one label and one field.
QList<ListingLine> fieldLine(int position, const QString& label, const QString& field, int columns) {
    return wrap(position, {{label, false}, {field, true}}, position + int(label.size()), columns);
}

// A security-question line: the question's label and text, the answer's label and text.
QList<ListingLine> questionLine(int n, const QString& question, const QString& answer, int columns) {
    const QString label = QCoreApplication::translate("Listing", "Security Ques. %1  ").arg(n);
    return wrap(kTextPosition,
                {{label, false},
                 {question, true},
                 {QCoreApplication::translate("Listing", "    Ans.%1  ").arg(n), false},
                 {answer, true}},
                kTextPosition + int(label.size()), columns);
}

// Where the lines of a listing go, page after page: to the printer, or only counted.
class PageSink {
public:
    virtual ~PageSink() = default;
    // The page under way is complete and page `page` begins; false stops the listing.
    virtual bool nextPage(int page) = 0;
    virtual void line(const ListingLine& line) = 0;
};

// How a layout ended.
enum class LayoutEnd { Done, Stopped, Unreadable };

// Lays a listing out on pages (see listingPageCount) and hands its lines to the sink. `pages` is the number of
// pages begun.
LayoutEnd layOut(const PageRoom& room, const QString& heading, const QString& date, const RecordSource& records,
                 PageSink& sink, int& pages) {
    pages = 1;
    int used = 0;     // lines on the page under way
    int bodyUsed = 0; // of them, lines below the header
    const auto header = [&] {
        for (const ListingLine& line : ListingHeader(heading, date, pages, room.columns)) {
            sink.line(line);
            ++used;
        }
    };
    const auto newPage = [&] {
        if (!sink.nextPage(pages + 1))
            return false;
        ++pages;
        used = 0;
        bodyUsed = 0;
        header();
        return true;
    };

    header();
    int onPage = 0; // blocks begun or ended on the page under way
    bool stopped = false;
    const auto stop = [&] {
        stopped = true;
        return false;
    };
    const bool read = records([&](const Record& record) {
        const QList<ListingLine> block = RecordBlock(record, room.columns);
        if (onPage == RECORDS_PER_PAGE || (onPage > 0 && used + block.size() > room.lines)) {
            if (!newPage())
                return stop();
            onPage = 0;
        }
        for (const ListingLine& line : block) {
            // A page always takes one line below its header, however short the page.
            if (used >= room.lines && bodyUsed > 0) {
                if (!newPage())
                    return stop();
                onPage = 0;
            }
            sink.line(line);
            ++used;
            ++bodyUsed;
        }
        ++onPage;
        return true;
    });
    if (stopped)
        return LayoutEnd::Stopped;
    return read ? LayoutEnd::Done : LayoutEnd::Unreadable;
}

class PageCounter : public PageSink {
public:
    bool nextPage(int) override { return true; }
    void line(const ListingLine&) override {}
};

class PrinterSink : public PageSink {
public:
    PrinterSink(LinePrinter& printer, const std::function<bool(int)>& pagePrinted)
        : m_printer(printer)
        , m_pagePrinted(pagePrinted) {}

    bool nextPage(int page) override {
        if (!m_pagePrinted(page - 1)) {
            m_result = ListingResult::Cancelled;
            m_printer.abortJob();
            return false;
        }
        if (!m_printer.newPage()) {
            m_result = ListingResult::PrinterFailed;
            return false;
        }
        return true;
    }
    void line(const ListingLine& line) override {
        if (line.position == 0)
            m_printer.endLine();
        else
            m_printer.printLine(line.position, {line.text});
    }
    ListingResult result() const { return m_result; }

private:
    LinePrinter& m_printer;
    const std::function<bool(int)>& m_pagePrinted;
    ListingResult m_result = ListingResult::Printed;
};

} // namespace

QString listingDate(const QDate& date) {
    return date.toString(QStringLiteral("MM-dd-yyyy"));
}

QList<ListingLine> ListingHeader(const QString& heading, const QString& date, int page, int columns) {
    // The two runs of blanks that may be shortened, and the fixed text around them.
    // Kept on purpose: page 1 has one blank fewer before "Date:" (docs/kept-behaviour.md).
    int dateBlanks = page == 1 ? 12 : 13;
    int pageBlanks = 15;
    const QString number = pageNumber(page);
    const int fixedWidth = kTextPosition - 1 + int(heading.size()) +
                           int(QCoreApplication::translate("Listing", "Date:  ").size()) + int(date.size()) +
                           int(QCoreApplication::translate("Listing", "Page ").size()) + int(number.size());
    int over = fixedWidth + dateBlanks + pageBlanks - columns;
    for (int* blanks : {&pageBlanks, &dateBlanks}) {
        const int cut = std::clamp(over, 0, *blanks - kLeastBlanks);
        *blanks -= cut;
        over -= cut;
    }
    const QList<Piece> pieces{
        {heading, false},
        {QString(dateBlanks, QLatin1Char(' ')) + QCoreApplication::translate("Listing", "Date:  "), false},
        {date, false},
        {QString(pageBlanks, QLatin1Char(' ')) + QCoreApplication::translate("Listing", "Page "), false},
        {number, false},
    };
    QList<ListingLine> lines{ListingLine{}};
    lines += wrap(kTextPosition, pieces, kTextPosition, columns);
    lines.append(ListingLine{});
    return lines;
}

QList<ListingLine> RecordBlock(const Record& r, int columns) {
    using F = RecordField;
    QList<ListingLine> lines;
    // Kept on purpose: the labels' uneven blanks, and Item 1 at position 60 (docs/kept-behaviour.md).
    lines += fieldLine(kTextPosition, QCoreApplication::translate("Listing", "Website                     :  "),
                       r[F::Website], columns);
    lines += fieldLine(kTextPosition, QCoreApplication::translate("Listing", "Web Location (URL)  :  "),
                       r[F::WebLocation], columns);
    lines += fieldLine(kTextPosition, QCoreApplication::translate("Listing", "User Name                 :  "),
                       r[F::UserName], columns);
    lines += fieldLine(kTextPosition, QCoreApplication::translate("Listing", "Password                   :  "),
                       r[F::Password], columns);
    lines += fieldLine(kItemPosition, QCoreApplication::translate("Listing", "Item 1  "), r[F::Item1], columns);
    lines += questionLine(1, r[F::SecurityQuestion1], r[F::Answer1], columns);
    lines += questionLine(2, r[F::SecurityQuestion2], r[F::Answer2], columns);
    lines += questionLine(3, r[F::SecurityQuestion3], r[F::Answer3], columns);
    lines.append(ListingLine{});
    lines += wrap(kTextPosition, {{QString(64, QLatin1Char('-')), false}}, kTextPosition, columns);
    return lines;
}

RecordSource recordsOf(const QList<Record>& records) {
    return [&records](const std::function<bool(const Record&)>& take) {
        for (const Record& record : records)
            if (!take(record))
                break;
        return true;
    };
}

std::optional<int> listingPageCount(const PageRoom& room, const QString& heading, const QString& date,
                                    const RecordSource& records) {
    PageCounter counter;
    int pages = 0;
    if (layOut(room, heading, date, records, counter, pages) != LayoutEnd::Done)
        return std::nullopt;
    return pages;
}

ListingResult printListing(LinePrinter& printer, const QString& heading, const QString& date,
                           const RecordSource& records, const std::function<bool(int)>& pagePrinted) {
    PrinterSink sink(printer, pagePrinted);
    int pages = 0;
    switch (layOut({printer.columns(), printer.linesPerPage()}, heading, date, records, sink, pages)) {
    case LayoutEnd::Stopped:
        return sink.result();
    case LayoutEnd::Unreadable:
        printer.abortJob();
        return ListingResult::Unreadable;
    case LayoutEnd::Done:
        break;
    }
    if (!pagePrinted(pages)) {
        printer.abortJob();
        return ListingResult::Cancelled;
    }
    return ListingResult::Printed;
}

ListingResult printLines(LinePrinter& printer, const QString& heading, const QString& date,
                         const QList<ListingLine>& lines) {
    const std::function<bool(int)> goOn = [](int) { return true; };
    PrinterSink sink(printer, goOn);
    const int columns = printer.columns();
    int page = 1;
    qsizetype next = 0;
    while (true) {
        const QList<ListingLine> header = ListingHeader(heading, date, page, columns);
        for (const ListingLine& line : header)
            sink.line(line);
        const qsizetype room = std::max<qsizetype>(printer.linesPerPage() - header.size(), 1);
        for (qsizetype i = next; i < std::min(next + room, lines.size()); ++i)
            sink.line(lines.at(i));
        next += room;
        if (next >= lines.size())
            return ListingResult::Printed;
        if (!sink.nextPage(++page))
            return sink.result();
    }
}
