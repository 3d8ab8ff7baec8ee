#pragma once

#include <chrono>

#include "core/source_loading.h"

namespace ruleweave {

// The system clipboard's plain text as the loader reads it: the bytes as the
// clipboard holds them (UTF-8 for the desktop's Unicode text), so that the
// same encoding rule serves the clipboard and files.
//
// The whole transfer from another program is bounded by `unanswered`: on
// X11 it goes over a connection of this program's own (x11_selection.h), so
// that an owner that goes mute, dies or sends its text in slow pieces holds
// the window no longer. Elsewhere Qt transfers it, and no text arriving
// within `unanswered` counts as a failed transfer, where an empty text
// answered at once is an empty text.
class AnsiClipboard : public ClipboardAccess {
public:
    explicit AnsiClipboard(std::chrono::milliseconds unanswered = std::chrono::milliseconds(4000))
        : m_unanswered(unanswered) {}
    void open() override {}
    std::optional<std::string> textBlock() override;
    void close() override {}

    // Whether the last textBlock() had no text because the owner offered
    // text but it did not come whole in time.
    bool transferFailed() const { return m_transferFailed; }

private:
    std::chrono::milliseconds m_unanswered;
    bool m_transferFailed = false;
};

}  // namespace ruleweave
