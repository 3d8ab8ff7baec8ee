#pragma once

#include <cstddef>
#include <string_view>

#include "text_code.h"

namespace ruleweave {

// What a character means to the breaking of a line: Japanese rules keep
// closing brackets and quotes, 、。，．・ー, small kana and the like from
// starting a line, and opening brackets and quotes from ending one.
enum class BreakRole : unsigned char { Other, Space, NoStart, NoEnd };

// One grapheme cluster: what a reader takes as one character, never cut. A
// base and its combining marks, a flag's two regional indicators, an emoji
// ZWJ sequence with its modifiers and variation selectors; in code page 932,
// a character and the half-width sound marks after it (ｶﾞ).
struct Cluster {
    std::size_t length = 0;  // bytes, at least one
    BreakRole role = BreakRole::Other;
};

// The cluster that starts at byte `at` of `text`, held in `code` (UTF-8 text
// is valid; a code page 932 lead byte is followed by its second byte).
Cluster clusterAt(std::string_view text, std::size_t at, TextCode code) noexcept;

}  // namespace ruleweave
