#pragma once

#include "platform/secret_line_edit.h"

#include <QKeySequence>

// Shows or hides the password while its box has the focus.
inline const QKeySequence REVEAL_SHORTCUT(Qt::CTRL | Qt::SHIFT | Qt::Key_P);

// A password box: a secret box (SecretLineEdit::Copies::Secret) whose text is hidden, with the eye that shows it
// while the user wants to read it (also by REVEAL_SHORTCUT while the box has the focus), which the box's accessible
// description names. Every password box of the program is one: the record windows' and the master-password windows'.
class PasswordBox : public SecretLineEdit {
    Q_OBJECT
public:
    explicit PasswordBox(QWidget* parent = nullptr);
};
