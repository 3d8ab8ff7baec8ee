#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// Interval, Enabled, OnTimer.

#include <QObject>
#include <QTimer>

namespace ruleweave {

// A timer with an interval and an enabled state, where setting either to the
// value it already has changes nothing: a countdown in progress continues.
// Enabling a stopped timer, or changing its interval, starts a fresh
// countdown. It runs while enabled with an interval above zero.
class Timer : public QObject {
    Q_OBJECT

public:
    explicit Timer(int interval, bool enabled, QObject* parent = nullptr);

    int Interval() const { return m_interval; }
    void setInterval(int milliseconds);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    bool isRunning() const { return m_timer.isActive(); }
    // Milliseconds left in the current countdown, -1 when not running.
    int remainingTime() const { return m_timer.remainingTime(); }

signals:
    void OnTimer();

private:
    void restart();

    QTimer m_timer;
    int m_interval;
    bool m_enabled;
};

}  // namespace ruleweave
