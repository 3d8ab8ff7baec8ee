#pragma once

#include <chrono>
#include <string>

namespace ruleweave {

// The text of the X clipboard (the CLIPBOARD selection), taken over a
// connection of this program's own, so that one deadline bounds the whole
// transfer: asking what the owner offers, the text, and every piece of a
// text sent in pieces (INCR). An owner that is gone, refuses, goes mute or
// is too slow gives Failed, never a wait past the deadline.
struct SelectionText {
    enum class Outcome {
        Text,       // `bytes` holds it: UTF-8, or the bytes of plain text as offered
        NoText,     // no owner, nothing offered as text, or files (a file manager's copy)
        Failed,     // the transfer did not come whole in time
        NoDisplay,  // no X display to ask
    };
    Outcome outcome = Outcome::NoDisplay;
    std::string bytes;
};

// Blocks for `bound` at the most. `display` as DISPLAY names it; empty is
// DISPLAY's own.
SelectionText readClipboardSelection(const std::string& display, std::chrono::milliseconds bound);

}  // namespace ruleweave
