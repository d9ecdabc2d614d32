#include "info/link_label.h"

#include "platform/desktop_opener.h"

#include <QMouseEvent>

LinkLabel::LinkLabel(DesktopOpener& desktop, QWidget* parent)
    : QLabel(parent)
    , m_desktop(desktop) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::prepare(const QString& address) {
    setText(address);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(pal);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    adjustSize();
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click is a press and a release of the left button over the label.
void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        (void)m_desktop.open(text());
}
