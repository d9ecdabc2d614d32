#include "store/one_time_code.h"

#include "store/outside_text.h"

#include <QCoreApplication>
#include <QUrl>

#include <liboath/oath.h>
#include <sodium.h>

#include <cstdlib>
#include <ctime>

namespace {

// The longest period read: a code that changes less than once a day is not a one-time code any more.
constexpr int kMaxPeriod = 86400;

OneTimeCodeReading refused(const QString& error) {
    return OneTimeCodeReading{std::nullopt, error};
}

// liboath keeps a little state of its own; it is set up once, before the first use.
void ensureOath() {
    static const bool ready = [] {
        oath_init();
        std::atexit([] { oath_done(); });
        return true;
    }();
    (void)ready;
}

// The bytes of a Base32 secret as people type it: blanks anywhere, lower case, with or without its "=" padding.
std::optional<QByteArray> decodeBase32(const QString& given) {
    QByteArray letters;
    letters.reserve(given.size());
    for (const QChar c : given) {
        if (c.isSpace())
            continue;
        if (c.unicode() > 0x7f)
            return std::nullopt;
        letters.append(static_cast<char>(QChar::toUpper(c.unicode())));
    }
    while (letters.endsWith('='))
        letters.chop(1);
    if (letters.isEmpty() || letters.contains('='))
        return std::nullopt;
    while (letters.size() % 8 != 0)
        letters.append('=');
    ensureOath();
    char* out = nullptr;
    size_t length = 0;
    if (oath_base32_decode(letters.constData(), static_cast<size_t>(letters.size()), &out, &length) != OATH_OK) {
        std::free(out);
        return std::nullopt;
    }
    QByteArray secret(out, static_cast<qsizetype>(length));
    sodium_memzero(out, length);
    std::free(out);
    if (secret.isEmpty())
        return std::nullopt;
    return secret;
}

QString quoted(const QString& value) {
    return quoteOutsideText(value);
}

OneTimeCodeReading readSecret(const QString& base32, OneTimeCode code) {
    if (base32.trimmed().isEmpty())
        return refused(QCoreApplication::translate("OneTimeCode", "The one-time code has no secret."));
    std::optional<QByteArray> secret = decodeBase32(base32);
    if (!secret)
        return refused(QCoreApplication::translate(
            "OneTimeCode", "The one-time code's secret is not valid Base32 (the letters A to Z and the digits 2 to "
                           "7)."));
    code.secret = *secret;
    return OneTimeCodeReading{std::move(code), QString()};
}

// A parameter's value: percent-decoded; "+" stays a plus, as in the addresses the authenticators make.
QString decoded(QStringView value) {
    return QUrl::fromPercentEncoding(value.toUtf8());
}

OneTimeCodeReading readAddress(const QString& address) {
    static const QString kScheme = QStringLiteral("otpauth://");
    const QString rest = address.mid(kScheme.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString type = rest.left(slash < 0 ? rest.size() : slash).toLower();
    if (type == QLatin1String("hotp"))
        return refused(QCoreApplication::translate(
            "OneTimeCode", "HOTP codes are not supported: their counter cannot be kept in step."));
    if (type != QLatin1String("totp") || slash < 0)
        return refused(QCoreApplication::translate(
            "OneTimeCode", "The address is not an otpauth://totp/ address of a time-based one-time code."));

    const QString afterType = rest.mid(slash + 1);
    const qsizetype question = afterType.indexOf(QLatin1Char('?'));
    const QString label = decoded(QStringView(afterType).left(question < 0 ? afterType.size() : question));
    const QString query = question < 0 ? QString() : afterType.mid(question + 1);

    OneTimeCode code;
    const qsizetype colon = label.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        code.issuer = label.left(colon).trimmed();
        code.account = label.mid(colon + 1).trimmed();
    } else {
        code.account = label.trimmed();
    }

    std::optional<QString> secret;
    for (const QStringView pair : QStringView(query).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString name = decoded(pair.left(equals < 0 ? pair.size() : equals)).toLower();
        const QString value = equals < 0 ? QString() : decoded(pair.mid(equals + 1)).trimmed();
        if (name == QLatin1String("secret")) {
            secret = value;
        } else if (name == QLatin1String("issuer")) {
            code.issuer = value;
        } else if (name == QLatin1String("algorithm")) {
            const QString algorithm = value.toUpper().remove(QLatin1Char('-'));
            if (algorithm == QLatin1String("SHA1"))
                code.algorithm = OneTimeCodeAlgorithm::Sha1;
            else if (algorithm == QLatin1String("SHA256"))
                code.algorithm = OneTimeCodeAlgorithm::Sha256;
            else if (algorithm == QLatin1String("SHA512"))
                code.algorithm = OneTimeCodeAlgorithm::Sha512;
            else
                return refused(
                    QCoreApplication::translate(
                        "OneTimeCode", "The one-time code's algorithm \"%1\" is unknown: it is SHA1, SHA256 or SHA512.")
                        .arg(quoted(value)));
        } else if (name == QLatin1String("digits")) {
            bool number = false;
            const int digits = value.toInt(&number);
            if (!number || digits < 6 || digits > 8)
                return refused(
                    QCoreApplication::translate("OneTimeCode", "The one-time code has \"%1\" digits: it has 6, 7 or 8.")
                        .arg(quoted(value)));
            code.digits = digits;
        } else if (name == QLatin1String("period")) {
            bool number = false;
            const int period = value.toInt(&number);
            if (!number || period < 1 || period > kMaxPeriod)
                return refused(
                    QCoreApplication::translate(
                        "OneTimeCode", "The one-time code's period \"%1\" is not a number of seconds from 1 to %2.")
                        .arg(quoted(value))
                        .arg(kMaxPeriod));
            code.period = period;
        }
        // Other parameters (a picture for the authenticator, ...) do not change the code.
    }
    if (!secret)
        return refused(QCoreApplication::translate("OneTimeCode", "The one-time code's address has no secret."));
    return readSecret(*secret, std::move(code));
}

int oathFlags(OneTimeCodeAlgorithm algorithm) {
    switch (algorithm) {
    case OneTimeCodeAlgorithm::Sha1:
        return 0;
    case OneTimeCodeAlgorithm::Sha256:
        return OATH_TOTP_HMAC_SHA256;
    case OneTimeCodeAlgorithm::Sha512:
        return OATH_TOTP_HMAC_SHA512;
    }
    return 0;
}

QString algorithmName(OneTimeCodeAlgorithm algorithm) {
    switch (algorithm) {
    case OneTimeCodeAlgorithm::Sha1:
        return QStringLiteral("SHA1");
    case OneTimeCodeAlgorithm::Sha256:
        return QStringLiteral("SHA256");
    case OneTimeCodeAlgorithm::Sha512:
        return QStringLiteral("SHA512");
    }
    return QString();
}

// Whole seconds since 1970, rounded down also before it.
qint64 unixSeconds(qint64 unixMs) {
    return unixMs >= 0 ? unixMs / 1000 : -((-unixMs + 999) / 1000);
}

} // namespace

