#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>
#include <string_view>

#include "text_code.h"

namespace ruleweave {

// Control characters in a cell are shown, never sent, where a table goes to
// a terminal: an escape sequence from a CSV must not move the cursor, change
// colours or the window's title. Each is written in caret notation, in ASCII
// so that both encodings and both layouts hold it: C0 controls and DEL as
// "^@" to "^_" and "^?" (TAB is "^I": a ruled cell gives it no meaning), C1
// controls as the escape sequence they stand for, "^[" and a letter ("^[["
// for CSI). The line feeds that break a cell are taken out before this.

// What showing the control characters of `text` adds to it: bytes, and
// width in either layout (a caret form is as wide as it is long; a C1
// control, 2 bytes of UTF-8, was counted as one column, or as the one byte of
// its "?" in Shift_JIS). Code page 932 holds no C1 control.
struct ShownControls {
    std::size_t extraBytes = 0;
    std::size_t extraWidth = 0;
    bool any() const noexcept { return extraBytes != 0 || extraWidth != 0; }
};
// Whether the text may hold a control, looked at eight bytes at a time (most
// cells hold none): a byte below 0x20, DEL, or in UTF-8 the C2 that C1
// controls start with. Code page 932 holds no C1 control.
inline bool mayHoldControls(std::string_view text, TextCode code) noexcept {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const bool utf8 = code == TextCode::Utf8;
    // Exact as to whether such a byte is in the word, not as to which.
    const auto holds = [utf8](std::uint64_t word) {
        const std::uint64_t del = word ^ (kOnes * 0x7F);
        std::uint64_t found = ((word - kOnes * 0x20) & ~word) | ((del - kOnes) & ~del);
        if (utf8) {
            const std::uint64_t lead = word ^ (kOnes * 0xC2);
            found |= (lead - kOnes) & ~lead;
        }
        return (found & kHighs) != 0;
    };
    const char* bytes = text.data();
    const std::size_t size = text.size();
#if defined(__SSE2__)
    if (size >= 16) {
        // Sixteen bytes a look; the last sixteen overlap those before.
        const __m128i highestControl = _mm_set1_epi8(0x1F);
        const __m128i del = _mm_set1_epi8(0x7F);
        const __m128i lead = _mm_set1_epi8(static_cast<char>(utf8 ? 0xC2 : 0x7F));
        const auto holds16 = [&](const char* at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i found =
                _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, highestControl), v),
                             _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, lead)));
            return _mm_movemask_epi8(found) != 0;
        };
        for (std::size_t i = 0; i + 16 < size; i += 16) {
            if (holds16(bytes + i)) {
                return true;
            }
        }
        return holds16(bytes + size - 16);
    }
#endif
    std::uint64_t word = 0;
    if (size < 8) {
        // A short cell in one look: its first and last four bytes, or its
        // first, middle and last byte, padded with letters.
        if (size >= 4) {
            std::uint32_t first;
            std::uint32_t last;
            std::memcpy(&first, bytes, 4);
            std::memcpy(&last, bytes + size - 4, 4);
            return holds(std::uint64_t{first} << 32 | last);
        }
        if (size == 0) {
            return false;
        }
        const auto byte = [bytes](std::size_t at) {
            return std::uint64_t{static_cast<unsigned char>(bytes[at])};
        };
        word = kOnes * 'A';
        word = (word & ~std::uint64_t{0xFFFFFF}) | byte(0) | byte(size / 2) << 8 |
               byte(size - 1) << 16;
        return holds(word);
    }
    for (std::size_t i = 0; i + 8 < size; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        if (holds(word)) {
            return true;
        }
    }
    // The last eight bytes, some of them looked at before.
    std::memcpy(&word, bytes + size - 8, 8);
    return holds(word);
}

// shownControlsOf where mayHoldControls found one.
ShownControls countShownControls(std::string_view text, TextCode code) noexcept;

inline ShownControls shownControlsOf(std::string_view text, TextCode code) noexcept {
    return mayHoldControls(text, code) ? countShownControls(text, code) : ShownControls{};
}

// `text` with its control characters in their caret forms, appended to `out`.
void appendShowingControls(std::string_view text, TextCode code, std::string& out);

// Whether the code point is one that is shown so.
inline bool isShownControl(char32_t code) noexcept {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

// Whether a text of plain CSV or TAB (no quotes) may put a control in a
// cell: a control byte other than the TAB, CR and line feed (which separate,
// are dropped or end records there), DEL, or in UTF-8 a C2. Looked at once
// for a whole text, sixteen bytes a step.
inline bool mayPutControlsInCells(std::string_view text, TextCode code) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    const unsigned char lead = code == TextCode::Utf8 ? 0xC2 : 0x7F;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i highestControl = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i leads = _mm_set1_epi8(static_cast<char>(lead));
    for (; i + 16 <= size; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, highestControl), v);
        const __m128i lineBytes = _mm_or_si128(
            _mm_cmpeq_epi8(v, tab),
            _mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, carriageReturn)));
        const __m128i found =
            _mm_or_si128(_mm_andnot_si128(lineBytes, control),
                         _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, leads)));
        if (_mm_movemask_epi8(found) != 0) {
            return true;
        }
    }
#endif
    for (; i < size; ++i) {
        const unsigned char byte = bytes[i];
        const bool control = byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
        if (control || byte == 0x7F || byte == lead) {
            return true;
        }
    }
    return false;
}

}  // namespace ruleweave
