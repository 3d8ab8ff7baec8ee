#include "east_asian_width.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ruleweave {

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

#include "east_asian_width_ranges.inc"

constexpr char32_t kLastCodePoint = 0x10FFFF;

// The kinds of code point the table tells apart.
enum Kind : std::uint8_t { kNone = 0, kOne = 1, kTwo = 2, kAmbiguous = 3 };

// Walks sorted ranges block by block, in order.
class RangeWalk {
public:
    template <std::size_t N>
    RangeWalk(const CodePointRange (&ranges)[N], Kind kind)
        : m_next(std::begin(ranges)), m_end(std::end(ranges)), m_kind(kind) {}

    // Sets the kind of the block's code points that lie in the ranges.
    void paint(std::uint8_t (&kinds)[256], char32_t blockFirst) {
        const char32_t blockLast = blockFirst + 255;
        for (const CodePointRange* range = m_next; range != m_end && range->first <= blockLast;
             ++range) {
            const char32_t first = std::max(range->first, blockFirst);
            const char32_t last = std::min(range->last, blockLast);
            std::fill(kinds + (first - blockFirst), kinds + (last - blockFirst) + 1, m_kind);
            if (range->last <= blockLast) {
                m_next = range + 1;  // done with: the next block starts after it
            }
        }
    }

private:
    const CodePointRange* m_next;
    const CodePointRange* m_end;
    Kind m_kind;
};

}  // namespace

CodePointColumnTable::CodePointColumnTable() {
    // A block whose code points are all of one kind is shared: most blocks
    // are all of one column or all of two.
    std::uint16_t uniformBlock[4];
    for (std::uint8_t kind = kNone; kind <= kAmbiguous; ++kind) {
        Block block;
        std::memset(block.kinds, kind * 0b01'01'01'01, sizeof block.kinds);
        uniformBlock[kind] = static_cast<std::uint16_t>(m_blocks.size());
        m_blocks.push_back(block);
    }
    RangeWalk ambiguous(kAmbiguousRanges, kAmbiguous);
    RangeWalk wide(kWideRanges, kTwo);
    RangeWalk zeroWidth(kZeroWidthRanges, kNone);
    for (char32_t first = 0; first < kLastCodePoint; first += 256) {
        std::uint8_t kinds[256];
        std::fill(std::begin(kinds), std::end(kinds), kOne);
        // Later kinds win: an ambiguous character that wcwidth counts wide
        // or as none is so.
        ambiguous.paint(kinds, first);
        wide.paint(kinds, first);
        zeroWidth.paint(kinds, first);
        std::uint16_t& index = m_blockOf[first >> 8];
        if (std::memcmp(kinds, kinds + 1, sizeof kinds - 1) == 0) {  // all of one kind
            index = uniformBlock[kinds[0]];
            continue;
        }
        Block block{};
        for (std::size_t i = 0; i < 256; ++i) {
            block.kinds[i / 4] |= static_cast<std::uint8_t>(kinds[i] << (i % 4) * 2);
        }
        index = static_cast<std::uint16_t>(m_blocks.size());
        m_blocks.push_back(block);
    }
}

const CodePointColumnTable& CodePointColumnTable::get() {
    static const CodePointColumnTable table;
    return table;
}

int codePointColumns(char32_t codePoint, AmbiguousWidth ambiguous) noexcept {
    if (codePoint > kLastCodePoint) {
        return 1;  // no code point: printed as U+FFFD, if at all
    }
    return CodePointColumnTable::get().columns(codePoint, ambiguous);
}

}  // namespace ruleweave
