/*
 * The constructor and both setters end in restart(), the one place that starts or stops the
 * QTimer, whose timeout is passed on as OnTimer.
 */
#include "timer.h"

namespace ruleweave {

Timer::Timer(int interval, bool enabled, QObject* parent)
    : QObject(parent), m_interval(interval), m_enabled(enabled) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::OnTimer);
    restart();
}

void Timer::setInterval(int milliseconds) {
    if (milliseconds == m_interval) {
        return;
    }
    m_interval = milliseconds;
    restart();
}

void Timer::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    restart();
}

void Timer::restart() {
    m_timer.stop();
    // With an interval of 0, QTimer would fire on every pass of the event loop.
    if (m_enabled && m_interval > 0) {
        m_timer.start(m_interval);
    }
}

}  // namespace ruleweave
