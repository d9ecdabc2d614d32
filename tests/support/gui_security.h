#pragma once

#include "platform/security_seams.h"

// Stands in for the strength estimate: ten bits a character, so a test knows what each password scores.
class FakeStrengthMeter : public StrengthMeter {
public:
    PasswordStrength estimate(const QString& password) const override {
        const double bits = 10.0 * password.size();
        return {bits, strengthWords(bits)};
    }
};

// Caps Lock as the test sets it.
class FakeCapsLock : public CapsLockState {
public:
    bool isOn() const override { return on; }
    bool on = false;
};
