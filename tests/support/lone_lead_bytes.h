#pragma once

#include <string>

#include "core/cp932.h"

namespace ruleweave::test {

// Shift_JIS text as the loaders give it, found one character at a time as the
// conversion to Unicode finds it: each lead byte that makes no character with
// the byte after it written as "?". The lead bytes are spelt out here rather
// than asked of the code under test.
inline std::string markedOneByOne(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC))) {
            continue;
        }
        const std::string pair = text.substr(i, 2);
        if (pair.size() == 2 && cp932ToUtf8(pair).compare(0, 3, "\xEF\xBF\xBD") != 0) {
            ++i;
        } else {
            text[i] = '?';
        }
    }
    return text;
}

}  // namespace ruleweave::test
