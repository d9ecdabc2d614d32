#pragma once

#include "store/record.h"

#include <QString>

#include <array>
#include <cstdint>
#include <random>

// Fields of the lengths people type: a host name, a login address, an e-mail user name, a 10-20 character password,
// three security questions with short answers, a note.
class RecordMaker {
public:
    explicit RecordMaker(std::uint32_t seed)
        : m_rng(seed) {}

    Record next() {
        static const std::array<const char*, 12> words = {"mail",  "bank",   "shop", "news",  "cloud", "forum",
                                                          "music", "travel", "game", "photo", "tax",   "energy"};
        static const std::array<const char*, 6> tlds = {"com", "org", "net", "de", "co.uk", "io"};
        static const std::array<const char*, 6> questions = {
            "What was the name of your first pet?",    "In which city were you born?",
            "What is your mother's maiden name?",      "What was the make of your first car?",
            "What was the name of your first school?", "What is your favourite book?"};
        const QString host = QStringLiteral("%1%2%3.%4")
                                 .arg(QString::fromLatin1(pick(words)), QString::fromLatin1(pick(words)))
                                 .arg(m_rng() % 1000)
                                 .arg(QString::fromLatin1(pick(tlds)));
        Record r;
        r[RecordField::Website] = m_rng() % 4 == 0 ? host.left(1).toUpper() + host.mid(1) : host;
        r[RecordField::WebLocation] = QStringLiteral("https://www.%1/account/login").arg(host);
        r[RecordField::UserName] = QStringLiteral("%1.%2%3@example.com")
                                       .arg(QString::fromLatin1(pick(words)), QString::fromLatin1(pick(words)))
                                       .arg(m_rng() % 100);
        r[RecordField::Password] = text(10 + static_cast<int>(m_rng() % 11));
        for (int q = 0; q < 3; ++q) {
            r[4 + 2 * q] = QString::fromLatin1(pick(questions));
            r[5 + 2 * q] = text(5 + static_cast<int>(m_rng() % 10));
        }
        r[RecordField::Item1] = QStringLiteral("Customer no. %1, PIN %2").arg(m_rng() % 10000000).arg(m_rng() % 10000);
        return r;
    }

    // What a record of a protected book may hold beside: notes of about noteCharacters in lines of a few words, a
    // one-time code, two further web locations, an own field shown and one hidden, two tags.
    RecordExtras nextExtras(int noteCharacters = 1024) {
        static const std::array<const char*, 16> words = {
            "account", "branch", "opened",   "closed",  "card",    "renewed", "support", "number",
            "contact", "office", "recovery", "billing", "address", "changed", "family",  "shared"};
        RecordExtras extras;
        while (extras.notes.size() < noteCharacters) {
            extras.notes += QString::fromLatin1(pick(words));
            extras.notes += m_rng() % 8 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
        }
        extras.notes.truncate(noteCharacters);
        QString secret;
        for (int i = 0; i < 32; ++i)
            secret += QLatin1Char("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567"[m_rng() % 32]);
        extras.oneTimeCode = QStringLiteral("otpauth://totp/Service?secret=%1").arg(secret);
        const QString host = QStringLiteral("%1%2.example").arg(QString::fromLatin1(pick(words))).arg(m_rng() % 1000);
        extras.webLocations = {QStringLiteral("https://login.%1/").arg(host),
                               QStringLiteral("https://m.%1/").arg(host)};
        extras.ownFields = {{QStringLiteral("Customer number"), QString::number(m_rng() % 100000000), false},
                            {QStringLiteral("PIN"), QString::number(m_rng() % 10000), true}};
        extras.tags = {QString::fromLatin1(pick(words)), QString::fromLatin1(pick(words))};
        return extras;
    }

private:
    template <std::size_t N> const char* pick(const std::array<const char*, N>& from) { return from[m_rng() % N]; }

    QString text(int length) {
        static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789!#%&*+-=?";
        QString s;
        for (int i = 0; i < length; ++i)
            s += QLatin1Char(alphabet[m_rng() % (sizeof(alphabet) - 1)]);
        return s;
    }

    std::mt19937 m_rng;
};
