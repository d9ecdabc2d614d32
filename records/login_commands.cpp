#include "records/login_commands.h"

#include "platform/app_context.h"
#include "platform/desktop_opener.h"
#include "platform/menu_command.h"
#include "platform/message_boxes.h"
#include "platform/secret_clipboard.h"
#include "platform/twips.h"
#include "records/web_location.h"

#include <QAccessible>
#include <QAction>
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
    menu = new QMenu(QStringLiteral("Login"), window);
    menu->setObjectName(QStringLiteral("loginMenu"));
    menuAction()->setObjectName(QStringLiteral("xlogin"));

    copyUserName = addMenuCommand(menu, "copyUserName", QStringLiteral("Copy User Name"), this, [this] {
        copyField(static_cast<int>(RecordField::UserName), QStringLiteral("User name"));
    });
    copyUserName->setShortcut(COPY_USER_NAME_SHORTCUT);
    copyPassword = addMenuCommand(menu, "copyPassword", QStringLiteral("Copy Password"), this, [this] {
        copyField(static_cast<int>(RecordField::Password), QStringLiteral("Password"));
    });
    copyPassword->setShortcut(COPY_PASSWORD_SHORTCUT);
    if (withOpen) {
        openWebLocation = addMenuCommand(menu, "openWebLocation", QStringLiteral("Open Web Location"), this,
                                         &LoginCommands::openLocation);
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
    note->setAccessibleName(QStringLiteral("Login note"));
    placeTwips(note, notePlace);
}

QAction* LoginCommands::menuAction() const {
    return menu->menuAction();
}

void LoginCommands::addToContextMenu(QWidget* widget) {
    auto* box = qobject_cast<QLineEdit*>(widget);
    if (!box)
        return;
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint& at) {
        QMenu* context = box->createStandardContextMenu();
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
        m_context.platform.messages.info(QStringLiteral("Choose a record in the list first."));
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
        m_context.platform.messages.info(QStringLiteral("%1 not copied: the clipboard is not available.").arg(what));
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(clipboard.delay()).count();
    say(QStringLiteral("%1 copied; the clipboard clears in %2 s").arg(what).arg(seconds));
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
        m_context.platform.messages.info(QStringLiteral("The desktop did not open the web location."));
}

// Shown in the note and handed to assistive technology as an alert, so a screen reader says it without the focus
// moving.
void LoginCommands::say(const QString& text) {
    note->setText(text);
    note->setAccessibleDescription(text);
    QAccessibleEvent alert(note, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
