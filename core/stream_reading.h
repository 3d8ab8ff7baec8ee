#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>

#include "source_loading.h"

namespace ruleweave {

// A read as large as a stream may bring at once: only the pages written ever
// take memory, and a device that fills any read (/dev/zero) takes no more
// than the text it gives. The window waits for events between two reads, so
// a device that always has more (/dev/urandom) leaves it answering.
inline constexpr std::size_t kReadStep = 256 * 1024;

// What one read step of a text read to its end came to.
struct StreamStep {
    enum class Outcome {
        More,    // the text goes on
        Ended,   // the text ended, or the source did, or the room is full
        Again,   // nothing to read now (a source that does not block)
        Failed,  // the read failed: `error` says why
    };
    Outcome outcome = Outcome::More;
    int error = 0;
};

// One read step of a text read to its end, the same for the loader and
// the window: up to kReadStep more bytes appended to `text` (a std::string,
// or any text with data(), size() and resize()), no further than `room`
// bytes in all, by `read(into, count, at)` (`at`: the bytes of text before
// them), which returns as read(2) does. Once
// the text has ended, `text` is cut where `end` found its end.
template <typename Text, typename Read>
StreamStep readStreamStep(Text& text, std::size_t room, TextEnd& end, Read&& read) {
    const std::size_t used = text.size();
    const std::size_t count = std::min(kReadStep, room - used);
    ssize_t got = 0;
    if (count > 0) {
        text.resize(used + count);
        do {
            got = read(text.data() + used, count, used);
        } while (got < 0 && errno == EINTR);
        const int error = errno;
        text.resize(used + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) {
            if (error == EAGAIN || error == EWOULDBLOCK) {
                return {StreamStep::Outcome::Again, 0};
            }
            return {StreamStep::Outcome::Failed, error};
        }
    }
    const bool atEnd = got == 0 || text.size() >= room;
    if (end.ended(std::string_view(text.data(), text.size()), atEnd) || atEnd) {
        text.resize(end.length());
        return {StreamStep::Outcome::Ended, 0};
    }
    return {StreamStep::Outcome::More, 0};
}

}  // namespace ruleweave
