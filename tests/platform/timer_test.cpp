// The timer: setting a value it already has leaves a countdown alone, while a
// new interval or a start from stopped begins a fresh one.
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "platform/timer.h"

namespace ruleweave::test {

namespace {

// Milliseconds, and well above kElapsed, so that a fresh countdown and one left alone can be told
// apart by the time remaining.
constexpr int kInterval = 400;
// How long the timer has been counting when a test touches it.
constexpr int kElapsed = 100;

using Change = std::function<void(Timer&)>;

}  // namespace

class TimerTest : public QObject {
    Q_OBJECT

private slots:
    void changesToARunningTimer_data() {
        // Each row carries code: the change is applied to a running timer, and the flag says
        // whether its countdown must start over.
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("freshCountdown");
        QTest::newRow("same interval")
            << Change([](Timer& t) { t.setInterval(kInterval); }) << false;
        QTest::newRow("enabled again") << Change([](Timer& t) { t.setEnabled(true); }) << false;
        QTest::newRow("same interval, enabled again") << Change([](Timer& t) {
            t.setInterval(kInterval);
            t.setEnabled(true);
        }) << false;
        // A single millisecond makes it a new interval, yet leaves the limits computed from
        // kInterval usable.
        QTest::newRow("new interval")
            << Change([](Timer& t) { t.setInterval(kInterval + 1); }) << true;
        QTest::newRow("stopped and started") << Change([](Timer& t) {
            t.setEnabled(false);
            t.setEnabled(true);
        }) << true;
        // At interval 0 the timer stands still though it remains enabled, so setting 400 again is
        // a start from stopped.
        QTest::newRow("interval 0 and back") << Change([](Timer& t) {
            t.setInterval(0);
            t.setInterval(kInterval);
        }) << true;
    }
    void changesToARunningTimer() {
        QFETCH(Change, change);
        QFETCH(bool, freshCountdown);
        // Started before the second timer, so it has been counting at least as long when that one
        // fires.
        Timer timer(kInterval, true);
        QTimer later;
        later.setSingleShot(true);
        later.setTimerType(Qt::PreciseTimer);
        QSignalSpy elapsed(&later, &QTimer::timeout);
        later.start(kElapsed);
        QVERIFY(elapsed.wait());

        change(timer);

        QVERIFY(timer.isRunning());
        // A precise timer never fires early, so at least kElapsed has gone.
        if (freshCountdown) {
            // A fresh countdown must have more than 400 - 50 = 350 left, which allows 50 for the
            // time since the change. One left alone has at most 400 - 100 = 300.
            QVERIFY2(timer.remainingTime() > kInterval - kElapsed / 2,
                     qPrintable(QString::number(timer.remainingTime())));
        } else {
            QVERIFY2(timer.remainingTime() <= kInterval - kElapsed,
                     qPrintable(QString::number(timer.remainingTime())));
        }
    }

    void runsOnlyWhileEnabledWithAnInterval() {
        Timer stopped(kInterval, false);
        QVERIFY(!stopped.isRunning());
        // A disabled timer stores the new interval without starting.
        stopped.setInterval(kInterval * 2);
        QVERIFY(!stopped.isRunning());
        QCOMPARE(stopped.Interval(), kInterval * 2);
        stopped.setEnabled(true);
        QVERIFY(stopped.isRunning());
        // More than 400 left shows that the countdown uses the stored 800.
        QVERIFY(stopped.remainingTime() > kInterval);

        // Enabled and running differ: without an interval the timer is enabled but idle, and
        // setting one starts it with no further setEnabled.
        Timer noInterval(0, true);
        QVERIFY(noInterval.Enabled());
        QVERIFY(!noInterval.isRunning());
        noInterval.setInterval(kInterval);
        QVERIFY(noInterval.isRunning());
    }

    void firesRepeatedly() {
        Timer timer(10, true);
        QSignalSpy fired(&timer, &Timer::OnTimer);
        // Runs the event loop until the condition holds or Qt Test's time limit passes. Three
        // signals from one start show that the timer repeats.
        QTRY_VERIFY(fired.count() >= 3);
        QVERIFY(timer.isRunning());

        timer.setEnabled(false);
        const int count = fired.count();
        // About five intervals of 10 would fit into these 50 ms, so silence means the timer has
        // stopped.
        QVERIFY(!fired.wait(50));
        QCOMPARE(fired.count(), count);
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::TimerTest)
#include "timer_test.moc"
