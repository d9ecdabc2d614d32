#pragma once

#include "windows/window_kinds.h"

class ChildWindow;
struct AppContext;

// Builds the window of a kind, ready for the frame to host. The one place that knows which class is which kind.
ChildWindow* createChild(ChildKind kind, AppContext& context);
