#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cp932.h"
#include "text_code.h"

namespace ruleweave {

// A field's length as the limits count it: its bytes in Shift_JIS. A text
// held in UTF-8 never takes fewer bytes than it would in Shift_JIS, so its
// characters are looked at only once its bytes pass the limit; most fields
// never do.
class FieldLength {
public:
    FieldLength(TextCode code, std::size_t limit) noexcept
        : m_utf8(code == TextCode::Utf8), m_limit(limit) {}

    // Adds `run`, the field's next bytes, and returns its length so far.
    // `before` is the field's bytes up to `run`: all of them, as a scanner
    // keeps them until they pass the limit. Runs never end inside a character.
    std::uint64_t add(std::string_view before, std::string_view run) {
        m_bytes += run.size();
        if (!m_utf8 || (!m_exact && m_bytes <= m_limit)) {
            return m_bytes;
        }
        if (!m_exact) {
            m_counted = shiftJisLength(before);
            m_exact = true;
        }
        m_counted += shiftJisLength(run);
        return m_counted;
    }

    // The length so far.
    std::uint64_t value() const noexcept { return m_exact ? m_counted : m_bytes; }

    void clear() noexcept {
        m_bytes = 0;
        m_counted = 0;
        m_exact = false;
    }

private:
    bool m_utf8;
    std::size_t m_limit;
    std::uint64_t m_bytes = 0;    // raw bytes
    std::uint64_t m_counted = 0;  // in Shift_JIS, once m_exact
    bool m_exact = false;
};

}  // namespace ruleweave
