#include "shell/master_password_window.h"

#include "platform/line_edit_wipe.h"
#include "platform/message_boxes.h"
#include "platform/password_box.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace {

const QString kNotRecoverable = QStringLiteral(
    "A forgotten master password cannot be recovered: nothing but the password opens the book. Printed pages are "
    "not protected.");

QString title(MasterPasswordTask task) {
    switch (task) {
    case MasterPasswordTask::Unlock:
        return QCoreApplication::translate("MasterPasswordWindow", "Unlock");
    case MasterPasswordTask::Set:
        return QCoreApplication::translate("MasterPasswordWindow", "Set Master Password");
    case MasterPasswordTask::Change:
        return QCoreApplication::translate("MasterPasswordWindow", "Change Master Password");
    case MasterPasswordTask::Remove:
        return QCoreApplication::translate("MasterPasswordWindow", "Remove Master Password");
    }
    return {};
}

QString intro(MasterPasswordTask task, const QString& path) {
    switch (task) {
    case MasterPasswordTask::Unlock:
        return QCoreApplication::translate("MasterPasswordWindow",
                                           "The book \"%1\" is protected. Type its master password.")
            .arg(path);
    case MasterPasswordTask::Set:
        return QCoreApplication::translate("MasterPasswordWindow",
                                           "Type the new master password of the book \"%1\" twice.\n\n")
                   .arg(path) +
               kNotRecoverable +
               QCoreApplication::translate(
                   "MasterPasswordWindow",
                   "\n\nThe earlier books kept in the clear (Book, Earlier Books...) are deleted, so that "
                   "no plain copy of the book is kept.");
    case MasterPasswordTask::Change:
        return QCoreApplication::translate("MasterPasswordWindow",
                                           "Type the master password of the book \"%1\", then the new one twice.\n\n")
                   .arg(path) +
               kNotRecoverable;
    case MasterPasswordTask::Remove:
        return QCoreApplication::translate(
                   "MasterPasswordWindow",
                   "Type the master password of the book \"%1\". The book is then written plain: anyone "
                   "who can read the file can read every login.")
            .arg(path);
    }
    return {};
}

} // namespace

