#pragma once

#include "platform/window_host.h"

// The child windows the frame can host (ChildKind is the platform's key for them). Each kind is open at most once
// at a time.
enum class ChildKind : int {
    Help,     // HelpWindow
    Select,   // SelectWindow
    View,     // ViewWindow
    Add,      // AddWindow
    EditList, // EditListWindow
    Edit,     // EditWindow
    Print,    // PrintWindow
    Welcome,  // WelcomeWindow
    About,    // AboutWindow
    Check,    // CheckBookWindow ("Check Book..." in the Book menu)
};

// The old names of the windows and their controls. They live on only as each one's object name (so that tests, tools
// and a screen reader's scripts can still find "Form5" or "Text1(3)"); in the code each has a role name.
//
//   old name            class or member
//   MDIForm1            MainFrame
//   frmAgree            LicenseWindow
//     Label1, Label2    titleLabel, instructionLabel
//     Text1             termsBox
//     Option1, Option2  acceptOption, declineOption
//     Command1          nextButton ("Next >"), pressed: decide()
//     Command2          cancelButton
//   frmWelcome          WelcomeWindow
//     Label3, Label5    titleLabel, versionLabel
//     Label4, Label1    copyrightLabel, makerLabel
//     Picture1          picture
//   frmHelp1            HelpWindow
//     Label3, lblLink   softwareLabel, softwareLink
//     Label4, Label5    designerLabel, questionsLabel
//     Label6..Label9    makerLabel, streetLabel, townLabel, telephoneLabel
//   frmAbout            AboutWindow
//     picIcon           logoPicture
//     lblTitle          titleLabel
//     lblVersion        versionLabel
//     lblDescription    descriptionLabel
//     lblLink           webLink
//     Line1(0), (1)     separatorLines[0], [1]
//     lblDisclaimer     disclaimerLabel
//     cmdOK             okButton, pressed: returnToWelcome()
//     cmdSysInfo        systemInfoButton, pressed: showSystemInfo()
//   Form5               SelectWindow; Command1 continueButton, pressed: viewRecord()
//   Form2               EditListWindow; Command1 continueButton, pressed: editRecord()
//   Form6               PrintWindow
//     Command4          printSingleButton, pressed: printSingle()
//     Command3          printAllButton, pressed: printAll()
//     S(0)              promptLabel
//   Form5, Form2 and Form6, their base ListWindow:
//     Text1             recordList
//     Text2             numberBox
//     Label1(1)         titleLabel
//     Label1(0)         promptLabel
//     Label2            noteLabel
//   Form1               ViewWindow; Label2 titleLabel
//   Form8               AddWindow
//     Label1(0)         titleLabel
//     Command1          fileButton ("File Information"), pressed: fileInformation()
//     Label2            warningLabel
//   Form4               EditWindow
//     Label2            titleLabel
//     Command1          saveButton
//     Command4          deleteButton
//   Form1, Form8 and Form4, their RecordFieldPanel:
//     Text1(k)          fieldBoxes[k], the box of field k (0..10)
//     Label1(1..11)     fieldLabels[k], the label of field k; the label numbers keep their old order
//   xform5, xform2, xform6, xexit1, xform8, xform4, mnuExit
//                       each window's "Exit": ChildWindow::exitAction()
//   xfrmhelp1, xselect, xadd, xedit, xsort, xabout, xexit
//                       the frame's menu commands (object names only)
