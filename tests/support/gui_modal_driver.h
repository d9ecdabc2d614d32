#pragma once

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

// How many drivers and answerers that were told which windows to expect are alive: while one is, it answers for
// the modal windows and a guard steps aside.
inline int& toldModalAnswerers() {
    static int count = 0;
    return count;
}

// What failOnUnexpectedWindow said, in order (the drivers' own test reads it).
inline QStringList& unexpectedWindowMessages() {
    static QStringList messages;
    return messages;
}

// Fails the running test at once on a modal window nobody expected (or one of another class than the one expected),
// naming it, and closes it, so that the test ends instead of waiting in the window until ctest gives up on it.
// Outside a test (a child process) it says so on stderr.
inline void failOnUnexpectedWindow(QWidget* window, const char* expectedClass = nullptr) {
    QString shown = QStringLiteral("title \"%1\"").arg(window->windowTitle());
    if (auto* box = qobject_cast<QMessageBox*>(window))
        shown += QStringLiteral(", text \"%1\"").arg(box->text());
    QString message = QStringLiteral("a modal window came up that the test did not expect: %1, object name \"%2\", %3")
                          .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName(), shown);
    if (expectedClass)
        message += QStringLiteral(" (the step was for a %1)").arg(QString::fromLatin1(expectedClass));
    unexpectedWindowMessages().append(message);
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qCritical("%s", qPrintable(message));
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    else
        window->close();
}

// Works the modal windows as they come up, one step each time one is shown (or stays shown after its step), by
// polling the active modal window. A window whose step is still running is left to it: a step may open another.
// A window shown when no step is left fails the test and is closed (failOnUnexpectedWindow).
class ModalDriver : public QObject {
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalDriver(QList<Step> steps)
        : ModalDriver(std::move(steps), false) {}
    ~ModalDriver() override {
        if (!m_guard)
            --toldModalAnswerers();
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Told of no window: fails on every modal window shown while no other driver or answerer is alive.
    static std::unique_ptr<ModalDriver> guard() { return std::unique_ptr<ModalDriver>(new ModalDriver({}, true)); }

    bool done() const { return m_steps.isEmpty() && m_running.isEmpty(); }
    QStringList titles; // of the windows worked, in order

private:
    ModalDriver(QList<Step> steps, bool guard)
        : m_steps(std::move(steps))
        , m_guard(guard) {
        if (!m_guard)
            ++toldModalAnswerers();
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }

    void poll() {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || !window->isVisible() || m_running.contains(window))
            return;
        if (m_guard && toldModalAnswerers() > 0)
            return;
        if (m_steps.isEmpty()) {
            failOnUnexpectedWindow(window);
            return;
        }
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
    bool m_guard;
    QTimer m_timer;
};

// The modal window as the window class a step expects; null when it is another, which fails the test and is closed.
template <typename W> W* as(QWidget* window) {
    auto* typed = qobject_cast<W*>(window);
    if (!typed)
        failOnUnexpectedWindow(window, W::staticMetaObject.className());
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
