#pragma once

#include "store/protected_book.h"

#include <optional>

class CapsLockState;
class Clock;
class DesktopOpener;
class FileChooser;
class KeyValueSource;
class LinePrinter;
class MessageBoxes;
class PrintProgress;
class ProgramLauncher;
class SecretClipboard;
class StrengthMeter;

// The outside world as the frame hands it on to its windows: the real adapters in the program, recording stand-ins
// in tests.
struct PlatformServices {
    MessageBoxes& messages;
    LinePrinter& printer;
    PrintProgress& progress;
    Clock& clock;
    DesktopOpener& desktop;
    KeyValueSource& keyValues;
    ProgramLauncher& launcher;
    SecretClipboard& clipboard;
    // The file choosers of import and export.
    FileChooser& files;
    // The master-password windows' strength estimate and Caps Lock state.
    const StrengthMeter& strength;
    const CapsLockState& capsLock;
    // The key-derivation cost of a new master password: none for the calibrated one; tests give small costs.
    std::optional<KdfCost> kdfCost;
};
