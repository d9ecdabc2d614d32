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
        return new Form8(context);
    case ChildKind::Select:
        return new Form5(context);
    case ChildKind::View:
        return new Form1(context);
    case ChildKind::EditList:
        return new Form2(context);
    case ChildKind::Edit:
        return new Form4(context);
    case ChildKind::Print:
        return new Form6(context);
    case ChildKind::Help:
        return new frmHelp1(context);
    case ChildKind::Welcome:
        return new frmWelcome(context);
    case ChildKind::About:
        return new frmAbout(context);
    }
    return nullptr;
}
