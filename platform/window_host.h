#pragma once

// The key of a kind of child window the frame can host, each open at most once at a time. The kinds themselves are
// listed with the windows (windows/window_kinds.h); the platform needs only the key.
enum class ChildKind : int;

// What a child window may ask of the frame that hosts it.
class WindowHost {
public:
    virtual ~WindowHost() = default;

    // Opens a window of that kind inside the frame; does nothing when one is already open (it is neither reloaded
    // nor brought forward).
    virtual void openChild(ChildKind kind) = 0;
    // Makes the open window of that kind the active child; does nothing when none is open.
    virtual void bringToFront(ChildKind kind) = 0;
    virtual bool isOpen(ChildKind kind) const = 0;
    // Closes the open window of that kind; does nothing when none is open.
    virtual void closeChild(ChildKind kind) = 0;
    // A change of the book was filed and its closing message said so: the frame looks for the copies a sync tool
    // may have left beside the book (shell/copy_merge_command.h).
    virtual void changeFiled() {}
};
