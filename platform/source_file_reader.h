#pragma once

#include <QObject>

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/conversion_state.h"
#include "core/source_loading.h"

class QEventLoop;
class QWidget;

namespace ruleweave {

// LoadSourceFile as a window needs it. Nothing read may keep the window
// waiting: a child process opens and reads the file (a regular file, or a
// stream: a pipe, a FIFO, a device), and the window reads the child's pipe
// with the event loop running. An open or a read that never returns (on a
// slow or hung file system, a FIFO without data) holds the child alone,
// never the window, and never the program's end. The window repaints and
// answers the window system meanwhile, with its text area out of use. A
// source that brings nothing for the silence limit is given up on
// (FileError::TextTooLong, refused as a text too long is). Closing the
// window ends the reading, and the window closes once the conversion has
// let go of it.
//
// A regular file is read no further than the size it had when it was
// opened (a file that grows meanwhile is read as it was then), and every
// source through its 5000th line feed at most, where the records overflow;
// a stream no more than kStreamTextLimit bytes, a regular file its size.
class SourceFileReader : public QObject {
    Q_OBJECT

public:
    // How a regular file's bytes are read in the child, pread() by default:
    // a test can make the file slow, or grow, as it is read.
    using ReadAt = std::function<ssize_t(int fd, char* into, std::size_t count, off_t offset)>;

    SourceFileReader(QWidget* window, QWidget* textArea, std::chrono::milliseconds silenceLimit,
                     ReadAt readAt = {});

    // `quoted` as TextEnd takes it.
    LoadResult load(ConversionState& state, InputEncoding encoding, bool quoted);

    // Whether the window was asked to close while a stream was read; the
    // read then failed, and the close follows when the event loop runs.
    bool closeRequested() const { return m_closeRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `regularSize`, where a child reads the source, tells a regular file's
    // size once the child has said it.
    using RegularSize = std::function<std::optional<std::uint64_t>()>;
    LoadResult loadStream(int fd, ConversionState& state, InputEncoding encoding, bool quoted,
                          const RegularSize& regularSize = {});
    LoadResult loadHere(ConversionState& state, InputEncoding encoding, bool quoted);
    // Runs the event loop until `finished` is called or the window closes;
    // the text area is out of use meanwhile.
    void waitWithEventLoop(QEventLoop& loop);
    // Collects the children that have ended.
    void reapChildren();

    QWidget* m_window;
    QWidget* m_textArea;
    std::chrono::milliseconds m_silenceLimit;
    ReadAt m_readAt;
    // Children that read regular files and had not ended when last looked at.
    std::vector<pid_t> m_children;
    // Ends the stream being read; empty while none is.
    std::function<void()> m_cancel;
    bool m_closeRequested = false;
};

}  // namespace ruleweave
