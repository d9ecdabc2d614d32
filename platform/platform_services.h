#pragma once

class Clock;
class LinePrinter;
class MessageBoxes;

// The outside world as the frame hands it on to its windows: the real adapters in the program, recording stand-ins
// in tests.
struct PlatformServices {
    MessageBoxes& messages;
    LinePrinter& printer;
    Clock& clock;
};
