#pragma once

#include "platform/window_host.h"

// The child windows the frame can host (ChildKind is the platform's key for them). Each kind is open at most once
// at a time.
enum class ChildKind : int {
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
