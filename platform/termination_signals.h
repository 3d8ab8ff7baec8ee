#pragma once

#include <QObject>

class QSocketNotifier;

namespace ruleweave {

// SIGTERM, SIGINT and SIGHUP, which ask a program to end, taken from the
// signal handler to the event loop: the handler only writes the signal's
// number to a pipe, and `received` is emitted on the window's thread, where
// the program can end as it always does. While the object lives the
// signals no longer end the program at once; they are set back to their
// default action when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signal);

private:
    void readSignals();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace ruleweave
