// Times the protected book against the plain one, side by side in one run:
// - unlocking: the passes calibratedCost() chooses here, one key derivation at that cost, the whole unlock (the
//   derivation and a decryption of the book), and apart from them the touching of 256 MiB of fresh memory, which
//   is a real part of every derivation on these machines;
// - at 100,000 records (or the sizes given), each store operation on a protected book, the same operation on the
//   same book kept plain, and libsodium alone decrypting (reads) or decrypting and encrypting (writes) the same
//   bytes with warm buffers. Target: protected <= plain + 1.3 x libsodium alone. The protected book is of the format
//   written now: every record with its identity and change times, a tenth of them with extras (1 KB of notes, a
//   one-time code, a further web location, two own fields, two tags), which the plain book cannot hold; so the
//   budget is that of a book of the fields alone plus 1.3 x libsodium on the bytes the identities and extras add.
// One line per figure:
//   protected_bench unlock passes=<p> memory_mib=256 derive_ms=<x> unlock_ms=<y> touch_256mib_ms=<z>
//   protected_bench op=<name> records=<N> plain_ms=<a> protected_ms=<b> sodium_ms=<c> budget_ms=<a+1.3c> <ok|OVER>
//
// Usage: protected_bench [RECORDS...]   (default: 100000). Files live in a temporary directory under TMPDIR.

#include "bench/bench_support.h"
#include "bench/record_maker.h"
#include "store/book_key.h"
#include "store/book_protection.h"
#include "store/protected_book.h"
#include "store/record_file.h"
#include "store/record_identity.h"
#include "store/record_rewriter.h"
#include "store/text_codec.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("bench master password");
// The book's operations do not depend on the derivation's cost; the unlock figures use the calibrated one.
constexpr KdfCost kCheapCost{1, quint64(1) << 20};

QByteArray readAllOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        die("read", file.errorString());
    return file.readAll();
}

void writeAllTo(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        die("write", out.errorString());
}

// Touches every page of 256 MiB of memory fresh from the system, as a derivation's first pass does.
double touchFreshMemoryMs() {
    const std::size_t size = std::size_t(256) << 20;
    return elapsedMs([&] {
        void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            die("touch", QStringLiteral("no memory"));
        for (std::size_t i = 0; i < size; i += 4096)
            static_cast<volatile char*>(memory)[i] = 1;
        ::munmap(memory, size);
    });
}

void benchUnlock() {
    const KdfCost cost = calibratedCost();
    QTemporaryDir dir;
    const auto key = std::make_shared<BookKey>();
    BookProtection protection(dir.path(), key);
    RecordMaker maker(7);
    RecordFile file(dir.path(), key);
    require(protection.setMasterPassword(kPassword, cost), "set");
    for (int i = 0; i < 100; ++i)
        require(file.addRecord(maker.next()), "add");
    const QByteArray book = readAllOf(file.dataFilePath());
    std::vector<double> derive;
    std::vector<double> unlock;
    std::vector<double> touch;
    for (int i = 0; i < 5; ++i) {
        touch.push_back(touchFreshMemoryMs());
        BookKey scratch;
        derive.push_back(
            elapsedMs([&] { require(deriveBookKey(kPassword, book, file.dataFilePath(), scratch), "derive"); }));
        protection.lock();
        unlock.push_back(elapsedMs([&] { require(protection.unlock(kPassword), "unlock"); }));
    }
    std::printf("protected_bench unlock passes=%u memory_mib=%llu derive_ms=%.1f unlock_ms=%.1f touch_256mib_ms=%.1f\n",
                cost.passes, static_cast<unsigned long long>(cost.memoryBytes >> 20), medianMs(derive),
                medianMs(unlock), medianMs(touch));
    std::fflush(stdout);
}

// The same book twice, plain and protected, with the faces that work on each.
struct Books {
    QTemporaryDir plainDir;
    QTemporaryDir protectedDir;
    std::shared_ptr<BookKey> key = std::make_shared<BookKey>();
    RecordFile plain{plainDir.path(), nullptr};
    RecordRewriter plainRewriter{plainDir.path(), nullptr};
    RecordFile sealed{protectedDir.path(), key};
    RecordRewriter sealedRewriter{protectedDir.path(), key};
};

