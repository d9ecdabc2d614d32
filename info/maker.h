#pragma once

#include <QString>

// Who makes the program, as the welcome, help and about windows name them. Plainly invented: the address is one
// reserved for examples and the telephone number one kept for fiction.
inline const QString MAKER_NAME = QStringLiteral("Varnolet Project");
inline const QString MAKER_COPYRIGHT = QStringLiteral("Copyright \u00A9 2026 Varnolet Project");
inline const QString MAKER_STREET = QStringLiteral("100 Example Street");
inline const QString MAKER_TOWN = QStringLiteral("Exampleton, EX 00000");
inline const QString MAKER_TELEPHONE = QStringLiteral("Telephone 555-0142");
// The program's own page, and the page of the maker's other programs.
inline const QString MAKER_WEB_ADDRESS = QStringLiteral("https://www.example.org/varnolet/");
inline const QString MAKER_SOFTWARE_ADDRESS = QStringLiteral("https://www.example.org/software/");
inline const QString MAKER_DESIGNER_LINE =
    QStringLiteral(QT_TRANSLATE_NOOP("Maker", "3. This program was designed by the Varnolet Project."));
inline const QString MAKER_DISTRIBUTION_NOTICE = QStringLiteral(
    QT_TRANSLATE_NOOP("Maker", "Varnolet may be copied and given away freely; it comes with no warranty of any kind."));
