#include "records/web_location.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString refused(const QString& why) {
    return QCoreApplication::translate("WebLocation", "The web location was not opened: %1").arg(why);
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

} // namespace

WebLocationCheck checkWebLocation(const QString& location) {
    if (location.size() > WEB_LOCATION_MAX_LENGTH)
        return {{},
                refused(QCoreApplication::translate("WebLocation", "it is longer than %1 characters.")
                            .arg(WEB_LOCATION_MAX_LENGTH))};
    // Looked for before the blanks are trimmed: a line feed or tab at either end is refused as well.
    for (QChar c : location)
        if (isControl(c))
            return {{},
                    refused(QCoreApplication::translate("WebLocation", "it holds a control character (U+%1).")
                                .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))))};
    const QString text = location.trimmed();
    if (text.isEmpty())
        return {{}, refused(QCoreApplication::translate("WebLocation", "the Web Location (URL) box is empty."))};

    // A scheme is letters, digits, "+", "-", "." before a colon; "host:8080" is a host with its port.
    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(?![0-9])"));
    const QRegularExpressionMatch scheme = schemePattern.match(text);
    QString candidate = text;
    if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return {{},
                    refused(QCoreApplication::translate("WebLocation",
                                                        "only http and https addresses are opened, not \"%1:\".")
                                .arg(scheme.captured(1).left(40)))};
    } else {
        candidate = QStringLiteral("https://") + text;
    }
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {{}, refused(QCoreApplication::translate("WebLocation", "it is not a web address."))};
    return {url.toString(QUrl::FullyEncoded), {}};
}
