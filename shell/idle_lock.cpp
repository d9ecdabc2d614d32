#include "shell/idle_lock.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

constexpr std::chrono::minutes IDLE_LIMIT(5);

} // namespace

IdleLock::IdleLock(QObject* parent)
    : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(IDLE_LIMIT);
    connect(&m_timer, &QTimer::timeout, this, &IdleLock::idle);
    qApp->installEventFilter(this); // every key and mouse event of the program restarts the clock
}

IdleLock::~IdleLock() {
    qApp->removeEventFilter(this);
}

void IdleLock::start() {
    m_timer.start();
}

void IdleLock::stop() {
    m_timer.stop();
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (m_timer.isActive())
            m_timer.start();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
