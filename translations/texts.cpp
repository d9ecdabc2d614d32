#include "translations/texts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace {
const QString kFolder = QStringLiteral(":/varnolet/translations");
const QString kName = QStringLiteral("varnolet");
} // namespace

bool installTexts(QCoreApplication& app, const QLocale& locale) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(locale, kName, QStringLiteral("_"), kFolder) &&
        !translator->load(QLocale(QLocale::English), kName, QStringLiteral("_"), kFolder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
