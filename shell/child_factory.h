#pragma once

#include "platform/window_host.h"

class ChildWindow;
struct AppContext;

// Builds the window of a kind, ready for the frame to host; nullptr for a kind the program has no window for yet,
// in which case its command opens nothing. The one place that knows which class is which kind.
ChildWindow* createChild(ChildKind kind, AppContext& context);
