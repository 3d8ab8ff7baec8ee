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
#include <cstdint>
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

// What the child tells the window besides the text: a regular file's size
// before its text, and why it stopped, once, before it ends.
struct ChildReport {
    enum Kind : int { OpenFailed = 1, Folder, ReadFailed, RegularFile };
    int kind = 0;
    int error = 0;
    std::uint64_t size = 0;
};

[[noreturn]] void reportAndExit(int status, ChildReport::Kind kind, int error) {
    const ChildReport report{kind, error, 0};
    [[maybe_unused]] const ssize_t told = ::write(status, &report, sizeof report);
    ::_exit(1);
}

// The reports read so far from the child's status pipe, which never blocks.
class ChildReports {
public:
    explicit ChildReports(int fd) : m_fd(fd) {}

    // Takes what the child has told since the last look.
    void take() {
        ChildReport report;
        while (::read(m_fd, &report, sizeof report) == sizeof report) {
            if (report.kind == ChildReport::RegularFile) {
                m_regularSize = report.size;
            } else if (!m_failure) {
                m_failure = report;
            }
        }
    }
    // The size of the regular file being read, once the child has told it.
    const std::optional<std::uint64_t>& regularSize() const { return m_regularSize; }
    const std::optional<ChildReport>& failure() const { return m_failure; }

private:
    int m_fd;
    std::optional<std::uint64_t> m_regularSize;
    std::optional<ChildReport> m_failure;
};

// The child that opens and reads a source for the window, into `out`: a
// regular file from its start and no further than its size when opened, a
// stream as it comes. Why it could not goes to `status`. An open or a read
// the file system keeps waiting (one on a hung network share waits even past
// a kill) holds only this child: the window and the program go on, and end,
// meanwhile. Between fork and exit only calls that are safe there are made.
[[noreturn]] void readInChild(const char* path, int out, int status,
                              const SourceFileReader::ReadAt& readAt) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        ::sigaction(signal, &action, nullptr);
    }
    const int fd = openSourceFile(path);
    if (fd < 0) {
        reportAndExit(status, ChildReport::OpenFailed, errno);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reportAndExit(status, ChildReport::ReadFailed, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        reportAndExit(status, ChildReport::Folder, EISDIR);
    }
    const bool regular = S_ISREG(info.st_mode);
    // A file that says it is empty may have text (/proc): the window's limits end it.
    const std::size_t limit = regular && info.st_size > 0 ? static_cast<std::size_t>(info.st_size)
                                                          : std::numeric_limits<std::size_t>::max();
    if (limit != std::numeric_limits<std::size_t>::max()) {
        // Told before the text, so the window knows how much to take.
        const ChildReport sized{ChildReport::RegularFile, 0, static_cast<std::uint64_t>(limit)};
        [[maybe_unused]] const ssize_t told = ::write(status, &sized, sizeof sized);
    }
    // Nothing of the window's (its X connection, its files) is kept open.
    const int file = ::fcntl(fd, F_DUPFD, 100);
    const int text = ::fcntl(out, F_DUPFD, 100);
    const int report = ::fcntl(status, F_DUPFD, 100);
    if (file < 0 || text < 0 || report < 0 || ::dup2(file, 0) < 0 || ::dup2(text, 1) < 0 ||
        ::dup2(report, 2) < 0) {
        ::_exit(1);
    }
    ::close_range(3, ~0U, 0);
    static char buffer[64 * 1024];
    std::size_t copied = 0;
    while (copied < limit) {
        const std::size_t step = std::min(sizeof buffer, limit - copied);
        const ssize_t got = regular ? readAt(0, buffer, step, static_cast<off_t>(copied))
                                    : readSome(0, buffer, step);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            reportAndExit(2, ChildReport::ReadFailed, errno);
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
        return loadHere(state, encoding, quoted);
    }
    if (child == 0) {
        readInChild(state.FileName.c_str(), textToParent.get(), statusToParent.get(), m_readAt);
    }
    m_children.push_back(child);
    textToParent = FileDescriptor(-1);
    statusToParent = FileDescriptor(-1);
    // Fewer, larger steps for a large file.
    ::fcntl(textFromChild.get(), F_SETPIPE_SZ, 1 << 20);

    ChildReports reports(statusFromChild.get());
    LoadResult loaded = loadStream(textFromChild.get(), state, encoding, quoted, [&reports] {
        reports.take();
        return reports.regularSize();
    });
    // The child said why, if it did, before the text ended.
    reports.take();
    if (loaded.ok() && reports.failure()) {
        const ChildReport report = *reports.failure();
        state.SourceText.reset();
        switch (report.kind) {
            case ChildReport::OpenFailed:
                loaded = {fileErrorFromErrno(report.error), report.error};
                break;
            case ChildReport::Folder:
                // A folder cannot be opened as a file: access is refused.
                loaded = {FileError::AccessDenied, report.error};
                break;
            default:
                loaded = {FileError::Unreported, report.error};
                break;
        }
    }
    // A child still reading ends at its next write.
    textFromChild = FileDescriptor(-1);
    reapChildren();
    return loaded;
}

// Where no process can be started (a limit on them): the source is read
// here, a regular file as the loader reads it.
LoadResult SourceFileReader::loadHere(ConversionState& state, InputEncoding encoding, bool quoted) {
    const FileDescriptor file(openSourceFile(state.FileName));
    if (file.get() < 0) {
        const int error = errno;
        return {fileErrorFromErrno(error), error};
    }
    struct stat info {};
    if (::fstat(file.get(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return loadStream(file.get(), state, encoding, quoted);
    }
    return loadOpenFile(file.get(), state, encoding, quoted);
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
                                        bool quoted, const RegularSize& regularSize) {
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
    // A regular file read through the child is as long as it was when
    // opened, as the loader reads it; a stream is held to a stream's length.
    std::size_t longest = kStreamTextLimit;
    bool sizeKnown = !regularSize;
    const auto readMore = [&] {
        if (!sizeKnown) {
            if (const std::optional<std::uint64_t> size = regularSize()) {
                longest = static_cast<std::size_t>(*size);
                sizeKnown = true;
            }
        }
        const StreamStep step = readStreamStep(
            text, longest + 1, end,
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
    return loadStreamText(text, end, state, encoding, longest);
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
