#include "platform/security_seams.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>

#include <sodium.h>
#include <xcb/xcb.h>
// The XKB header names a member "explicit", a C++ keyword.
#define explicit dont_use_cxx_explicit
#include <xcb/xkb.h>
#undef explicit
#include <zxcvbn.h>

#include <cstdlib>

QString strengthWords(double bits) {
    if (bits < 28)
        return QCoreApplication::translate("SecuritySeams", "very weak");
    if (bits < 36)
        return QCoreApplication::translate("SecuritySeams", "weak");
    if (bits < ADVISED_MASTER_PASSWORD_BITS)
        return QCoreApplication::translate("SecuritySeams", "fair");
    if (bits < 128)
        return QCoreApplication::translate("SecuritySeams", "strong");
    return QCoreApplication::translate("SecuritySeams", "very strong");
}

PasswordStrength ZxcvbnStrengthMeter::estimate(const QString& password) const {
    QByteArray bytes = password.toUtf8();
    const double bits = ZxcvbnMatch(bytes.constData(), nullptr, nullptr);
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    return {bits, strengthWords(bits)};
}

bool PlatformCapsLockState::isOn() const {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The toolkit has readied the XKB extension on its connection already; asking again is harmless.
    free(xcb_xkb_use_extension_reply(
        connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION), nullptr));
    xcb_xkb_get_state_reply_t* state =
        xcb_xkb_get_state_reply(connection, xcb_xkb_get_state(connection, XCB_XKB_ID_USE_CORE_KBD), nullptr);
    if (!state)
        return false;
    const bool on = (state->lockedMods & XCB_MOD_MASK_LOCK) != 0;
    free(state);
    return on;
}
