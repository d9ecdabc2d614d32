#pragma once

#include <QString>

// How hard a password is to guess: an estimate in bits and the words that say it.
struct PasswordStrength {
    double bits = 0;
    QString words; // "very weak", "weak", "fair", "strong", "very strong"
};

// Below this many bits the master-password windows warn (and still allow the password).
inline constexpr double ADVISED_MASTER_PASSWORD_BITS = 60;

// The words for an estimate of so many bits.
QString strengthWords(double bits);

// Estimates the strength of a password as it is typed. Tests put a stand-in in its place.
class StrengthMeter {
public:
    virtual ~StrengthMeter() = default;
    virtual PasswordStrength estimate(const QString& password) const = 0;
};

// The estimate of libzxcvbn (patterns, dictionaries, keyboard walks), not a rule of our own.
class ZxcvbnStrengthMeter : public StrengthMeter {
public:
    PasswordStrength estimate(const QString& password) const override;
};

// Whether Caps Lock is on, where the platform tells it. Tests set it.
class CapsLockState {
public:
    virtual ~CapsLockState() = default;
    virtual bool isOn() const = 0;
};

// Under X11, the keyboard's locked modifiers from the XKB state; false on any other platform.
class PlatformCapsLockState : public CapsLockState {
public:
    bool isOn() const override;
};

// The seams of the master-password windows, as the frame hands them on.
struct SecuritySeams {
    const StrengthMeter& strength;
    const CapsLockState& capsLock;
};
