#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ruleweave {

enum class ByteOrder { LittleEndian, BigEndian };

// How many of a text's first bytes recogniseUtf16 looks at.
inline constexpr std::size_t kUtf16PatternBytes = 1000;

// UTF-16 by its byte-order mark (FF FE or FE FF), or, without one, by the
// pattern of its zero bytes: in the first 1000 bytes, a zero in every other
// position and nowhere else (text of ASCII characters). Nothing otherwise.
std::optional<ByteOrder> recogniseUtf16(std::string_view bytes) noexcept;

// The byte order of text taken as UTF-16 whatever it holds: by its mark or
// its zero bytes where they tell, little-endian (as Windows writes) otherwise.
ByteOrder utf16ByteOrder(std::string_view bytes) noexcept;

// UTF-16 to UTF-8, without the byte-order mark. A lone surrogate and an odd
// last byte become U+FFFD; a zero code unit stays a NUL byte.
std::string utf16ToUtf8(std::string_view bytes, ByteOrder order);

}  // namespace ruleweave
