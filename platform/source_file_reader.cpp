#include "source_file_reader.h"

#include <QEvent>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "core/file_descriptor.h"

namespace ruleweave {

namespace {

// Bytes read at a time; between two reads the events wait, so a device that
// always has more (/dev/urandom) leaves the window answering.
constexpr std::size_t kReadStep = 256 * 1024;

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

}  // namespace

SourceFileReader::SourceFileReader(QWidget* window, QWidget* textArea,
                                   std::chrono::milliseconds silenceLimit)
    : QObject(window), m_window(window), m_textArea(textArea), m_silenceLimit(silenceLimit) {}

LoadResult SourceFileReader::load(ConversionState& state, InputEncoding encoding, bool quoted) {
    state.SourceText.reset();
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
        const std::size_t used = text.size();
        text.resize(used + std::min(kReadStep, kStreamTextLimit + 1 - used));
        ssize_t got = -1;
        do {
            got = ::read(fd, text.data() + used, text.size() - used);
        } while (got < 0 && errno == EINTR);
        text.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                finish(LoadResult{FileError::Unreported, errno});
            }
            return;
        }
        const bool atEnd = got == 0 || text.size() > kStreamTextLimit;
        if (end.ended(text, atEnd) || atEnd) {
            text.resize(end.length());
            finish(std::nullopt);
            return;
        }
        silence.start();
    };
    connect(&readable, &QSocketNotifier::activated, &loop, readMore);
    connect(&silence, &QTimer::timeout, &loop, [&] {
        finish(LoadResult{FileError::TextTooLong, 0});
    });
    m_cancel = [&] { finish(LoadResult{FileError::Unreported, ECANCELED}); };

    silence.start();
    readMore();
    if (!finished) {
        const TextAreaAside aside(m_textArea);
        m_window->installEventFilter(this);
        loop.exec();
        m_window->removeEventFilter(this);
    }
    m_cancel = nullptr;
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
