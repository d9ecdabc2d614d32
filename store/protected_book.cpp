#include "store/protected_book.h"

#include "store/book_key.h"
#include "store/store_errors.h"

#include <QCoreApplication>
#include <QLocale>
#include <QtEndian>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>

namespace {

// The header, byte by byte (docs/protected-book.md).
constexpr char kMagic[8] = {'\n', '\0', 'P', 'B', 'O', 'O', 'K', '\x1a'};
constexpr qsizetype kVersionAt = 8;
constexpr qsizetype kKdfAt = 10;
constexpr qsizetype kCipherAt = 11;
constexpr qsizetype kPassesAt = 12;
constexpr qsizetype kMemoryAt = 16;
constexpr qsizetype kSaltAt = 24;
constexpr qsizetype kKeyCheckAt = 40;
constexpr qsizetype kNonceAt = 72;
constexpr qsizetype kChecksumAt = 96;
constexpr quint8 kKdfArgon2id = 1;
constexpr quint8 kCipherXChaCha20Poly1305 = 1;
constexpr std::size_t kDerivedBytes = 64; // the cipher key, then the key of the key check

static_assert(kSaltAt + crypto_pwhash_SALTBYTES == kKeyCheckAt);
static_assert(kKeyCheckAt + crypto_generichash_BYTES == kNonceAt);
static_assert(kNonceAt + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == kChecksumAt);
static_assert(kChecksumAt + crypto_generichash_BYTES == PROTECTED_HEADER_BYTES);
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES == PROTECTED_TAG_BYTES);
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == BookKey::KEY_BYTES);
static_assert(KDF_MAX_MEMORY_BYTES <= crypto_pwhash_argon2id_MEMLIMIT_MAX);

const unsigned char* bytesOf(QByteArrayView view, qsizetype at = 0) {
    return reinterpret_cast<const unsigned char*>(view.data()) + at;
}

unsigned char* bytesOf(QByteArray& bytes, qsizetype at = 0) {
    return reinterpret_cast<unsigned char*>(bytes.data()) + at;
}

StoreError damaged(const QString& message) {
    return storeError(StoreError::Kind::DamagedBook, message);
}

QString sizeText(quint64 bytes) {
    return QLocale::c().formattedDataSize(static_cast<qint64>(bytes), 0, QLocale::DataSizeIecFormat);
}

// Memory from sodium_malloc, wiped and given back when it goes.
class GuardedBytes {
public:
    explicit GuardedBytes(std::size_t size)
        : m_size(size)
        , m_bytes(sodiumReady() ? static_cast<unsigned char*>(::sodium_malloc(std::max<std::size_t>(size, 1)))
                                : nullptr) {}
    ~GuardedBytes() {
        if (m_bytes)
            ::sodium_free(m_bytes);
    }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    bool ok() const { return m_bytes != nullptr; }
    unsigned char* data() { return m_bytes; }
    std::size_t size() const { return m_size; }

private:
    std::size_t m_size;
    unsigned char* m_bytes;
};

// The password as Argon2id takes it: its text in Unicode normal form C (so a letter typed as one character or as
// a letter and an accent gives the same key), encoded in UTF-8, in guarded memory. Every other copy made on the way
// is wiped, and the text given too.
class PasswordBytes {
public:
    explicit PasswordBytes(QString& text)
        : m_bytes(utf8Size(text)) {
        if (m_bytes.ok())
            std::memcpy(m_bytes.data(), m_utf8.constData(), m_bytes.size());
        wipeBytes(m_utf8.data(), m_utf8.size());
        wipeText(m_normalized);
        wipeText(text);
    }
    bool ok() const { return m_bytes.ok(); }
    const char* data() { return reinterpret_cast<const char*>(m_bytes.data()); }
    unsigned long long size() const { return m_bytes.size(); }

private:
    std::size_t utf8Size(const QString& text) {
        m_normalized = text.normalized(QString::NormalizationForm_C);
        m_utf8 = m_normalized.toUtf8();
        return static_cast<std::size_t>(m_utf8.size());
    }

