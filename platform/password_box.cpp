#include "platform/password_box.h"

#include "platform/line_edit_accessible.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// An eye, open or struck through, drawn here so the program needs no icon theme.
QIcon eyeIcon(bool struck) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2.5));
    QPainterPath outline;
    outline.moveTo(3, 16);
    outline.quadTo(16, 2, 29, 16);
    outline.quadTo(16, 30, 3, 16);
    p.drawPath(outline);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    if (struck)
        p.drawLine(QPointF(6, 27), QPointF(26, 5));
    return QIcon(pixmap);
}

} // namespace

PasswordBox::PasswordBox(QWidget* parent)
    : SecretLineEdit(SecretLineEdit::Copies::Secret, parent) {
    setEchoMode(QLineEdit::Password);
    auto* reveal = new QAction(eyeIcon(false), QObject::tr("Show password"), this);
    reveal->setObjectName(QStringLiteral("revealPassword"));
    reveal->setCheckable(true);
    // The eye is no tab stop; the keyboard has its shortcut, which the box's description names for assistive
    // technology.
    reveal->setShortcut(REVEAL_SHORTCUT);
    reveal->setShortcutContext(Qt::WidgetShortcut);
    setAccessibleDescription(
        QObject::tr("%1 shows or hides the password.").arg(REVEAL_SHORTCUT.toString(QKeySequence::NativeText)));
    connect(reveal, &QAction::toggled, this, [this, reveal](bool shown) {
        setTextHidden(this, !shown);
        reveal->setIcon(eyeIcon(shown));
        reveal->setText(shown ? QObject::tr("Hide password") : QObject::tr("Show password"));
    });
    addAction(reveal, QLineEdit::TrailingPosition);
}
