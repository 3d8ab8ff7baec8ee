#pragma once
// Reading and writing UTF-8 a sequence at a time, with runs of ASCII passed
// over eight bytes at a time: shared by recognition and conversion, so that
// both agree on what valid UTF-8 is.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ruleweave {

// Index within a word loaded from memory of its first byte with the high bit
// set; `high` holds only such bits and is not 0.
inline std::size_t firstHighByte(std::uint64_t high) noexcept {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return static_cast<std::size_t>(__builtin_clzll(high)) / 8;
#else
    return static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
#endif
}

// The end of the run of bytes below 0x80 from `i`, looked at eight at a time.
inline std::size_t asciiRunEnd(const unsigned char* bytes, std::size_t i,
                               std::size_t size) noexcept {
    while (i + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        const std::uint64_t high = word & 0x8080808080808080u;
        if (high != 0) {
            return i + firstHighByte(high);
        }
        i += 8;
    }
    while (i < size && bytes[i] < 0x80) {
        ++i;
    }
    return i;
}

// Whether all `size` bytes are below 0x80: no branch a byte, as cells are short.
inline bool allAscii(const unsigned char* bytes, std::size_t size) noexcept {
    if (size < 8) {
        unsigned seen = 0;
        for (std::size_t i = 0; i < size; ++i) {
            seen |= bytes[i];
        }
        return seen < 0x80;
    }
    std::uint64_t seen = 0;
    std::uint64_t word;
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
        std::memcpy(&word, bytes + i, 8);
        seen |= word;
    }
    // The last eight bytes, which may overlap the words before.
    std::memcpy(&word, bytes + size - 8, 8);
    seen |= word;
    return (seen & 0x8080808080808080u) == 0;
}

struct CodePoint {
    char32_t code = 0;
    std::size_t length = 0;  // 0: no valid sequence starts here
};

// The character whose valid UTF-8 sequence starts at `i`.
inline CodePoint utf8At(const unsigned char* bytes, std::size_t i, std::size_t size) noexcept {
    const unsigned char lead = bytes[i];
    // Japanese text is mostly three-byte sequences whose lead byte (E1 to EF,
    // but ED) allows any continuation bytes: read at once.
    if (static_cast<unsigned char>(lead - 0xE1) <= 0xEF - 0xE1 && lead != 0xED && i + 3 <= size) {
        const unsigned char second = bytes[i + 1];
        const unsigned char third = bytes[i + 2];
        if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80) {
            return {
                static_cast<char32_t>((lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F)),
                3};
        }
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high) {
        return {};
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = bytes[i + k];
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        code = code << 6 | (next & 0x3F);
    }
    return {code, length};
}

// Hands `visit` each character beyond ASCII in the `size` bytes, in order,
// with the index of its first byte, passing over runs of ASCII eight bytes at
// a time. A byte that starts no valid sequence comes as a CodePoint of length
// 0, and the next byte is looked at after it. Stops where `visit` returns
// false; returns whether it went through to the end.
template <typename Visit>
bool forEachBeyondAscii(const unsigned char* bytes, std::size_t size, Visit visit) {
    std::size_t i = 0;
    while (i < size) {
        if (bytes[i] < 0x80) {
            i = asciiRunEnd(bytes, i, size);
            continue;
        }
        const CodePoint character = utf8At(bytes, i, size);
        if (!visit(character, i)) {
            return false;
        }
        i += character.length == 0 ? 1 : character.length;
    }
    return true;
}

// The sum over the `size` bytes of UTF-8 of one for each ASCII byte and
// `weight(code)` for each character beyond ASCII, a byte that starts no valid
// sequence weighing as U+FFFD; runs of ASCII are passed over eight bytes at a
// time.
template <typename Weight>
std::size_t sumOverCharacters(const unsigned char* bytes, std::size_t size, Weight weight) {
    std::size_t sum = 0;
    std::size_t i = 0;
    while (i < size) {
        if (bytes[i] < 0x80) {
            const std::size_t runEnd = asciiRunEnd(bytes, i, size);
            sum += runEnd - i;
            i = runEnd;
            continue;
        }
        const CodePoint character = utf8At(bytes, i, size);
        sum += static_cast<std::size_t>(weight(character.length == 0 ? 0xFFFD : character.code));
        i += character.length == 0 ? 1 : character.length;
    }
    return sum;
}

// Writes the UTF-8 sequence of `code` to `out`, which has room for four
// bytes; returns its length.
inline std::size_t encodeUtf8(char32_t code, unsigned char* out) noexcept {
    if (code < 0x80) {
        out[0] = static_cast<unsigned char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | code >> 6);
        out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | code >> 12);
        out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | code >> 18);
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 4;
}

}  // namespace ruleweave