OneTimeCodeReading readOneTimeCode(const QString& given) {
    if (given.toUtf8().size() > ONE_TIME_CODE_MAX_TEXT)
        return refused(QCoreApplication::translate("OneTimeCode", "The one-time code's text is longer than %1 bytes.")
                           .arg(QString::number(ONE_TIME_CODE_MAX_TEXT)));
    const QString trimmed = given.trimmed();
    if (trimmed.startsWith(QLatin1String("otpauth://"), Qt::CaseInsensitive))
        return readAddress(trimmed);
    if (trimmed.contains(QLatin1String("://")))
        return refused(QCoreApplication::translate(
            "OneTimeCode", "The address is not an otpauth://totp/ address of a time-based one-time code."));
    return readSecret(trimmed, OneTimeCode{});
}

QString oneTimeCodeAt(const OneTimeCode& code, qint64 unixMs) {
    if (code.secret.isEmpty() || code.digits < 6 || code.digits > 8 || code.period < 1)
        return QString();
    ensureOath();
    char digits[16] = {};
    const int result = oath_totp_generate2(code.secret.constData(), static_cast<size_t>(code.secret.size()),
                                           static_cast<time_t>(unixSeconds(unixMs)), static_cast<unsigned>(code.period),
                                           OATH_TOTP_DEFAULT_START_TIME, static_cast<unsigned>(code.digits),
                                           oathFlags(code.algorithm), digits);
    QString shown = result == OATH_OK ? QString::fromLatin1(digits) : QString();
    sodium_memzero(digits, sizeof digits);
    return shown;
}

qint64 oneTimeCodeMsLeft(const OneTimeCode& code, qint64 unixMs) {
    if (code.period < 1)
        return 0;
    const qint64 periodMs = qint64(code.period) * 1000;
    const qint64 into = unixMs % periodMs;
    return periodMs - (into < 0 ? into + periodMs : into);
}

int oneTimeCodeSecondsLeft(const OneTimeCode& code, qint64 unixMs) {
    return static_cast<int>((oneTimeCodeMsLeft(code, unixMs) + 999) / 1000);
}

QString groupedOneTimeCode(const QString& digits) {
    if (digits.size() < 6)
        return digits;
    const qsizetype first = digits.size() / 2;
    return digits.left(first) + QLatin1Char(' ') + digits.mid(first);
}

QString oneTimeCodeAddress(const OneTimeCode& code, const QString& label) {
    ensureOath();
    char* out = nullptr;
    size_t length = 0;
    QString secret;
    if (oath_base32_encode(code.secret.constData(), static_cast<size_t>(code.secret.size()), &out, &length) ==
        OATH_OK) {
        secret = QString::fromLatin1(out, static_cast<qsizetype>(length));
        while (secret.endsWith(QLatin1Char('=')))
            secret.chop(1);
    }
    if (out) {
        sodium_memzero(out, length);
        std::free(out);
    }
    QString name = code.account.isEmpty() ? label : code.account;
    if (!code.issuer.isEmpty())
        name = code.issuer + QLatin1Char(':') + name;
    // Reserved characters are encoded, but the colon between issuer and account stays as authenticators expect it.
    const QByteArray encodedName = QUrl::toPercentEncoding(name, QByteArrayLiteral(":@"));
    QString address =
        QStringLiteral("otpauth://totp/") + QString::fromLatin1(encodedName) + QStringLiteral("?secret=") + secret;
    if (!code.issuer.isEmpty())
        address += QStringLiteral("&issuer=") + QString::fromLatin1(QUrl::toPercentEncoding(code.issuer));
    address += QStringLiteral("&algorithm=") + algorithmName(code.algorithm) + QStringLiteral("&digits=") +
               QString::number(code.digits) + QStringLiteral("&period=") + QString::number(code.period);
    return address;
}
