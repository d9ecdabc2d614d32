// Times "Check Book..." (store/check/book_check.h) on books of 10,000 and 100,000 records (or the sizes given), made
// as people's books are: most passwords of their own, a twentieth shared among a few records, a third of the
// answers common ones ("Smith", a city, a year), a tenth of the records with a one-time code, and change times
// spread over three years. Each size is checked without a breach list and with one of a million lines (about
// 46 MB, made in a temporary directory under TMPDIR) that holds a tenth of the book's passwords.
// One line per figure:
//   check_bench op=<check|check_breach> records=<N> findings=<F> median_ms=<x> <ok|OVER>
//   check_bench op=breach_reads records=<N> lines=<L> most_reads=<r> mean_reads=<m> <ok|OVER>
// Targets: 10,000 records within 2 s, 100,000 within 20 s, each with or without the list; at most 30 reads of the
// list per password.
//
// Usage: check_bench [RECORDS...]   (default: 10000 100000)

#include "bench/bench_support.h"
#include "bench/record_maker.h"
#include "store/check/book_check.h"
#include "store/check/breach_list.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr qint64 kNow = 1'830'000'000'000;
constexpr qint64 kYear = 365LL * 24 * 3600 * 1000;
constexpr int kListLines = 1'000'000;

QList<Record> makeBook(int count) {
    RecordMaker maker(11);
    std::mt19937 rng(5);
    static const char* const common[] = {"Smith", "London", "Fluffy", "1985", "Rex", "Garcia", "Paris", "blue"};
    QList<Record> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        Record r = maker.next();
        if (i % 20 == 0)
            r[RecordField::Password] = QStringLiteral("shared-%1-Secret!").arg(rng() % (count / 100 + 1));
        for (int a = 0; a < 3; ++a)
            if (rng() % 3 == 0)
                r[int(RecordField::Answer1) + 2 * a] = QString::fromLatin1(common[rng() % 8]);
        if (i % 10 == 0)
            r.extras.oneTimeCode = QStringLiteral("JBSWY3DPEHPK3PXP");
        r.identity.id = QByteArray(RECORD_ID_BYTES, char(i));
        r.identity.created = kNow - 3 * kYear + qint64(rng() % 1000) * kYear / 1000;
        r.identity.changed.fill(r.identity.created);
        r.identity.changed[std::size_t(RecordField::Password)] =
            r.identity.created + qint64(rng() % 1000) * kYear / 500;
        records.append(r);
    }
    return records;
}

QByteArray sha1(const QString& password) {
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
}

// A million lines: a tenth of the book's passwords and random hashes, sorted, CR LF as the downloaded file has.
QString writeList(const QString& dir, const QList<Record>& book) {
    std::vector<QByteArray> hashes;
    hashes.reserve(kListLines);
    for (qsizetype i = 0; i < book.size() && qsizetype(hashes.size()) < kListLines / 2; i += 10)
        hashes.push_back(sha1(book[i][RecordField::Password]).toHex().toUpper());
    std::mt19937 rng(9);
    while (hashes.size() < std::size_t(kListLines)) {
        QByteArray raw(20, '\0');
        for (char& c : raw)
            c = char(rng());
        hashes.push_back(raw.toHex().toUpper());
    }
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    QByteArray text;
    text.reserve(qsizetype(hashes.size()) * 50);
    for (const QByteArray& h : hashes)
        text += h + ':' + QByteArray::number(qulonglong(rng() % 100000 + 1)) + "\r\n";
    const QString path = dir + QStringLiteral("/breaches.txt");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        die("write", f.errorString());
    return path;
}

void run(int count, const QString& dir) {
    const QList<Record> book = makeBook(count);
    const double target = count <= 10000 ? 2000 : 20000.0 * count / 100000;
    const QString list = writeList(dir, book);
    for (const bool withList : {false, true}) {
        std::vector<double> samples;
        qsizetype findings = 0;
        for (int run = 0; run < 3; ++run) {
            const CheckOptions options{kNow, true, withList ? list : QString()};
            samples.push_back(elapsedMs([&] {
                const CheckReport report = checkBook(book, options, {}, [](int, int) { return true; });
                if (!report.breachListError.isEmpty())
                    die("breach list", report.breachListError);
                findings = report.findings.size();
            }));
        }
        const double ms = medianMs(samples);
        std::printf("check_bench op=%s records=%d findings=%lld median_ms=%.1f %s\n",
                    withList ? "check_breach" : "check", count, static_cast<long long>(findings), ms,
                    ms <= target ? "ok" : "OVER");
        std::fflush(stdout);
    }
    BreachList breaches(list);
    int most = 0;
    qint64 reads = 0;
    for (const Record& r : book) {
        const BreachList::Lookup found = breaches.find(sha1(r[RecordField::Password]));
        if (!found.ok)
            die("breach list", breaches.error());
        most = std::max(most, found.reads);
        reads += found.reads;
    }
    std::printf("check_bench op=breach_reads records=%d lines=%d most_reads=%d mean_reads=%.1f %s\n", count, kListLines,
                most, double(reads) / double(book.size()), most <= 30 ? "ok" : "OVER");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        die("temporary directory", dir.errorString());
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    for (int count : sizes)
        run(count, dir.path());
    return 0;
}