    QString m_normalized;
    QByteArray m_utf8;
    GuardedBytes m_bytes;
};

StoreError noGuardedMemory() {
    return storeError(
        StoreError::Kind::IoFailure,
        QCoreApplication::translate("Store", "There is no protected memory for the master password's key."));
}

// Argon2id over the password: the cipher key, then the key of the key check.
StoreStatus derive(PasswordBytes& password, const unsigned char* salt, KdfCost cost, GuardedBytes& out) {
    if (!password.ok() || !out.ok())
        return noGuardedMemory();
    if (::crypto_pwhash(out.data(), kDerivedBytes, password.data(), password.size(), salt, cost.passes,
                        static_cast<std::size_t>(cost.memoryBytes), crypto_pwhash_ALG_ARGON2ID13) != 0)
        return storeError(
            StoreError::Kind::IoFailure,
            QCoreApplication::translate("Store", "There is not enough memory to derive the key of the master password "
                                                 "(%1 are needed).")
                .arg(sizeText(cost.memoryBytes)));
    return {};
}

// BLAKE2b keyed with the derived check key, over the header from the magic to the salt.
void keyCheck(const unsigned char* headerStart, const unsigned char* derived, unsigned char* check) {
    ::crypto_generichash(check, crypto_generichash_BYTES, headerStart, kKeyCheckAt, derived + BookKey::KEY_BYTES,
                         kDerivedBytes - BookKey::KEY_BYTES);
}

void checksum(const unsigned char* header, unsigned char* out) {
    ::crypto_generichash(out, crypto_generichash_BYTES, header, kChecksumAt, nullptr, 0);
}

bool costWithinBounds(KdfCost cost) {
    return cost.passes >= crypto_pwhash_argon2id_OPSLIMIT_MIN && cost.passes <= KDF_MAX_PASSES &&
           cost.memoryBytes >= KDF_MIN_MEMORY_BYTES && cost.memoryBytes <= KDF_MAX_MEMORY_BYTES &&
           cost.memoryBytes % 1024 == 0 && cost.memoryBytes * cost.passes <= KDF_MAX_WORK;
}

// Derives at rising passes until one derivation takes at least half a second: 3 passes, then as many as should
// take three quarters of a second by the time measured, never more than the bounds allow.
StoreStatus calibrate(const std::function<StoreStatus(KdfCost)>& deriveAt, KdfCost& chosen) {
    using namespace std::chrono;
    constexpr double low = 0.5;
    constexpr double aim = 0.75;
    const quint32 most = static_cast<quint32>(std::min<quint64>(KDF_MAX_PASSES, KDF_MAX_WORK / KDF_MEMORY_BYTES));
    KdfCost cost{KDF_MIN_PASSES, KDF_MEMORY_BYTES};
    for (;;) {
        const auto start = steady_clock::now();
        if (StoreStatus derived = deriveAt(cost); !derived.ok())
            return derived;
        const double seconds = duration<double>(steady_clock::now() - start).count();
        chosen = cost;
        if (seconds >= low || cost.passes >= most)
            return {};
        const auto scaled = static_cast<quint32>(cost.passes * aim / std::max(seconds, 1e-3));
        cost.passes = std::clamp<quint32>(scaled, cost.passes + 1, most);
    }
}

// The header's start that books written under this key begin with: the book's own from the magic to the salt, in
// the version the program writes, and its key check for that.
QByteArray writtenStart(QByteArrayView book, const unsigned char* derived) {
    QByteArray start = book.first(kNonceAt).toByteArray();
    if (qFromLittleEndian<quint16>(start.constData() + kVersionAt) != PROTECTED_FORMAT_VERSION) {
        qToLittleEndian<quint16>(PROTECTED_FORMAT_VERSION, start.data() + kVersionAt);
        keyCheck(bytesOf(start), derived, bytesOf(start, kKeyCheckAt));
    }
    return start;
}

