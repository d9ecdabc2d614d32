#pragma once

class MessageBoxes;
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
    WindowHost& windows;
};
