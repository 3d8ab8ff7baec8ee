/*
 * Takes signals out of the asynchronous handler through a pipe that a socket notifier watches. The
 * constructor opens the pipe, sets up the notifier and installs the handler last; the destructor
 * undoes this, handler first. The handler can reach only globals, so one object at a time takes
 * the signals.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace ruleweave {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe from the handler to the event loop: [0] read, [1] written.
int g_pipe[2] = {-1, -1};

extern "C" void noteSignal(int signal) {
    // write() may change errno under the code the signal interrupted, so it is put back below.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal still to be handled: nothing is lost.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

void setAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    setAction(noteSignal);
}

TerminationSignals::~TerminationSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    // Before the closes: a later signal must not reach a handler whose pipe is gone.
    setAction(SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readSignals() {
    unsigned char number = 0;
    while (::read(g_pipe[0], &number, 1) == 1) {
        emit received(number);
    }
}

}  // namespace ruleweave