MasterPasswordWindow::MasterPasswordWindow(MasterPasswordTask task, const QString& bookPath, MessageBoxes& messages,
                                           SecuritySeams seams, Apply apply, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_seams(seams)
    , m_apply(std::move(apply)) {
    setObjectName(QStringLiteral("masterPasswordWindow"));
    setWindowTitle(title(task));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    introLabel = new QLabel(intro(task, bookPath), this);
    introLabel->setObjectName(QStringLiteral("introLabel"));
    introLabel->setWordWrap(true);
    layout->addWidget(introLabel);

    auto* form = new QFormLayout;
    layout->addLayout(form);
    const bool asksCurrent = task != MasterPasswordTask::Set;
    const bool asksNew = task == MasterPasswordTask::Set || task == MasterPasswordTask::Change;
    auto addRow = [&](const char* name, const QString& label) {
        QLineEdit* box = addPasswordBox(name, label);
        auto* caption = new QLabel(label, this);
        caption->setBuddy(box);
        form->addRow(caption, box);
        return box;
    };
    if (asksCurrent)
        currentBox =
            addRow("currentBox", task == MasterPasswordTask::Change
                                     ? QCoreApplication::translate("MasterPasswordWindow", "C&urrent password:")
                                     : QCoreApplication::translate("MasterPasswordWindow", "Master &password:"));
    if (asksNew) {
        newBox = addRow("newBox", QCoreApplication::translate("MasterPasswordWindow", "&New password:"));
        repeatBox = addRow("repeatBox", QCoreApplication::translate("MasterPasswordWindow", "&Repeat it:"));
        strengthLabel = new QLabel(this);
        strengthLabel->setObjectName(QStringLiteral("strengthLabel"));
        strengthLabel->setWordWrap(true);
        form->addRow(strengthLabel);
        connect(newBox, &QLineEdit::textChanged, this, &MasterPasswordWindow::showStrength);
        showStrength();
    }
    capsLockLabel = new QLabel(QCoreApplication::translate("MasterPasswordWindow", "Caps Lock is on."), this);
    capsLockLabel->setObjectName(QStringLiteral("capsLockLabel"));
    capsLockLabel->hide();
    layout->addWidget(capsLockLabel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    okButton = buttons->button(QDialogButtonBox::Ok);
    okButton->setObjectName(QStringLiteral("okButton"));
    cancelButton = buttons->button(QDialogButtonBox::Cancel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &MasterPasswordWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &MasterPasswordWindow::reject);
    (currentBox ? currentBox : newBox)->setFocus();
}

MasterPasswordWindow::~MasterPasswordWindow() {
    wipeLineEdits(*this); // what was typed and not taken (the window was cancelled)
}

QLineEdit* MasterPasswordWindow::addPasswordBox(const char* name, const QString& label) {
    // Never copied (it has no clipboard for secrets), nor offered as the primary selection while the eye shows it.
    auto* box = new PasswordBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(INT_MAX);
    box->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    box->installEventFilter(this);
    return box;
}

void MasterPasswordWindow::showStrength() {
    const PasswordStrength strength = m_seams.strength.estimate(newBox->text());
    QString text = QCoreApplication::translate("MasterPasswordWindow", "Strength: %1 (%2 bits).")
                       .arg(strength.words)
                       .arg(qRound(strength.bits));
    if (strength.bits < ADVISED_MASTER_PASSWORD_BITS)
        text +=
            QCoreApplication::translate("MasterPasswordWindow", " A master password of at least %1 bits is advised.")
                .arg(qRound(ADVISED_MASTER_PASSWORD_BITS));
    strengthLabel->setText(text);
}

void MasterPasswordWindow::refreshCapsLock() {
    capsLockLabel->setVisible(m_seams.capsLock.isOn());
}

bool MasterPasswordWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusIn)
        refreshCapsLock();
    return QDialog::eventFilter(watched, event);
}

void MasterPasswordWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    refreshCapsLock();
}

void MasterPasswordWindow::accept() {
    for (QLineEdit* box : {currentBox, newBox, repeatBox}) {
        if (box && box->text().isEmpty()) {
            m_messages.info(
                QCoreApplication::translate("MasterPasswordWindow", "The master password may not be empty."));
            box->setFocus();
            return;
        }
    }
    if (newBox && newBox->text() != repeatBox->text()) {
        m_messages.info(QCoreApplication::translate(
            "MasterPasswordWindow", "The two new passwords differ: type the same password in both boxes."));
        wipeLineEdit(*repeatBox);
        repeatBox->setFocus();
        return;
    }
    // Taken out of its box, the current password is the only copy, which the store wipes once the key is derived;
    // the new one stays in its boxes for another try and is wiped with them.
    MasterPasswords passwords{currentBox ? takeLineEditText(*currentBox) : QString(),
                              newBox ? newBox->text() : QString()};
    const MasterPasswordOutcome outcome = m_apply(std::move(passwords));
    if (outcome == MasterPasswordOutcome::TryAgain && currentBox) {
        currentBox->setFocus();
        return;
    }
    wipeLineEdits(*this);
    if (outcome == MasterPasswordOutcome::Done)
        QDialog::accept();
    else
        reject();
}

MasterPasswordOutcome outcomeOfPasswordCheck(const StoreError& error, MessageBoxes& messages) {
    if (error.kind == StoreError::Kind::None)
        return MasterPasswordOutcome::Done;
    messages.info(error.message);
    const bool again = error.kind == StoreError::Kind::WrongPassword || error.kind == StoreError::Kind::EmptyPassword;
    return again ? MasterPasswordOutcome::TryAgain : MasterPasswordOutcome::GiveUp;
}
