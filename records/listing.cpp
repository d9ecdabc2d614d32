#include "records/listing.h"

#include "platform/line_printer.h"

namespace {

constexpr int kTextPosition = 10;
constexpr int kItemPosition = 60;

QString pageNumber(int page) {
    // A number prints with a blank where a minus sign would stand.
    return QLatin1Char(' ') + QString::number(page);
}

} // namespace

QString listingDate(const QDate& date) {
    return date.toString(QStringLiteral("MM-dd-yyyy"));
}

void ListingHeader(LinePrinter& printer, const QString& heading, const QString& date, int page) {
    const QString dateLabel =
        page == 1 ? QStringLiteral("            Date:  ") : QStringLiteral("             Date:  ");
    printer.endLine();
    printer.printLine(kTextPosition,
                      {heading, dateLabel, date, QStringLiteral("               Page "), pageNumber(page)});
    printer.endLine();
}

void RecordBlock(LinePrinter& printer, const Record& r) {
    using F = RecordField;
    printer.printLine(kTextPosition, {QStringLiteral("Website                     :  "), r[F::Website]});
    printer.printLine(kTextPosition, {QStringLiteral("Web Location (URL)  :  "), r[F::WebLocation]});
    printer.printLine(kTextPosition, {QStringLiteral("User Name                 :  "), r[F::UserName]});
    printer.printLine(kTextPosition, {QStringLiteral("Password                   :  "), r[F::Password]});
    printer.printLine(kItemPosition, {QStringLiteral("Item 1  "), r[F::Item1]});
    printer.printLine(kTextPosition, {QStringLiteral("Security Ques. 1  "), r[F::SecurityQuestion1],
                                      QStringLiteral("    Ans.1  "), r[F::Answer1]});
    printer.printLine(kTextPosition, {QStringLiteral("Security Ques. 2  "), r[F::SecurityQuestion2],
                                      QStringLiteral("    Ans.2  "), r[F::Answer2]});
    printer.printLine(kTextPosition, {QStringLiteral("Security Ques. 3  "), r[F::SecurityQuestion3],
                                      QStringLiteral("    Ans.3  "), r[F::Answer3]});
    printer.endLine();
    printer.printLine(kTextPosition, {QString(64, QLatin1Char('-'))});
}

bool printListing(LinePrinter& printer, const QString& heading, const QString& date, const QList<Record>& records) {
    int page = 1;
    ListingHeader(printer, heading, date, page);
    int onPage = 0;
    for (const Record& record : records) {
        if (onPage == RECORDS_PER_PAGE) {
            if (!printer.newPage())
                return false;
            ++page;
            onPage = 0;
            ListingHeader(printer, heading, date, page);
        }
        RecordBlock(printer, record);
        ++onPage;
    }
    return true;
}
