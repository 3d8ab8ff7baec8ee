/*
 * Recognises UTF-16 and turns it into UTF-8. Recognition tries the byte-order mark first and then
 * the pattern of zero bytes; the conversion takes the order as given and replaces what it cannot
 * pair.
 */
#include "utf16.h"

#include <algorithm>

#include "utf8_sequence.h"

namespace ruleweave {

namespace {

std::optional<ByteOrder> byteOrderMark(std::string_view bytes) noexcept {
    if (bytes.size() >= 2) {
        const auto first = static_cast<unsigned char>(bytes[0]);
        const auto second = static_cast<unsigned char>(bytes[1]);
        if (first == 0xFF && second == 0xFE) {
            return ByteOrder::LittleEndian;
        }
        if (first == 0xFE && second == 0xFF) {
            return ByteOrder::BigEndian;
        }
    }
    return std::nullopt;
}

// Zero exactly at the positions of one parity: odd for little-endian ASCII.
bool zerosAtParity(std::string_view start, std::size_t zeroParity) noexcept {
    // One byte or none shows no pattern. Otherwise a single misplaced or absent zero rejects the
    // text: 41 00 42 00 passes for parity 1 only.
    if (start.size() < 2) {
        return false;
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        if ((start[i] == '\0') != (i % 2 == zeroParity)) {
            return false;
        }
    }
    return true;
}

void appendUtf8(char32_t character, std::string& out) {
    unsigned char bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), encodeUtf8(character, bytes));
}

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

std::optional<ByteOrder> recogniseUtf16(std::string_view bytes) noexcept {
    if (const auto mark = byteOrderMark(bytes)) {
        return mark;
    }
    const std::string_view start = bytes.substr(0, kUtf16PatternBytes);
    if (zerosAtParity(start, 1)) {
        return ByteOrder::LittleEndian;
    }
    if (zerosAtParity(start, 0)) {
        return ByteOrder::BigEndian;
    }
    return std::nullopt;
}

ByteOrder utf16ByteOrder(std::string_view bytes) noexcept {
    return recogniseUtf16(bytes).value_or(ByteOrder::LittleEndian);
}

std::string utf16ToUtf8(std::string_view bytes, ByteOrder order) {
    // Only a mark of the given order is dropped; the opposite one is converted like any other
    // unit.
    if (byteOrderMark(bytes) == order) {
        bytes.remove_prefix(2);
    }
    const auto unitAt = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        return order == ByteOrder::LittleEndian ? char32_t(second << 8 | first)
                                                : char32_t(first << 8 | second);
    };
    std::string out;
    // A two-byte unit yields at most three bytes of UTF-8, hence half as much again.
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 0;
    while (i + 1 < bytes.size()) {
        const char32_t unit = unitAt(i);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < bytes.size()) {
            const char32_t low = unitAt(i);
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the second unit is no
            // low surrogate, i stays on it, so it is read again as a unit of its own.
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 2;
                appendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
                continue;
            }
        }
        appendUtf8(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit, out);
    }
    if (i < bytes.size()) {
        appendUtf8(kReplacement, out);
    }
    return out;
}

}  // namespace ruleweave
