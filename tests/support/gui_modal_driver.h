#pragma once

#include <QApplication>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Works the modal windows as they come up, one step each time one is shown (or stays shown after its step), by
// polling the active modal window. A window whose step is still running is left to it: a step may open another.
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalDriver(QList<Step> steps)
        : m_steps(std::move(steps)) {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }
    bool done() const { return m_steps.isEmpty() && m_running.isEmpty(); }
    QStringList titles; // of the windows worked, in order

private:
    void poll() {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || m_steps.isEmpty() || m_running.contains(window))
            return;
        const Step step = m_steps.takeFirst();
        titles.append(window->windowTitle());
        m_running.append(window);
        // Run from a timer of its own: this one is not run again while its handler is, and a step may wait in a
        // window it opened.
        QTimer::singleShot(0, this, [this, step, window] {
            step(window);
            m_running.removeOne(window);
        });
    }

    QList<Step> m_steps;
    QList<QWidget*> m_running;
    QTimer m_timer;
};

// The modal window as the window class a step expects; null, with a warning naming both, when it is another.
template <typename W> W* as(QWidget* window) {
    auto* typed = qobject_cast<W*>(window);
    if (!typed)
        qWarning("a %s came up where %s was expected", window->metaObject()->className(),
                 W::staticMetaObject.className());
    return typed;
}

// Steps for windows of one class W, each handed its window as a W (a step for a window of another class fails).
template <typename W> QList<ModalDriver::Step> stepsFor(QList<std::function<void(W*)>> steps) {
    QList<ModalDriver::Step> untyped;
    for (auto& step : steps)
        untyped.append([step = std::move(step)](QWidget* window) {
            if (W* typed = as<W>(window))
                step(typed);
        });
    return untyped;
}
