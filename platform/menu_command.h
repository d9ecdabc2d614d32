#pragma once

#include <QAction>
#include <QObject>
#include <QString>

#include <utility>

// Adds a command to a menu or to the menu bar: an action with its text and its object name (what the tests, the
// screen-reader test and the old names find it by), that calls `run` on `receiver` when chosen. Every menu command
// of the program is made here.
template <typename Menu, typename Receiver, typename Run>
QAction* addMenuCommand(Menu* menu, const char* name, const QString& text, const Receiver* receiver, Run run) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    QObject::connect(action, &QAction::triggered, receiver, std::move(run));
    return action;
}
