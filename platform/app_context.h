#pragma once

#include "platform/platform_services.h"

#include <functional>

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
    // Whether the book holds a record's extras (notes, more web locations, own fields, tags): it is protected.
    std::function<bool()> bookHoldsExtras;
};
