#include "display_width.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "cp932.h"
#include "utf8_sequence.h"

namespace ruleweave {

namespace {

// What one character of code page 932 takes, learnt the first time it is met
// from the character it converts to. A table holds only a few hundred
// different characters, so learning costs little and a lookup one load.
//
// An entry is 0 while unknown; else bit 0 is set, bit 1 says whether two
// bytes are one character, bits 2-3 hold the columns with ambiguous
// characters narrow and bits 4-5 with them wide.
std::atomic<std::uint8_t> g_singleBytes[256];
std::atomic<std::uint8_t> g_byteSequences[65536];

constexpr std::uint8_t kKnown = 1;
constexpr std::uint8_t kTwoBytes = 2;

// The first code point of UTF-8 text that is known to be valid, and how many
// code points the text holds.
struct Decoded {
    char32_t first = 0;
    int count = 0;
};

// The code point of valid UTF-8 at `i`; moves `i` past it.
char32_t codePointAt(std::string_view utf8, std::size_t& i) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    if (bytes[i] < 0x80) {
        return bytes[i++];
    }
    const CodePoint character = utf8At(bytes, i, utf8.size());
    // Never 0 in valid text; a broken byte is passed over all the same.
    i += std::max<std::size_t>(character.length, 1);
    return character.code;
}

Decoded decode(std::string_view utf8) noexcept {
    Decoded decoded;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t value = codePointAt(utf8, i);
        if (decoded.count == 0) {
            decoded.first = value;
        }
        ++decoded.count;
    }
    return decoded;
}

[[gnu::noinline]] std::uint8_t learnEntry(std::string_view bytes) {
    const Decoded decoded = decode(cp932ToUtf8(bytes));
    // Two bytes that are no character print as the first byte's U+FFFD, and
    // the second byte starts afresh.
    const bool twoBytes = bytes.size() == 2 && decoded.count == 1;
    const int narrow = codePointColumns(decoded.first, AmbiguousWidth::Narrow);
    const int wide = codePointColumns(decoded.first, AmbiguousWidth::Wide);
    return static_cast<std::uint8_t>(kKnown | (twoBytes ? kTwoBytes : 0) | narrow << 2 | wide << 4);
}

// The view of the bytes is made only to learn the entry: a known one costs a load.
std::uint8_t entryFor(std::atomic<std::uint8_t>& slot, const unsigned char* bytes,
                      std::size_t count) {
    std::uint8_t entry = slot.load(std::memory_order_relaxed);
    if (entry == 0) {
        entry = learnEntry({reinterpret_cast<const char*>(bytes), count});
        slot.store(entry, std::memory_order_relaxed);
    }
    return entry;
}

}  // namespace

std::size_t displayColumns(std::string_view cp932, AmbiguousWidth ambiguous) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t size = cp932.size();
    const int shift = ambiguous == AmbiguousWidth::Wide ? 4 : 2;
    std::size_t columns = 0;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            // Every ASCII byte takes a column: a run of them is counted at once.
            const std::size_t runEnd = asciiRunEnd(bytes, i, size);
            columns += runEnd - i;
            i = runEnd;
            continue;
        }
        // 0x81-0x9F and 0xE0-0xFC start two-byte characters (isShiftJisLeadByte).
        const bool lead = static_cast<unsigned char>((byte ^ 0x20) - 0xA1) < 0x3C;
        std::uint8_t entry = 0;
        std::size_t length = 1;
        if (lead && i + 1 < size) {
            entry = entryFor(g_byteSequences[std::size_t{byte} << 8 | bytes[i + 1]], bytes + i, 2);
            length = (entry & kTwoBytes) != 0 ? 2 : 1;
        } else {
            entry = entryFor(g_singleBytes[byte], bytes + i, 1);
        }
        columns += (entry >> shift) & 3;
        i += length;
    }
    return columns;
}

std::size_t utf8Columns(std::string_view utf8, AmbiguousWidth ambiguous) {
    const CodePointColumnTable& table = CodePointColumnTable::get();
    // Every ASCII character takes a column (U+0000 never comes inside a
    // text); a broken byte would print as U+FFFD.
    return sumOverCharacters(
        reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
        [&table, ambiguous](char32_t code) { return table.columns(code, ambiguous); });
}

std::size_t printedColumns(std::string_view cp932, const LookAlikeForms& forms,
                           AmbiguousWidth ambiguous) {
    if (!forms.restoresAny()) {
        return displayColumns(cp932, ambiguous);
    }
    std::string utf8 = cp932ToUtf8(cp932);
    forms.restore(utf8);
    return utf8Columns(utf8, ambiguous);
}

}  // namespace ruleweave
