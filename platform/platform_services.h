#pragma once

class Clock;
class DesktopOpener;
class KeyValueSource;
class LinePrinter;
class MessageBoxes;
class PrintProgress;
class ProgramLauncher;
class SecretClipboard;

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
};
