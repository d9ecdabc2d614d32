#pragma once

#include <QString>

// What the record windows tell the user when the data file cannot give them what they asked for.

// A list that cannot be filled, or a record that cannot be read for the view or edit window.
inline const QString LIST_FAILURE_TEXT = QStringLiteral("The Directory is empty.\r\n\r\nUse ADD NAME Option now");
