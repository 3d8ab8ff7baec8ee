#include "source_file_reader.h"

#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/file_descriptor.h"
#include "core/stream_reading.h"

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

// What the thread that reads a regular file shares with the window. The
// window may give up on the reading while a read still waits (a hung file
// system): the thread then keeps all it uses alive, and ends when its read
// returns.
struct RegularRead {
    RegularRead(int fd, std::size_t limit, TextEnd end, SourceFileReader::ReadAt readAt)
        : file(fd),
          stepped(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          limit(limit),
          end(end),
          readAt(std::move(readAt)) {}

    FileDescriptor file;     // its own descriptor, open as long as the thread needs it
    FileDescriptor stepped;  // counts the steps read, for the window's event loop
    std::size_t limit;       // the most bytes to read
    TextEnd end;
    SourceFileReader::ReadAt readAt;
    std::string text;
    int error = 0;                   // errno of a failed read
    std::atomic<bool> done{false};   // text, end and error are then the thread's no more
    std::atomic<bool> given{false};  // the window waits no more
};

void noteStep(const RegularRead& read) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(read.stepped.get(), &one, sizeof one);
}

// Reads the file a step at a time, to its limit or the text's end.
void readRegularFile(RegularRead& read) {
    const auto readAt = [&read](char* into, std::size_t count, std::size_t at) {
        return read.readAt(read.file.get(), into, count, static_cast<off_t>(at));
    };
    for (;;) {
        if (read.given) {
            return;
        }
        // A regular file's reads do not wait for more to come.
        const StreamStep step = readStreamStep(read.text, read.limit, read.end, readAt);
        if (step.outcome == StreamStep::Outcome::Failed) {
            read.error = step.error;
            break;
        }
        if (step.outcome == StreamStep::Outcome::Ended) {
            break;
        }
        noteStep(read);
    }
    read.done = true;
    noteStep(read);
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
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return {FileError::Unreported, errno};
    }
    const auto read = std::make_shared<RegularRead>(
        own, limit, TextEnd(encoding, TextEnd::Source::Stream, quoted), m_readAt);
    if (read->stepped.get() < 0) {
        return {FileError::Unreported, errno};
    }
    if (size > 0) {
        read->text.reserve(limit);
    }
    std::thread([read] { readRegularFile(*read); }).detach();

    std::optional<LoadResult> failed;
    bool finished = false;
    QEventLoop loop;
    QSocketNotifier stepped(read->stepped.get(), QSocketNotifier::Read);
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(m_silenceLimit);
    const auto finish = [&](std::optional<LoadResult> failure) {
        failed = failure;
        finished = true;
        stepped.setEnabled(false);
        silence.stop();
        loop.quit();
    };
    connect(&stepped, &QSocketNotifier::activated, &loop, [&] {
        std::uint64_t steps = 0;
        [[maybe_unused]] const ssize_t got = ::read(read->stepped.get(), &steps, sizeof steps);
        if (read->done) {
            finish(std::nullopt);
        } else {
            silence.start();
        }
    });
    connect(&silence, &QTimer::timeout, &loop, [&] {
        finish(LoadResult{FileError::TextTooLong, 0});
    });
    m_cancel = [&] { finish(LoadResult{FileError::Unreported, ECANCELED}); };
    silence.start();
    waitWithEventLoop(loop);
    m_cancel = nullptr;
    read->given = true;
    if (!finished) {
        // The event loops were ended: the program ends.
        return {FileError::Unreported, ECANCELED};
    }
    if (failed) {
        return *failed;
    }
    if (read->error != 0) {
        return {FileError::Unreported, read->error};
    }
    return loadStreamText(read->text, read->end, state, encoding);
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
