#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

// The program's idle clock: while it runs, every key and mouse event of the program starts it again; once the
// limit passes without one, it says idle() and stops. It watches the whole application from the moment it is made.
class IdleLock : public QObject {
    Q_OBJECT
public:
    explicit IdleLock(QObject* parent = nullptr);
    ~IdleLock() override;

    // Starts the clock again from now; stop() halts it until it is started again.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    // How long the program may go without keyboard or mouse input (5 minutes unless set).
    void setLimit(std::chrono::milliseconds limit) { m_timer.setInterval(limit); }

signals:
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTimer m_timer;
};