// Where a version 2 text's section begins: its first NUL byte that begins a line; the text's end when none does.
qsizetype sectionStart(QByteArrayView text) {
    for (qsizetype at = text.indexOf(BOOK_SECTION_MARK); at >= 0; at = text.indexOf(BOOK_SECTION_MARK, at + 1))
        if (at == 0 || text[at - 1] == '\n')
            return at;
    return text.size();
}

bool isEntryName(QByteArrayView name) {
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

} // namespace

QByteArray encodeBookEntries(const BookEntries& entries) {
    QByteArray lines;
    for (const BookEntry& entry : entries) {
        if (!isEntryName(entry.name))
            continue;
        QString value = entry.value;
        for (QChar& c : value)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
                c = QLatin1Char(' ');
        lines += entry.name + ": " + value.toUtf8() + '\n';
    }
    return lines;
}

BookEntries decodeBookEntries(QByteArrayView lines) {
    BookEntries entries;
    while (!lines.isEmpty()) {
        const qsizetype end = lines.indexOf('\n');
        const QByteArrayView line = end < 0 ? lines : lines.first(end);
        lines = end < 0 ? QByteArrayView() : lines.sliced(end + 1);
        const qsizetype colon = line.indexOf(": ");
        if (colon <= 0 || !isEntryName(line.first(colon)))
            continue;
        entries.push_back({line.first(colon).toByteArray(), QString::fromUtf8(line.sliced(colon + 2))});
    }
    return entries;
}

void wipeBytes(void* data, qsizetype size) {
    if (size > 0)
        ::sodium_memzero(data, static_cast<std::size_t>(size));
}

void wipeText(QString& text) {
    if (text.isDetached() && !text.isEmpty())
        wipeBytes(text.data(), text.size() * qsizetype(sizeof(QChar)));
    text.clear();
}

void wipeRecord(Record& record) {
    for (QString& field : record.fields)
        wipeText(field);
}

bool isProtectedBook(QByteArrayView firstBytes) {
    static_assert(sizeof kMagic == PROTECTED_SIGNATURE_BYTES);
    constexpr qsizetype magicWithin = 16;
    const QByteArrayView start = firstBytes.first(std::min(firstBytes.size(), PROTECTED_DETECT_BYTES));
    if (start.contains('\0'))
        return true;
    for (qsizetype at = 0; at + PROTECTED_SIGNATURE_BYTES <= magicWithin && at < start.size(); ++at) {
        const qsizetype present = std::min(PROTECTED_SIGNATURE_BYTES, start.size() - at);
        int inPlace = 0;
        for (qsizetype i = 0; i < present; ++i)
            inPlace += start[at + i] == kMagic[i];
        if (inPlace >= PROTECTED_SIGNATURE_BYTES - 1)
            return true;
    }
    return false;
}

KdfCost calibratedCost() {
    KdfCost chosen;
    GuardedBytes derived(kDerivedBytes);
    unsigned char salt[crypto_pwhash_SALTBYTES];
    QString throwAway = QStringLiteral("calibration");
    PasswordBytes password(throwAway);
    if (!sodiumReady())
        return {KDF_MIN_PASSES, KDF_MEMORY_BYTES};
    ::randombytes_buf(salt, sizeof salt);
    if (!calibrate([&](KdfCost cost) { return derive(password, salt, cost, derived); }, chosen).ok())
        return {KDF_MIN_PASSES, KDF_MEMORY_BYTES};
    return chosen;
}

