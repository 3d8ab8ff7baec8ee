#include "source_file_reader.h"

#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <optional>
#include <string>

#include "core/file_descriptor.h"

namespace ruleweave {

namespace {

// The text area out of use while the object lives, as during a table's
// output; the keyboard focus comes back to it.
class TextAreaAside {
public:
    explicit TextAreaAside(QWidget* textArea)
        : m_textArea(textArea), m_hadFocus(textArea->hasFocus()) {
        m_textArea->setEnabled(false);
    }
    ~TextAreaAside() {
        m_textArea->setEnabled(true);
        if (m_hadFocus) {
            m_textArea->setFocus();
        }
    }
    TextAreaAside(const TextAreaAside&) = delete;
    TextAreaAside& operator=(const TextAreaAside&) = delete;

private:
    QWidget* m_textArea;
    bool m_hadFocus;
};

// The child that reads a regular file for the window, from the file's start,
// no further than `limit` bytes, into `out`; a failed read's errno goes to
// `status`. A read the file system keeps waiting (one on a hung network
// share waits even past a kill) holds only this child: the window and the
// program go on, and end, meanwhile. Between fork and exit only calls that
// are safe there are made.
[[noreturn]] void copyFileToPipe(int fd, int out, int status, std::size_t limit,
                                 const SourceFileReader::ReadAt& readAt) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        ::sigaction(signal, &action, nullptr);
    }
    // Nothing of the window's (its X connection, its files) is kept open.
    const int file = ::fcntl(fd, F_DUPFD, 100);
    const int text = ::fcntl(out, F_DUPFD, 100);
    const int error = ::fcntl(status, F_DUPFD, 100);
    if (file < 0 || text < 0 || error < 0 || ::dup2(file, 0) < 0 || ::dup2(text, 1) < 0 ||
        ::dup2(error, 2) < 0) {
        ::_exit(1);
    }
    ::close_range(3, ~0U, 0);
    static char buffer[64 * 1024];
    std::size_t copied = 0;
    while (copied < limit) {
        const ssize_t got =
            readAt(0, buffer, std::min(sizeof buffer, limit - copied), static_cast<off_t>(copied));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int reason = errno;
            [[maybe_unused]] const ssize_t told = ::write(2, &reason, sizeof reason);
            ::_exit(1);
        }
        if (got == 0) {
            break;
        }
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t written = ::write(1, buffer + sent, static_cast<std::size_t>(got - sent));
            if (written < 0 && errno != EINTR) {
                ::_exit(1);
            }
            sent += std::max<ssize_t>(written, 0);
        }
        copied += static_cast<std::size_t>(got);
    }
    ::_exit(0);
}

}  // namespace

SourceFileReader::SourceFileReader(QWidget* window, QWidget* textArea,
                                   std::chrono::milliseconds silenceLimit, ReadAt readAt)
    : QObject(window),
      m_window(window),
      m_textArea(textArea),
      m_silenceLimit(silenceLimit),
      m_readAt(readAt ? std::move(readAt)
                      : [](int fd, char* into, std::size_t count, off_t offset) {
                            return ::pread(fd, into, count, offset);
                        }) {}

LoadResult SourceFileReader::load(ConversionState& state, InputEncoding encoding, bool quoted) {
    state.SourceText.reset();
    const FileDescriptor file(openSourceFile(state.FileName));
    if (file.get() < 0) {
        const int error = errno;
        return {fileErrorFromErrno(error), error};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return loadOpenFile(file.get(), state, encoding, quoted);
    }
    if (isRegularFile(file.get())) {
        return loadRegularFile(file.get(), static_cast<std::size_t>(info.st_size), state, encoding,
                               quoted);
    }
    return loadStream(file.get(), state, encoding, quoted);
}

