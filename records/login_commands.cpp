#include "records/login_commands.h"

#include "platform/app_context.h"
#include "platform/desktop_opener.h"
#include "platform/menu_command.h"
#include "platform/message_boxes.h"
#include "platform/secret_clipboard.h"
#include "platform/secret_line_edit.h"
#include "platform/twips.h"
#include "records/web_location.h"
#include "store/clock.h"
#include "store/one_time_code.h"
#include "store/protected_book.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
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
    copyOneTimeCode =
        addMenuCommand(menu, "copyOneTimeCode", QCoreApplication::translate("LoginCommands", "Copy One-Time Code"),
                       this, &LoginCommands::copyCode);
    copyOneTimeCode->setShortcut(COPY_ONE_TIME_CODE_SHORTCUT);
    if (withOpen) {
        // The record's web locations, one entry each: the Web Location field's first, with its key, then the
        // further ones of a protected book's record, filled in from the record as the menu opens.
        webLocationsMenu = new QMenu(QCoreApplication::translate("LoginCommands", "Open Web Location"), window);
        webLocationsMenu->setObjectName(QStringLiteral("openWebLocationMenu"));
        webLocationsMenu->menuAction()->setObjectName(QStringLiteral("xopenweblocation"));
        menu->addMenu(webLocationsMenu);
        openWebLocation = addMenuCommand(webLocationsMenu, "openWebLocation", fieldLabel(int(RecordField::WebLocation)),
                                         this, [this] { openLocation(-1); });
        openWebLocation->setShortcut(OPEN_WEB_LOCATION_SHORTCUT);
        connect(webLocationsMenu, &QMenu::aboutToShow, this, &LoginCommands::fillWebLocations);
    }
    // The frame hides the menu of every window but the active one; its commands' keys go with it, so that two
    // open windows never share a key.
    connect(menuAction(), &QAction::visibleChanged, this, &LoginCommands::updateCommands);
    updateCommands();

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

void LoginCommands::updateCommands() {
    const std::optional<Record> record = m_source ? m_source() : std::nullopt;
    m_hasCode = record && readOneTimeCode(record->extras.oneTimeCode).code.has_value();
    const bool shown = menuAction()->isVisible();
    QList<QAction*> commands = menu->actions();
    if (webLocationsMenu)
        commands += webLocationsMenu->actions();
    for (QAction* command : std::as_const(commands))
        command->setEnabled(shown && (command != copyOneTimeCode || m_hasCode));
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
        connect(secret, &SecretLineEdit::copiedToSecretClipboard, this, [this] {
            announceCopy(QCoreApplication::translate("LoginCommands", "Password"),
                         m_context.platform.clipboard.delay());
        });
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
    announceCopy(what, clipboard.delay());
}

void LoginCommands::copyCode() {
    const std::optional<Record> record = m_source();
    OneTimeCodeReading read = readOneTimeCode(record ? record->extras.oneTimeCode : QString());
    if (!read.code) {
        updateCommands();
        return;
    }
    const qint64 now = m_context.platform.clock.nowUtc().toMSecsSinceEpoch();
    QString code = oneTimeCodeAt(*read.code, now);
    const std::chrono::milliseconds untilChange(oneTimeCodeMsLeft(*read.code, now));
    SecretClipboard& clipboard = m_context.platform.clipboard;
    const std::chrono::milliseconds clearAfter = std::min(clipboard.delay(), untilChange);
    const QString what = QCoreApplication::translate("LoginCommands", "One-time code");
    const bool copied = !code.isEmpty() && clipboard.copyClearingAfter(code, clearAfter);
    wipeText(code);
    wipeBytes(read.code->secret.data(), read.code->secret.size());
    if (!copied) {
        m_context.platform.messages.info(
            QCoreApplication::translate("LoginCommands", "%1 not copied: the clipboard is not available.").arg(what));
        return;
    }
    announceCopy(what, clearAfter);
}

void LoginCommands::announceCopy(const QString& what, std::chrono::milliseconds clearAfter) {
    // Rounded up, as the view window counts a code's seconds left.
    const auto seconds = (clearAfter.count() + 999) / 1000;
    say(QCoreApplication::translate("LoginCommands", "%1 copied; the clipboard clears in %2 s").arg(what).arg(seconds));
    m_copyAnnounced = true;
}

void LoginCommands::announceCopy(const QString& what) {
    announceCopy(what, m_context.platform.clipboard.delay());
}

void LoginCommands::fillWebLocations() {
    for (QAction* entry : webLocationsMenu->actions())
        if (entry != openWebLocation) {
            webLocationsMenu->removeAction(entry);
            entry->deleteLater();
        }
    const std::optional<Record> record = m_source();
    if (!record)
        return;
    const QStringList& further = record->extras.webLocations;
    for (qsizetype k = 0; k < further.size(); ++k) {
        // Named as the panel names its box; the address shows as far as a menu entry reasonably can.
        const QString text =
            QCoreApplication::translate("LoginCommands", "Web location %1: %2").arg(k + 2).arg(menuText(further[k]));
        QAction* entry =
            addMenuCommand(webLocationsMenu, "openFurtherWebLocation", text, this, [this, k] { openLocation(int(k)); });
        entry->setObjectName(QStringLiteral("openWebLocation(%1)").arg(k));
    }
}

// A web location as a menu entry shows it: at most 60 characters, no line breaks, an ampersand as itself.
QString LoginCommands::menuText(const QString& location) {
    constexpr qsizetype kShown = 60;
    QString shown = location.left(kShown + 1);
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    if (shown.size() > kShown)
        shown = shown.left(kShown - 1) + QChar(0x2026);
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void LoginCommands::openLocation(int further) {
    std::optional<QString> location;
    if (further < 0) {
        location = field(static_cast<int>(RecordField::WebLocation));
    } else if (const std::optional<Record> record = m_source()) {
        // The record may have changed since the menu was filled: a location no longer there opens nothing.
        if (further >= record->extras.webLocations.size())
            return;
        location = record->extras.webLocations[further];
    }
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
