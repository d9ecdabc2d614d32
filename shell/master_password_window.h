#pragma once

#include "platform/security_seams.h"
#include "store/store_result.h"

#include <QDialog>

#include <functional>

class MessageBoxes;

class MessageBoxes;
class QLabel;
class QLineEdit;
class QPushButton;

// What the master-password window is asked for.
enum class MasterPasswordTask { Unlock, Set, Change, Remove };

// The passwords typed: the current one (unlock, change, remove) and the new one (set, change).
struct MasterPasswords {
    QString current;
    QString replacement;
};

// What became of the task when OK was pressed: done (the window closes), try again (the current password is asked
// again), or given up (the window closes, nothing done).
enum class MasterPasswordOutcome { Done, TryAgain, GiveUp };

// What a store call that checked a typed master password gives the window: done when it succeeded; otherwise its
// message is shown, and a wrong or empty password may be typed again while anything else gives up.
MasterPasswordOutcome outcomeOfPasswordCheck(const StoreError& error, MessageBoxes& messages);

// The one window that asks for a master password: to unlock the book, or to set, change or remove its master
// password. Every box hides its text behind the eye; the new password is asked twice, with its strength shown as
// it is typed; Caps Lock is pointed out where the platform tells it. An empty password is refused in the window.
class MasterPasswordWindow : public QDialog {
    Q_OBJECT
public:
    using Apply = std::function<MasterPasswordOutcome(MasterPasswords)>;

    // bookPath: the book, named in the window. apply: does the task; it speaks to the user itself.
    MasterPasswordWindow(MasterPasswordTask task, const QString& bookPath, MessageBoxes& messages, SecuritySeams seams,
                         Apply apply, QWidget* parent = nullptr);
    ~MasterPasswordWindow() override;

    QLabel* introLabel = nullptr;
    QLineEdit* currentBox = nullptr; // unlock, change, remove
    QLineEdit* newBox = nullptr;     // set, change
    QLineEdit* repeatBox = nullptr;  // set, change
    QLabel* strengthLabel = nullptr; // set, change
    QLabel* capsLockLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    // Shows or hides the Caps Lock warning from the platform's state.
    void refreshCapsLock();

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* addPasswordBox(const char* name, const QString& label);
    void showStrength();

    MessageBoxes& m_messages;
    SecuritySeams m_seams;
    Apply m_apply;
};