LoadResult SourceFileReader::loadRegularFile(int fd, std::size_t size, ConversionState& state,
                                             InputEncoding encoding, bool quoted) {
    // A file that says it is empty may have text (/proc): read as a stream is.
    const std::size_t limit =
        std::min(size > 0 ? size : std::numeric_limits<std::size_t>::max(), kStreamTextLimit + 1);
    int text[2] = {-1, -1};
    int status[2] = {-1, -1};
    if (::pipe2(text, O_CLOEXEC) != 0) {
        return {FileError::Unreported, errno};
    }
    FileDescriptor textFromChild(text[0]);
    FileDescriptor textToParent(text[1]);
    if (::pipe2(status, O_CLOEXEC | O_NONBLOCK) != 0) {
        return {FileError::Unreported, errno};
    }
    const FileDescriptor statusFromChild(status[0]);
    FileDescriptor statusToParent(status[1]);
    const pid_t child = ::fork();
    if (child < 0) {
        // No process to spare (a limit on them): read here, as the loader does.
        return loadOpenFile(fd, state, encoding, quoted);
    }
    if (child == 0) {
        copyFileToPipe(fd, textToParent.get(), statusToParent.get(), limit, m_readAt);
    }
    m_children.push_back(child);
    textToParent = FileDescriptor(-1);
    statusToParent = FileDescriptor(-1);
    // Fewer, larger steps for a large file.
    ::fcntl(textFromChild.get(), F_SETPIPE_SZ, 1 << 20);

    LoadResult loaded = loadStream(textFromChild.get(), state, encoding, quoted);
    // The child wrote why before it ended the text.
    int reason = 0;
    if (loaded.ok() && ::read(statusFromChild.get(), &reason, sizeof reason) == sizeof reason) {
        state.SourceText.reset();
        loaded = {FileError::Unreported, reason};
    }
    // A child still reading ends at its next write.
    textFromChild = FileDescriptor(-1);
    reapChildren();
    return loaded;
}

void SourceFileReader::reapChildren() {
    m_children.erase(
        std::remove_if(m_children.begin(), m_children.end(),
                       [](pid_t child) { return ::waitpid(child, nullptr, WNOHANG) != 0; }),
        m_children.end());
}

void SourceFileReader::waitWithEventLoop(QEventLoop& loop) {
    const TextAreaAside aside(m_textArea);
    m_window->installEventFilter(this);
    loop.exec();
    m_window->removeEventFilter(this);
}

LoadResult SourceFileReader::loadStream(int fd, ConversionState& state, InputEncoding encoding,
                                        bool quoted) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        return {FileError::Unreported, errno};
    }
    TextEnd end(encoding, TextEnd::Source::Stream, quoted);
    std::string text;
    std::optional<LoadResult> failed;  // set where reading ends without a text
    bool finished = false;
    QEventLoop loop;
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(m_silenceLimit);
    const auto finish = [&](std::optional<LoadResult> failure) {
        failed = failure;
        finished = true;
        readable.setEnabled(false);
        silence.stop();
        loop.quit();
    };
    // Reads what the stream has, one step; a FIFO without a writer, or whose
    // writer has gone, is at its end.
    const auto readMore = [&] {
        const StreamStep step = readStreamStep(
            text, kStreamTextLimit + 1, end,
            [fd](char* into, std::size_t count, std::size_t) { return ::read(fd, into, count); });
        switch (step.outcome) {
            case StreamStep::Outcome::Failed:
                finish(LoadResult{FileError::Unreported, step.error});
                break;
            case StreamStep::Outcome::Ended:
                finish(std::nullopt);
                break;
            case StreamStep::Outcome::More:
                silence.start();
                break;
            case StreamStep::Outcome::Again:
                break;
        }
    };
    connect(&readable, &QSocketNotifier::activated, &loop, readMore);
    connect(&silence, &QTimer::timeout, &loop, [&] {
        finish(LoadResult{FileError::TextTooLong, 0});
    });
    m_cancel = [&] { finish(LoadResult{FileError::Unreported, ECANCELED}); };

    silence.start();
    readMore();
    if (!finished) {
        waitWithEventLoop(loop);
    }
    m_cancel = nullptr;
    if (!finished) {
        // The event loops were ended: the program ends.
        return {FileError::Unreported, ECANCELED};
    }
    if (failed) {
        return *failed;
    }
    return loadStreamText(text, end, state, encoding);
}

bool SourceFileReader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Close && m_cancel) {
        // The window closes, but not while the conversion still runs in it.
        m_closeRequested = true;
        m_cancel();
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ruleweave