StoreResult<ProtectedHeader> readProtectedHeader(QByteArrayView book, const QString& path) {
    if (book.size() < qsizetype(sizeof kMagic) ? std::memcmp(book.data(), kMagic, book.size()) != 0
                                               : std::memcmp(book.data(), kMagic, sizeof kMagic) != 0)
        return damaged(QCoreApplication::translate(
                           "Store", "\"%1\" begins as a protected book does, but is none (it is damaged, or "
                                    "another kind of file).")
                           .arg(path));
    const qsizetype least = PROTECTED_HEADER_BYTES + PROTECTED_TAG_BYTES;
    if (book.size() < least)
        return damaged(QCoreApplication::translate(
                           "Store", "The protected book \"%1\" is cut short: it holds %2 bytes, fewer than the "
                                    "%3 of its header and seal.")
                           .arg(path)
                           .arg(book.size())
                           .arg(least));
    ProtectedHeader header;
    header.bytes = book.first(PROTECTED_HEADER_BYTES);
    header.version = qFromLittleEndian<quint16>(book.data() + kVersionAt);
    unsigned char sum[crypto_generichash_BYTES];
    checksum(bytesOf(book), sum);
    const bool wholeHeader = ::sodium_memcmp(sum, bytesOf(book, kChecksumAt), sizeof sum) == 0;
    // A whole header of a later version is a newer program's book, not damage: it is left alone all the same.
    if (wholeHeader && header.version > PROTECTED_FORMAT_VERSION)
        return damaged(QCoreApplication::translate(
                           "Store", "The protected book \"%1\" was written by a newer program (format version %2; "
                                    "this one knows versions %3 to %4): it is not opened, and never written over. "
                                    "Open it with the newer program.")
                           .arg(path)
                           .arg(header.version)
                           .arg(PROTECTED_FORMAT_OLDEST_VERSION)
                           .arg(PROTECTED_FORMAT_VERSION));
    if (header.version < PROTECTED_FORMAT_OLDEST_VERSION || header.version > PROTECTED_FORMAT_VERSION)
        return damaged(QCoreApplication::translate(
                           "Store", "The protected book \"%1\" is damaged: its header names format version %2, "
                                    "which no program writes.")
                           .arg(path)
                           .arg(header.version));
    if (static_cast<quint8>(book[kKdfAt]) != kKdfArgon2id ||
        static_cast<quint8>(book[kCipherAt]) != kCipherXChaCha20Poly1305)
        return damaged(QCoreApplication::translate(
                           "Store", "The protected book \"%1\" names a key derivation or a cipher this program "
                                    "does not know (it is damaged).")
                           .arg(path));
    header.cost.passes = qFromLittleEndian<quint32>(book.data() + kPassesAt);
    header.cost.memoryBytes = qFromLittleEndian<quint64>(book.data() + kMemoryAt);
    if (!costWithinBounds(header.cost))
        return damaged(QCoreApplication::translate(
                           "Store", "The protected book \"%1\" asks for a key derivation of %2 passes over %3 "
                                    "bytes of memory, beyond what any book of this program asks for (at most %4 "
                                    "passes, %5, and %6 passes over %7 at once): it is damaged, and is not "
                                    "opened.")
                           .arg(path)
                           .arg(header.cost.passes)
                           .arg(header.cost.memoryBytes)
                           .arg(KDF_MAX_PASSES)
                           .arg(sizeText(KDF_MAX_MEMORY_BYTES))
                           .arg(KDF_MAX_WORK / KDF_MEMORY_BYTES)
                           .arg(sizeText(KDF_MEMORY_BYTES)));
    if (!wholeHeader)
        return damaged(QCoreApplication::translate(
                           "Store", "The header of the protected book \"%1\" is damaged: its checksum does not match.")
                           .arg(path));
    return header;
}

StoreStatus deriveBookKey(QString password, QByteArrayView book, const QString& path, BookKey& key) {
    PasswordBytes secret(password);
    if (secret.size() == 0)
        return storeError(StoreError::Kind::EmptyPassword,
                          QCoreApplication::translate("Store", "The master password is empty."));
    const StoreResult<ProtectedHeader> header = readProtectedHeader(book, path);
    if (!header.ok())
        return header.error();
    GuardedBytes derived(kDerivedBytes);
    if (StoreStatus made = derive(secret, bytesOf(book, kSaltAt), header.value().cost, derived); !made.ok())
        return made;
    unsigned char check[crypto_generichash_BYTES];
    keyCheck(bytesOf(book), derived.data(), check);
    if (::sodium_memcmp(check, bytesOf(book, kKeyCheckAt), sizeof check) != 0)
        return storeError(StoreError::Kind::WrongPassword,
                          QCoreApplication::translate("Store", "The master password is wrong."));
    if (!key.set(derived.data(), writtenStart(book, derived.data())))
        return noGuardedMemory();
    return {};
}

