// Times an import of a CSV export: the file read and parsed, the preview's plan made against the book, and every
// row filed in one change. One line per size of the book imported into:
//   import_bench rows=<N> book=<M> plan_ms=<x> file_ms=<y> total_ms=<x+y>
// the median of several runs, each into a fresh copy of the book. The target: 10,000 rows within 1 s.
// Then the refusal of a file whose header is one column of 60 MB, from the file to the text of the message shown,
// and the plan of a file whose one row holds a note of 60 MB, each the median of several runs:
//   import_bench long_header_mb=60 refuse_ms=<x> message_chars=<n>
//   import_bench long_field_mb=60 plan_ms=<x>
// The target: each within 1 s, the message a few hundred characters long.
// Then the plan of the same rows in Bitwarden's layout for a protected book (every column into a field or an extra,
// a one-time code and two web locations in each row), and the re-plan of the mapping preview's whole file as a
// column's choice changes:
//   import_bench rows=<N> layout=bitwarden extras plan_ms=<x>
//   import_bench rows=<N> mapped replan_ms=<x>
// The targets: 10,000 rows within 1 s (100,000 within 5 s), the re-plan of 10,000 rows within 0.2 s.
//
// Usage: import_bench [ROWS]   (default: 10000). Files live under TMPDIR.

#include "bench/record_maker.h"
#include "store/csv.h"
#include "store/login_import.h"
#include "store/record_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void die(const char* what, const QString& detail) {
    std::fprintf(stderr, "import_bench: %s: %s\n", what, qPrintable(detail));
    std::exit(1);
}

double medianOf(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        die("write", path);
}

// An export of rows logins in the layout "name,url,username,password,note"; every tenth note on two lines.
QByteArray exportOf(int rows, RecordMaker& maker) {
    QByteArray csv;
    appendCsvRow(csv, {"name", "url", "username", "password", "note"});
    for (int i = 0; i < rows; ++i) {
        const Record r = maker.next();
        QString note = r[RecordField::Item1];
        if (i % 10 == 0)
            note += QStringLiteral("\nsecond line, \"quoted\"");
        appendCsvRow(csv, {r[RecordField::Website], r[RecordField::WebLocation], r[RecordField::UserName],
                           r[RecordField::Password], note});
    }
    return csv;
}

// The median time of runs calls of f, in milliseconds.
template <typename F> double medianMs(int runs, F f) {
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        f();
        samples.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return medianOf(samples);
}

// One text of the file many megabytes long: an unknown header refused (what the message says is measured too), and
// a note of a row that is added.
void longTexts(QTemporaryDir& dir) {
    constexpr int kMegabytes = 60;
    const QByteArray longText(kMegabytes << 20, 'h');
    const QString headerPath = dir.filePath(QStringLiteral("long-header.csv"));
    writeAll(headerPath, longText + "\r\nA,https://a.example/,ann,pw\r\n");
    const QString bookDir = dir.filePath(QStringLiteral("long-book"));
    if (!QDir().mkdir(bookDir))
        die("mkdir", bookDir);
    const RecordFile book(bookDir, nullptr);
    QString message;
    const double refuseMs = medianMs(3, [&] {
        const ImportPlanResult planned = planImportFile(headerPath, CsvEncoding::Utf8, book, false);
        if (planned.ok())
            die("refusal", QStringLiteral("a header of no known layout was taken"));
        // As the Book menu words it.
        message = QStringLiteral("Nothing was imported. ") + planned.error.message;
    });
    std::printf("import_bench long_header_mb=%d refuse_ms=%.1f message_chars=%lld\n", kMegabytes, refuseMs,
                static_cast<long long>(message.size()));

    const QString fieldPath = dir.filePath(QStringLiteral("long-field.csv"));
    writeAll(fieldPath, "name,url,username,password,note\r\nA,https://a.example/,ann,pw," + longText + "\r\n");
    const double planMs = medianMs(3, [&] {
        const ImportPlanResult planned = planImportFile(fieldPath, CsvEncoding::Utf8, book, false);
        if (!planned.ok() || planned.plan.records.size() != 1)
            die("plan", planned.error.message);
    });
    std::printf("import_bench long_field_mb=%d plan_ms=%.1f\n", kMegabytes, planMs);
}

