#pragma once

class Clock;
class DesktopOpener;
class KeyValueSource;
class LinePrinter;
class MessageBoxes;
class PrintProgress;
class ProgramLauncher;
class RecordFile;
class RecordRewriter;
class SelectionState;
class WindowHost;

// The services a window gets from the frame that opens it. Nothing else is shared between windows.
struct AppContext {
    SelectionState& selection;
    RecordFile& recordFile;
    RecordRewriter& rewriter;
    MessageBoxes& messages;
    LinePrinter& printer;
    PrintProgress& progress;
    Clock& clock;
    WindowHost& windows;
    DesktopOpener& desktop;
    KeyValueSource& keyValues;
    ProgramLauncher& launcher;
};
