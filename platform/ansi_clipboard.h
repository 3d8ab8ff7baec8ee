#pragma once

#include <chrono>

#include "core/source_loading.h"

namespace ruleweave {

// The system clipboard's plain text as the loader reads it: the bytes as the
// clipboard holds them (UTF-8 for the desktop's Unicode text), so that the
// same encoding rule serves the clipboard and files.
//
// A program that offers text on the clipboard and then never sends it leaves
// the window system's clipboard waiting (5 s on X11) and then with nothing:
// no text arriving after `unanswered` counts as no text at all, where an
// empty text answered at once is an empty text.
class AnsiClipboard : public ClipboardAccess {
public:
    explicit AnsiClipboard(std::chrono::milliseconds unanswered = std::chrono::milliseconds(4000))
        : m_unanswered(unanswered) {}
    void open() override {}
    std::optional<std::string> textBlock() override;
    void close() override {}

private:
    std::chrono::milliseconds m_unanswered;
};

}  // namespace ruleweave
