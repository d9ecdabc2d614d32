#include "shell/child_factory.h"

#include "records/add_window.h"

ChildWindow* createChild(ChildKind kind, AppContext& context) {
    switch (kind) {
    case ChildKind::Add:
        return new Form8(context);
    case ChildKind::Help:
    case ChildKind::Select:
    case ChildKind::View:
    case ChildKind::EditList:
    case ChildKind::Edit:
    case ChildKind::Print:
    case ChildKind::Welcome:
    case ChildKind::About:
        return nullptr;
    }
    return nullptr;
}
