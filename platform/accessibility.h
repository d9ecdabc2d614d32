#pragma once

// Installs the program's own accessibility, after the QApplication exists and before any window: the text boxes'
// interfaces (LineEditAccessible) and a guard on every event on its way to the platform's accessibility bridge,
// through the toolkit's public interface only. The guard hands what it lets through to the update handler installed
// before it, or with none to the bridge. It
//  - replaces the text of every text event of a box that hides a password by bullets (drops it when the box echoes
//    nothing), so that no listener hears a hidden password typed, deleted, filled in or cleared;
//  - hands on a box's caret and selection news that come before the box's focus only after the focus, so that a
//    reader announces the box it was tabbed into; when no focus event follows in the same turn of the event loop
//    (the box had the focus already), at the end of that turn;
//  - drops the focus news of a window inside the frame when the focus was in it already, so that a reader
//    announces the window when it opens or becomes active, not at every move within it, and the selection news of
//    a box the focus has left.
// Calling it again changes nothing while the guard is the installed handler.
void installAccessibility();