// libsodium alone on the protected book's bytes: decrypting them (and encrypting them again) into buffers kept warm.
class SodiumAlone {
public:
    explicit SodiumAlone(const QString& path)
        : m_book(readAllOf(path))
        , m_text(m_book.size(), '\0')
        , m_again(m_book.size(), '\0') {
        ::randombytes_buf(m_key, sizeof m_key);
        // The book under this key, so that decrypting it checks a real tag.
        const auto textSize =
            static_cast<unsigned long long>(m_book.size() - PROTECTED_HEADER_BYTES - PROTECTED_TAG_BYTES);
        ::crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
            bytes(m_book) + PROTECTED_HEADER_BYTES, bytes(m_book) + m_book.size() - PROTECTED_TAG_BYTES, nullptr,
            bytes(m_book) + PROTECTED_HEADER_BYTES, textSize, bytes(m_book), PROTECTED_HEADER_BYTES, nullptr,
            bytes(m_book) + 72, m_key);
        decrypt();
        encrypt();
    }
    void decrypt() {
        if (::crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
                bytes(m_text), nullptr, bytes(m_book) + PROTECTED_HEADER_BYTES, textSize(),
                bytes(m_book) + m_book.size() - PROTECTED_TAG_BYTES, bytes(m_book), PROTECTED_HEADER_BYTES,
                bytes(m_book) + 72, m_key) != 0)
            die("sodium", QStringLiteral("the tag does not match"));
    }
    void encrypt() {
        ::crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
            bytes(m_again) + PROTECTED_HEADER_BYTES, bytes(m_again) + m_again.size() - PROTECTED_TAG_BYTES, nullptr,
            bytes(m_text), textSize(), bytes(m_book), PROTECTED_HEADER_BYTES, nullptr, bytes(m_book) + 72, m_key);
    }

private:
    static unsigned char* bytes(QByteArray& b) { return reinterpret_cast<unsigned char*>(b.data()); }
    unsigned long long textSize() const {
        return static_cast<unsigned long long>(m_book.size() - PROTECTED_HEADER_BYTES - PROTECTED_TAG_BYTES);
    }

    QByteArray m_book;
    QByteArray m_text;
    QByteArray m_again;
    unsigned char m_key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
};

struct Sides {
    std::function<void()> prepare = [] {};
    std::function<void()> plain;
    std::function<void()> sealed;
};

void report(const char* op, int records, int reps, bool write, const Sides& sides, SodiumAlone& sodium) {
    std::vector<double> plain;
    std::vector<double> sealed;
    std::vector<double> alone;
    for (int i = 0; i < reps; ++i) {
        sides.prepare();
        evictCaches();
        plain.push_back(elapsedMs(sides.plain));
        evictCaches();
        sealed.push_back(elapsedMs(sides.sealed));
        evictCaches();
        alone.push_back(elapsedMs([&] {
            sodium.decrypt();
            if (write)
                sodium.encrypt();
        }));
    }
    const double p = medianMs(plain);
    const double s = medianMs(sealed);
    const double a = medianMs(alone);
    const double budget = p + 1.3 * a;
    std::printf("protected_bench op=%s records=%d plain_ms=%.2f protected_ms=%.2f sodium_ms=%.2f budget_ms=%.2f %s\n",
                op, records, p, s, a, budget, s <= budget ? "ok" : "OVER");
    std::fflush(stdout);
}

// What a tenth of the protected book's records hold beyond their fields.
RecordExtras benchExtras(int i) {
    RecordExtras extras;
    extras.oneTimeCode = QStringLiteral("otpauth://totp/Site%1:me?secret=JBSWY3DPEHPK3PXP&issuer=Site%1").arg(i);
    extras.notes = QString(1024, QChar(u'n'));
    extras.notes[500] = QChar(u'\n');
    extras.webLocations = {QStringLiteral("https://login.site%1.example/").arg(i)};
    extras.ownFields = {OwnField{QStringLiteral("PIN"), QString::number(1000 + i % 9000), true},
                        OwnField{QStringLiteral("Account"), QStringLiteral("AC-%1").arg(i), false}};
    extras.tags = {QStringLiteral("work"), QStringLiteral("bank")};
    return extras;
}

