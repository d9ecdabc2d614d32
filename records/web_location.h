#pragma once

#include <QString>

// The longest web location handed to the desktop's opener.
inline constexpr int WEB_LOCATION_MAX_LENGTH = 4096;

// A record's web location checked before it is opened: an http or https address, or a bare host name opened as
// "https://" + it. Anything else is refused, and `refusal` says what was refused.
struct WebLocationCheck {
    QString address; // what to open; empty when refused
    QString refusal; // the message for the user; empty when the address may be opened
};

WebLocationCheck checkWebLocation(const QString& location);
