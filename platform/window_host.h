#pragma once

// The child windows the frame can host. Each kind is open at most once at a time.
enum class ChildKind {
    Help,     // frmHelp1
    Select,   // Form5
    View,     // Form1
    Add,      // Form8
    EditList, // Form2
    Edit,     // Form4
    Print,    // Form6
    Welcome,  // frmWelcome
    About,    // frmAbout
};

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
};