// The rows as a Bitwarden export: a folder, a custom field, two web locations and a one-time code each.
QByteArray bitwardenOf(int rows, RecordMaker& maker) {
    QByteArray csv;
    appendCsvRow(csv, QString::fromLatin1("folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
                                          "login_password,login_totp")
                          .split(QLatin1Char(',')));
    for (int i = 0; i < rows; ++i) {
        const Record r = maker.next();
        appendCsvRow(csv, {QStringLiteral("Folder %1").arg(i % 20), QString::number(i % 2), QStringLiteral("login"),
                           r[RecordField::Website], r[RecordField::Item1] + QStringLiteral("\nsecond line"),
                           QStringLiteral("PIN: %1").arg(i), QStringLiteral("0"),
                           r[RecordField::WebLocation] + QStringLiteral(",https://m.example.com/%1").arg(i),
                           r[RecordField::UserName], r[RecordField::Password], QStringLiteral("JBSWY3DPEHPK3PXP")});
    }
    return csv;
}

void extrasAndMapping(QTemporaryDir& dir, int rows, RecordMaker& maker) {
    const QString path = dir.filePath(QStringLiteral("bitwarden.csv"));
    writeAll(path, bitwardenOf(rows, maker));
    const QString bookDir = dir.filePath(QStringLiteral("extras-book"));
    if (!QDir().mkdir(bookDir))
        die("mkdir", bookDir);
    const RecordFile book(bookDir, nullptr);
    const double planMs = medianMs(5, [&] {
        const ImportPlanResult planned = planImportFile(path, CsvEncoding::Utf8, book, true);
        if (!planned.ok() || planned.plan.records.size() != rows)
            die("plan", planned.error.message);
    });
    std::printf("import_bench rows=%d layout=bitwarden extras plan_ms=%.1f\n", rows, planMs);

    // The mapping preview: the file read once, planned again for each choice.
    const CsvTable table = readCsvFile(path, CsvEncoding::Utf8);
    std::vector<ColumnMapping> mapping = guessedMapping(table.rows.first().fields);
    int choice = 0;
    const double replanMs = medianMs(5, [&] {
        mapping[5] =
            (++choice % 2) ? ColumnMapping{ColumnChoice::OwnField, -1} : ColumnMapping{ColumnChoice::Notes, -1};
        const ImportPlanResult planned = planMappedImport(table, mapping, {}, true);
        if (!planned.ok() || planned.plan.records.isEmpty())
            die("mapped plan", planned.error.message);
    });
    std::printf("import_bench rows=%d mapped replan_ms=%.1f\n", rows, replanMs);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    if (!dir.isValid())
        die("temporary directory", dir.errorString());
    RecordMaker maker(20261216);
    const QString csvPath = dir.filePath(QStringLiteral("export.csv"));
    writeAll(csvPath, exportOf(rows, maker));

    for (const int bookSize : {0, 10000}) {
        QList<Record> book;
        for (int i = 0; i < bookSize; ++i)
            book.append(maker.next());
        std::vector<double> planMs;
        std::vector<double> fileMs;
        for (int run = 0; run < 5; ++run) {
            const QString bookDir = dir.filePath(QStringLiteral("book%1-%2").arg(bookSize).arg(run));
            if (!QDir().mkdir(bookDir))
                die("mkdir", bookDir);
            RecordFile file(bookDir, nullptr);
            if (!book.isEmpty() && !file.addRecords(book).ok())
                die("book", bookDir);
            QElapsedTimer timer;
            timer.start();
            const ImportPlanResult planned = planImportFile(csvPath, CsvEncoding::Utf8, file, false);
            if (!planned.ok())
                die("plan", planned.error.message);
            planMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            timer.restart();
            const StoreStatus filed = file.addRecords(planned.plan.records);
            if (!filed.ok())
                die("file", filed.error().message);
            fileMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (planned.plan.records.size() + planned.plan.skipped.size() != rows)
                die("plan", QStringLiteral("rows went missing"));
        }
        const double plan = medianOf(planMs);
        const double filed = medianOf(fileMs);
        std::printf("import_bench rows=%d book=%d plan_ms=%.1f file_ms=%.1f total_ms=%.1f\n", rows, bookSize, plan,
                    filed, plan + filed);
    }
    longTexts(dir);
    extrasAndMapping(dir, rows, maker);
    return 0;
}
