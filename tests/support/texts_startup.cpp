#include "translations/texts.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
// English whatever the machine's language, so that the tests compare with the English texts.
void installEnglishTexts() {
    if (!installTexts(*QCoreApplication::instance(), QLocale(QLocale::English)))
        qFatal("The English texts are not built into the program.");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installEnglishTexts)
