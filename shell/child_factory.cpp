#include "shell/child_factory.h"

#include "info/about_window.h"
#include "info/help_window.h"
#include "info/welcome_window.h"
#include "records/add_window.h"
#include "records/edit_list_window.h"
#include "records/edit_window.h"
#include "records/print_window.h"
#include "records/select_window.h"
#include "records/view_window.h"

ChildWindow* createChild(ChildKind kind, AppContext& context) {
    switch (kind) {
    case ChildKind::Add:
        return new AddWindow(context);
    case ChildKind::Select:
        return new SelectWindow(context);
    case ChildKind::View:
        return new ViewWindow(context);
    case ChildKind::EditList:
        return new EditListWindow(context);
    case ChildKind::Edit:
        return new EditWindow(context);
    case ChildKind::Print:
        return new PrintWindow(context);
    case ChildKind::Help:
        return new HelpWindow(context);
    case ChildKind::Welcome:
        return new WelcomeWindow(context);
    case ChildKind::About:
        return new AboutWindow(context);
    case ChildKind::Check:
        return nullptr; // built by the frame, with the choices it keeps for the run (MainFrame::checkBook)
    }
    return nullptr;
}