void benchOperations(int records) {
    Books books;
    RecordMaker maker(static_cast<std::uint32_t>(records));
    QByteArray shuffled;
    QByteArray shuffledProtected;
    for (int i = 0; i < records; ++i) {
        Record r = maker.next();
        shuffled += encodeRecord(r);
        r.identity = newIdentity(1798761600000 + i);
        if (i % 10 == 0)
            r.extras = benchExtras(i);
        shuffledProtected += encodeRecord(r, BookEncoding::Utf8);
    }
    writeAllTo(books.plain.dataFilePath(), shuffled);
    require(books.plain.sortRecords(), "setup sort");
    require(BookProtection(books.protectedDir.path(), books.key).setMasterPassword(kPassword, kCheapCost), "set");
    QByteArray sealedShuffled;
    sealProtectedBook({QByteArrayView(shuffledProtected)}, *books.key, sealedShuffled);
    writeAllTo(books.sealed.dataFilePath(), sealedShuffled);
    require(books.sealed.sortRecords(), "setup sort");
    SodiumAlone sodium(books.sealed.dataFilePath());

    const int readReps = 21;
    const int writeReps = records >= 100000 ? 9 : 15;
    qint64 named = 0;
    QString names;
    // Every website decoded onto the end of one text, as the list windows build their lines.
    const auto websites = [&](const RecordFile& file) {
        names.clear();
        require(file.readRecords([&](int, const RecordLines& lines) {
            named += !lines.appendField(0, names, 4096);
            names += QLatin1Char('\n');
        }),
                "readRecords");
    };
    report("countLines", records, readReps, false,
           {[] {}, [&] { require(books.plain.countLines(), "countLines"); },
            [&] { require(books.sealed.countLines(), "countLines"); }},
           sodium);
    report("readRecords(websites)", records, readReps, false,
           {[] {}, [&] { websites(books.plain); }, [&] { websites(books.sealed); }}, sodium);
    report("readRecord(last)", records, readReps, false,
           {[] {}, [&] { require(books.plain.readRecord(records), "readRecord"); },
            [&] { require(books.sealed.readRecord(records), "readRecord"); }},
           sodium);

    // A book in random order sorted whole: written anew before each run, untimed (sealed under the book's key).
    report("sort(random)", records, writeReps, true,
           {[&] {
                writeAllTo(books.plain.dataFilePath(), shuffled);
                writeAllTo(books.sealed.dataFilePath(), sealedShuffled);
            },
            [&] { require(books.plain.sortRecords(), "sortRecords"); },
            [&] { require(books.sealed.sortRecords(), "sortRecords"); }},
           sodium);

    Record next;
    report("add", records, writeReps, true,
           {[&] { next = maker.next(); }, [&] { require(books.plain.addRecord(next), "addRecord"); },
            [&] { require(books.sealed.addRecord(next), "addRecord"); }},
           sodium);

    const int middle = records / 2;
    Record plainRead;
    Record sealedRead;
    const auto readMiddle = [&] {
        next = maker.next();
        plainRead = require(books.plain.readRecord(middle), "readRecord");
        sealedRead = require(books.sealed.readRecord(middle), "readRecord");
    };
    report("replace(middle)", records, writeReps, true,
           {readMiddle, [&] { require(books.plainRewriter.replaceRecord(middle, plainRead, next), "replace"); },
            [&] { require(books.sealedRewriter.replaceRecord(middle, sealedRead, next), "replace"); }},
           sodium);
    report("remove(middle)", records, writeReps, true,
           {readMiddle, [&] { require(books.plainRewriter.removeRecord(middle, plainRead), "remove"); },
            [&] { require(books.sealedRewriter.removeRecord(middle, sealedRead), "remove"); }},
           sodium);
    if (named == 0)
        die("readRecords(websites)", QStringLiteral("no names"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!sodiumReady())
        die("libsodium", QStringLiteral("cannot be initialised"));
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000};
    benchUnlock();
    for (int records : sizes)
        benchOperations(records);
    return 0;
}
