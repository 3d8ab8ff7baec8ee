#pragma once

#include <QObject>

#include <chrono>
#include <functional>

#include "core/conversion_state.h"
#include "core/source_loading.h"

class QWidget;

namespace ruleweave {

// LoadSourceFile as a window needs it. A regular file is read as the loader
// reads it. A stream (a pipe, a FIFO, a device) may keep the reader waiting,
// so it is read with the event loop running: the window repaints and
// answers the window system meanwhile, with its text area out of use. A
// stream that sends nothing for the silence limit is given up on
// (FileError::TextTooLong, refused as a text too long is). Closing the
// window ends the reading, and the window closes once the conversion has
// let go of it.
class SourceFileReader : public QObject {
    Q_OBJECT

public:
    SourceFileReader(QWidget* window, QWidget* textArea, std::chrono::milliseconds silenceLimit);

    // `quoted` as TextEnd takes it.
    LoadResult load(ConversionState& state, InputEncoding encoding, bool quoted);

    // Whether the window was asked to close while a stream was read; the
    // read then failed, and the close follows when the event loop runs.
    bool closeRequested() const { return m_closeRequested; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LoadResult loadStream(int fd, ConversionState& state, InputEncoding encoding, bool quoted);

    QWidget* m_window;
    QWidget* m_textArea;
    std::chrono::milliseconds m_silenceLimit;
    // Ends the stream being read; empty while none is.
    std::function<void()> m_cancel;
    bool m_closeRequested = false;
};

}  // namespace ruleweave
