#pragma once

#include "platform/platform_services.h"

class RecordFile;
class RecordRewriter;
class SelectionState;
class WindowHost;

// The services a window gets from the frame that opens it. Nothing else is shared between windows.
struct AppContext {
    SelectionState& selection;
    RecordFile& recordFile;
    RecordRewriter& rewriter;
    WindowHost& windows;
    PlatformServices platform;
};
