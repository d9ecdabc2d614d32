#include "records/one_time_code_view.h"

#include "store/clock.h"
#include "store/protected_book.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

OneTimeCodeView::OneTimeCodeView(const Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock) {
    setObjectName(QStringLiteral("oneTimeCode"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate("OneTimeCodeView", "One-time code"));
    connect(&m_timer, &QTimer::timeout, this, &OneTimeCodeView::refresh);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    setVisible(false);
}

OneTimeCodeView::~OneTimeCodeView() {
    forgetCode();
}

void OneTimeCodeView::forgetCode() {
    if (m_code)
        wipeBytes(m_code->secret.data(), m_code->secret.size());
    m_code.reset();
}

void OneTimeCodeView::setCode(const QString& text) {
    forgetCode();
    m_error.clear();
    if (!text.isEmpty()) {
        OneTimeCodeReading read = readOneTimeCode(text);
        m_code = std::move(read.code);
        m_error = read.error;
    }
    setVisible(!text.isEmpty());
    refresh();
}

void OneTimeCodeView::refresh() {
    const QString before = m_digits;
    if (m_code) {
        const qint64 now = m_clock.nowUtc().toMSecsSinceEpoch();
        m_digits = groupedOneTimeCode(oneTimeCodeAt(*m_code, now));
        m_secondsLeft = oneTimeCodeSecondsLeft(*m_code, now);
        m_shown =
            QCoreApplication::translate("OneTimeCodeView", "One-time code: %1 (%2 s)").arg(m_digits).arg(m_secondsLeft);
    } else {
        m_digits.clear();
        m_secondsLeft = 0;
        m_shown = m_error.isEmpty()
                      ? QString()
                      : QCoreApplication::translate("OneTimeCodeView", "One-time code not shown: %1").arg(m_error);
    }
    if (m_digits != before || m_digits.isEmpty()) {
        updateAccessibleText();
        if (m_digits != before)
            emit codeChanged();
    }
    update();
    updateTimer();
}

// Wakes just after the clock's next whole second, when the seconds left change.
void OneTimeCodeView::updateTimer() {
    if (!m_code || !isVisible()) {
        m_timer.stop();
        return;
    }
    const qint64 now = m_clock.nowUtc().toMSecsSinceEpoch();
    const qint64 intoSecond = ((now % 1000) + 1000) % 1000;
    m_timer.start(static_cast<int>(1000 - intoSecond) + 5);
}

void OneTimeCodeView::updateAccessibleText() {
    QString description;
    if (m_code)
        description = QCoreApplication::translate("OneTimeCodeView", "%1, %n second(s) left", nullptr, m_secondsLeft)
                          .arg(m_digits);
    else
        description = m_shown;
    if (description != accessibleDescription())
        setAccessibleDescription(description);
}

void OneTimeCodeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void OneTimeCodeView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void OneTimeCodeView::focusInEvent(QFocusEvent* event) {
    updateAccessibleText(); // before the focus news, which makes a reader ask for it
    QWidget::focusInEvent(event);
    update();
}

void OneTimeCodeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_shown);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(0, 0, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