StoreStatus makeBookKey(QString password, std::optional<KdfCost> cost, BookKey& key) {
    PasswordBytes secret(password);
    if (secret.size() == 0)
        return storeError(StoreError::Kind::EmptyPassword,
                          QCoreApplication::translate("Store", "The master password is empty."));
    if (!sodiumReady())
        return noGuardedMemory();
    if (cost && !costWithinBounds(*cost))
        return storeError(StoreError::Kind::IoFailure,
                          QCoreApplication::translate("Store", "The key derivation's cost is out of bounds."));
    QByteArray start(kNonceAt, '\0');
    std::memcpy(start.data(), kMagic, sizeof kMagic);
    qToLittleEndian<quint16>(PROTECTED_FORMAT_VERSION, start.data() + kVersionAt);
    start[kKdfAt] = static_cast<char>(kKdfArgon2id);
    start[kCipherAt] = static_cast<char>(kCipherXChaCha20Poly1305);
    ::randombytes_buf(bytesOf(start, kSaltAt), crypto_pwhash_SALTBYTES);
    GuardedBytes derived(kDerivedBytes);
    const auto deriveAt = [&](KdfCost at) { return derive(secret, bytesOf(start, kSaltAt), at, derived); };
    KdfCost chosen;
    if (StoreStatus made = cost ? deriveAt(*cost) : calibrate(deriveAt, chosen); !made.ok())
        return made;
    if (cost)
        chosen = *cost;
    qToLittleEndian<quint32>(chosen.passes, start.data() + kPassesAt);
    qToLittleEndian<quint64>(chosen.memoryBytes, start.data() + kMemoryAt);
    keyCheck(bytesOf(start), derived.data(), bytesOf(start, kKeyCheckAt));
    if (!key.set(derived.data(), start))
        return noGuardedMemory();
    return {};
}

bool sealedUnderKey(QByteArrayView bookStart, QByteArrayView keyStart) {
    if (keyStart.size() < kNonceAt || bookStart.size() < kNonceAt)
        return false;
    return bookStart.first(kNonceAt) == keyStart.first(kNonceAt) ||
           (bookStart.first(kVersionAt) == keyStart.first(kVersionAt) &&
            bookStart.sliced(kKdfAt, kKeyCheckAt - kKdfAt) == keyStart.sliced(kKdfAt, kKeyCheckAt - kKdfAt));
}

bool keyFitsBook(const BookKey& key, QByteArrayView bookStart) {
    if (!key.isUnlocked() || bookStart.size() < kNonceAt)
        return false;
    const QByteArrayView start(key.headerStart());
    if (bookStart.first(kNonceAt) == start)
        return true;
    // One of another version (a version 1 book the key was derived for) with the same derivation and salt fits when
    // its key check is the one the key's check key makes.
    if (bookStart.sliced(kKdfAt, kKeyCheckAt - kKdfAt) != start.sliced(kKdfAt, kKeyCheckAt - kKdfAt))
        return false;
    unsigned char check[crypto_generichash_BYTES];
    const BookKey::Use use(key);
    ::crypto_generichash(check, sizeof check, bytesOf(bookStart), kKeyCheckAt, use.checkKey(),
                         BookKey::CHECK_KEY_BYTES);
    return ::sodium_memcmp(check, bytesOf(bookStart, kKeyCheckAt), sizeof check) == 0;
}

