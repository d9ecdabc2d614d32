#include "store/password_generator.h"

#include <QRandomGenerator>

#include <array>

QString generatePassword() {
    const std::array<const QString*, 4> classes = {&PASSWORD_UPPER, &PASSWORD_LOWER, &PASSWORD_DIGITS,
                                                   &PASSWORD_SYMBOLS};
    QString alphabet;
    for (const QString* set : classes)
        alphabet += *set;

    // Drawn uniformly from the whole alphabet and drawn again when a class is missing: every password with all
    // four classes is then equally likely (about 15 % of draws are redrawn).
    QRandomGenerator* random = QRandomGenerator::system();
    for (;;) {
        QString password(GENERATED_PASSWORD_LENGTH, Qt::Uninitialized);
        for (QChar& c : password)
            c = alphabet.at(static_cast<int>(random->bounded(static_cast<quint32>(alphabet.size()))));
        bool complete = true;
        for (const QString* set : classes) {
            bool found = false;
            for (QChar c : password)
                found = found || set->contains(c);
            complete = complete && found;
        }
        if (complete)
            return password;
    }
}
