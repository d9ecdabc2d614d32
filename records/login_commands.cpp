#include "records/login_commands.h"

#include "platform/app_context.h"
#include "platform/desktop_opener.h"
#include "platform/menu_command.h"
#include "platform/message_boxes.h"
#include "platform/secret_clipboard.h"
#include "platform/secret_line_edit.h"
#include "platform/twips.h"
#include "records/web_location.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <chrono>
#include <utility>

LoginCommands::LoginCommands(QWidget* window, AppContext& context, RecordSource source, const QRect& notePlace,
                             bool withOpen)
    : QObject(window)
    , m_context(context)
    , m_source(std::move(source)) {
    menu = new QMenu(QCoreApplication::translate("LoginCommands", "Login"), window);
    menu->setObjectName(QStringLiteral("loginMenu"));
    menuAction()->setObjectName(QStringLiteral("xlogin"));

    copyUserName = addMenuCommand(menu, "copyUserName", QCoreApplication::translate("LoginCommands", "Copy User Name"),
                                  this, [this] {
                                      copyField(static_cast<int>(RecordField::UserName),
                                                QCoreApplication::translate("LoginCommands", "User name"));
                                  });
    copyUserName->setShortcut(COPY_USER_NAME_SHORTCUT);
    copyPassword = addMenuCommand(menu, "copyPassword", QCoreApplication::translate("LoginCommands", "Copy Password"),
                                  this, [this] {
                                      copyField(static_cast<int>(RecordField::Password),
                                                QCoreApplication::translate("LoginCommands", "Password"));
                                  });
    copyPassword->setShortcut(COPY_PASSWORD_SHORTCUT);
    if (withOpen) {
        openWebLocation =
            addMenuCommand(menu, "openWebLocation", QCoreApplication::translate("LoginCommands", "Open Web Location"),
                           this, &LoginCommands::openLocation);
        openWebLocation->setShortcut(OPEN_WEB_LOCATION_SHORTCUT);
    }
    // The frame hides the menu of every window but the active one; its commands' keys go with it, so that two
    // open windows never share a key.
    connect(menuAction(), &QAction::visibleChanged, this, [this] {
        for (QAction* command : menu->actions())
            command->setEnabled(menuAction()->isVisible());
    });

    note = new QLabel(window);
    note->setObjectName(QStringLiteral("loginNote"));
    note->setAccessibleName(QCoreApplication::translate("LoginCommands", "Login note"));
    placeTwips(note, notePlace);
    // A note that says when the clipboard clears must not outlast the copy.
    connect(&m_context.platform.clipboard, &SecretClipboard::cleared, this, [this] {
        if (!m_copyAnnounced)
            return;
        m_copyAnnounced = false;
        say(QCoreApplication::translate("LoginCommands", "The clipboard was cleared."));
    });
}

QAction* LoginCommands::menuAction() const {
    return menu->menuAction();
}

void LoginCommands::addToContextMenu(QWidget* widget) {
    auto* box = qobject_cast<QLineEdit*>(widget);
    if (!box)
        return;
    // The password box copies to the clipboard for secrets by itself; the note says so as for "Copy Password".
    if (auto* secret = qobject_cast<SecretLineEdit*>(box))
        connect(secret, &SecretLineEdit::copiedToSecretClipboard, this,
                [this] { announceCopy(QCoreApplication::translate("LoginCommands", "Password")); });
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) {
        QMenu* context = createBoxContextMenu(box);
        context->addSeparator();
        context->addAction(copyUserName);
        context->addAction(copyPassword);
        context->setAttribute(Qt::WA_DeleteOnClose);
        context->popup(box->mapToGlobal(at));
    });
}

std::optional<QString> LoginCommands::field(int position) {
    const std::optional<Record> record = m_source();
    if (!record) {
        m_context.platform.messages.info(
            QCoreApplication::translate("LoginCommands", "Choose a record in the list first."));
        return std::nullopt;
    }
    return (*record)[position];
}

void LoginCommands::copyField(int position, const QString& what) {
    const std::optional<QString> text = field(position);
    if (!text)
        return;
    SecretClipboard& clipboard = m_context.platform.clipboard;
    if (!clipboard.copy(*text)) {
        m_context.platform.messages.info(
            QCoreApplication::translate("LoginCommands", "%1 not copied: the clipboard is not available.").arg(what));
        return;
    }
    announceCopy(what);
}

void LoginCommands::announceCopy(const QString& what) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_context.platform.clipboard.delay()).count();
    say(QCoreApplication::translate("LoginCommands", "%1 copied; the clipboard clears in %2 s").arg(what).arg(seconds));
    m_copyAnnounced = true;
}

void LoginCommands::openLocation() {
    const std::optional<QString> location = field(static_cast<int>(RecordField::WebLocation));
    if (!location)
        return;
    const WebLocationCheck check = checkWebLocation(*location);
    if (!check.refusal.isEmpty()) {
        m_context.platform.messages.info(check.refusal);
        return;
    }
    if (!m_context.platform.desktop.open(check.address))
        m_context.platform.messages.info(
            QCoreApplication::translate("LoginCommands", "The desktop did not open the web location."));
}

// Shown in the note and handed to assistive technology as an alert, so a screen reader says it without the focus
// moving.
void LoginCommands::say(const QString& text) {
    note->setText(text);
    note->setAccessibleDescription(text);
    QAccessibleEvent alert(note, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