StoreResult<QByteArrayView> openProtectedBook(QByteArray& bytes, qsizetype size, const BookKey* key,
                                              const QString& path, QByteArrayView* section, quint16* version) {
    const QByteArrayView book(bytes.constData(), size);
    const StoreResult<ProtectedHeader> header = readProtectedHeader(book, path);
    if (!header.ok())
        return header.error();
    if (!key || !key->isUnlocked())
        return storeError(
            StoreError::Kind::BookLocked,
            QCoreApplication::translate(
                "Store", "The book \"%1\" is protected by a master password and is locked: unlock it first.")
                .arg(path));
    if (!keyFitsBook(*key, book))
        return storeError(StoreError::Kind::BookLocked,
                          QCoreApplication::translate(
                              "Store", "The book \"%1\" was protected anew (another master password, or another "
                                       "book put in its place) since it was unlocked: unlock it again.")
                              .arg(path));
    const qsizetype textSize = size - PROTECTED_HEADER_BYTES - PROTECTED_TAG_BYTES;
    unsigned char* text = bytesOf(bytes, PROTECTED_HEADER_BYTES);
    // In place: libsodium checks the tag before it decrypts a byte, so a damaged book leaves the bytes as read.
    const BookKey::Use use(*key);
    if (::crypto_aead_xchacha20poly1305_ietf_decrypt_detached(
            text, nullptr, text, static_cast<unsigned long long>(textSize), bytesOf(book, size - PROTECTED_TAG_BYTES),
            bytesOf(book), PROTECTED_HEADER_BYTES, bytesOf(book, kNonceAt), use.bytes()) != 0)
        return damaged(QCoreApplication::translate(
                           "Store", "The protected book \"%1\" is damaged: its contents are not what was written "
                                    "with its master password (a byte changed, missing or added).")
                           .arg(path));
    const QByteArrayView whole(bytes.constData() + PROTECTED_HEADER_BYTES, textSize);
    const qsizetype records = header.value().version >= 2 ? sectionStart(whole) : whole.size();
    if (version)
        *version = header.value().version;
    if (section)
        *section = records < whole.size() ? whole.sliced(records + 1) : QByteArrayView();
    return whole.first(records);
}

QByteArrayView sealProtectedBook(const std::vector<QByteArrayView>& pieces, const BookKey& key, QByteArray& out) {
    qsizetype textSize = 0;
    for (QByteArrayView piece : pieces)
        textSize += piece.size();
    const qsizetype size = PROTECTED_HEADER_BYTES + textSize + PROTECTED_TAG_BYTES;
    if (out.size() < size)
        out.resize(size);
    qsizetype at = PROTECTED_HEADER_BYTES;
    for (QByteArrayView piece : pieces) {
        if (!piece.isEmpty())
            std::memcpy(out.data() + at, piece.data(), static_cast<std::size_t>(piece.size()));
        at += piece.size();
    }
    return sealProtectedBookInPlace(out, textSize, key);
}

QByteArrayView sealProtectedBookInPlace(QByteArray& out, qsizetype textSize, const BookKey& key) {
    const qsizetype size = PROTECTED_HEADER_BYTES + textSize + PROTECTED_TAG_BYTES;
    Q_ASSERT(out.size() >= size);
    std::memcpy(out.data(), key.headerStart().constData(), kNonceAt);
    ::randombytes_buf(bytesOf(out, kNonceAt), crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
    checksum(bytesOf(out), bytesOf(out, kChecksumAt));
    unsigned char* text = bytesOf(out, PROTECTED_HEADER_BYTES);
    const BookKey::Use use(key);
    ::crypto_aead_xchacha20poly1305_ietf_encrypt_detached(
        text, bytesOf(out, PROTECTED_HEADER_BYTES + textSize), nullptr, text, static_cast<unsigned long long>(textSize),
        bytesOf(out), PROTECTED_HEADER_BYTES, nullptr, bytesOf(out, kNonceAt), use.bytes());
    return QByteArrayView(out.constData(), size);
}
