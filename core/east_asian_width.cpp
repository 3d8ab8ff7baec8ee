#include "east_asian_width.h"

#include <algorithm>
#include <iterator>

namespace ruleweave {

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

#include "east_asian_width_ranges.inc"

template <std::size_t N>
bool inRanges(const CodePointRange (&ranges)[N], char32_t codePoint) noexcept {
    const auto* after = std::upper_bound(
        std::begin(ranges), std::end(ranges), codePoint,
        [](char32_t value, const CodePointRange& range) { return value < range.first; });
    return after != std::begin(ranges) && codePoint <= std::prev(after)->last;
}

}  // namespace

int codePointColumns(char32_t codePoint, AmbiguousWidth ambiguous) noexcept {
    if (inRanges(kZeroWidthRanges, codePoint)) {
        return 0;
    }
    if (inRanges(kWideRanges, codePoint)) {
        return 2;
    }
    if (ambiguous == AmbiguousWidth::Wide && inRanges(kAmbiguousRanges, codePoint)) {
        return 2;
    }
    return 1;
}

}  // namespace ruleweave
