#pragma once

#include "store/one_time_code.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class Clock;

// A record's one-time code as the view window shows it: "One-time code: 123 456 (17 s)", the code grouped and the
// seconds left, following the clock while it is shown. Its timer runs only while the widget is shown with a readable
// code. To assistive technology it is a focusable item whose description gives the code and the seconds left, set
// as the focus comes to it and when the code changes, never once a second, so that a screen reader is not
// interrupted while the numbers count down.
class OneTimeCodeView : public QWidget {
    Q_OBJECT
public:
    explicit OneTimeCodeView(const Clock& clock, QWidget* parent = nullptr);
    ~OneTimeCodeView() override; // wipes the secret

    // The record's code as stored (RecordExtras::oneTimeCode); empty: none, and the widget shows nothing.
    void setCode(const QString& text);
    bool hasReadableCode() const { return m_code.has_value(); }

    // What it shows now: the line as painted, the grouped code (empty with none) and the seconds left.
    QString shownText() const { return m_shown; }
    QString shownCode() const { return m_digits; }
    int secondsLeft() const { return m_secondsLeft; }
    bool ticking() const { return m_timer.isActive(); }

    // Reads the clock again and shows what it gives (the timer does so at each second).
    void refresh();

signals:
    void codeChanged(); // another code is shown: a new period began, or another code was set

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void forgetCode();
    void updateTimer();
    void updateAccessibleText();

    const Clock& m_clock;
    QTimer m_timer;
    std::optional<OneTimeCode> m_code;
    QString m_error; // why the code given cannot be read
    QString m_digits;
    int m_secondsLeft = 0;
    QString m_shown;
};
