#pragma once

class QAccessibleEvent;

// Where accessibility events go once the program has looked them over.
using AccessibilityEventSink = void (*)(QAccessibleEvent* event);

// Installs the program's own accessibility, after the QApplication exists and before any window: the text boxes'
// interfaces (LineEditAccessible) and a guard on every event on its way to the platform's accessibility bridge. The
// guard
//  - replaces the text of every text event of a box that hides a password by bullets (drops it when the box echoes
//    nothing), so that no listener hears a hidden password typed, deleted, filled in or cleared;
//  - hands on a box's caret and selection news that come before the box's focus only after the focus, so that a
//    reader announces the box it was tabbed into;
//  - drops the focus news of a window inside the frame when the focus was in it already, so that a reader
//    announces the window when it opens or becomes active, not at every move within it, and the selection news of
//    a box the focus has left.
// Calling it again changes nothing.
void installAccessibility();

// Sends the guarded events to sink in place of the platform's bridge (tests record what would have reached the
// accessibility bus); nullptr sends them to the bridge again.
void setAccessibilitySink(AccessibilityEventSink sink);
