// Writes the terminal column table that width_table.h declares, as C++
// source, from the ranges of east_asian_width_ranges.inc: made once while
// building, so no run of the program pays for it.
//
//   make_width_table OUTPUT.cpp

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

#include "east_asian_width_ranges.inc"

constexpr char32_t kLastCodePoint = 0x10FFFF;

// The kinds of code point the table tells apart.
enum Kind : std::uint8_t { kNone = 0, kOne = 1, kTwo = 2, kAmbiguous = 3 };

// The kinds of 256 code points, four to a byte.
struct Block {
    std::uint8_t kinds[64];
};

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

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_width_table OUTPUT.cpp\n");
        return 2;
    }
    // A block whose code points are all of one kind is shared: most blocks
    // are all of one column or all of two.
    std::vector<Block> blocks;
    std::uint16_t uniformBlock[4];
    for (std::uint8_t kind = kNone; kind <= kAmbiguous; ++kind) {
        Block block;
        std::memset(block.kinds, kind * 0b01'01'01'01, sizeof block.kinds);
        uniformBlock[kind] = static_cast<std::uint16_t>(blocks.size());
        blocks.push_back(block);
    }
    std::vector<std::uint16_t> blockOf((kLastCodePoint + 1) >> 8);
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
        std::uint16_t& index = blockOf[first >> 8];
        if (std::memcmp(kinds, kinds + 1, sizeof kinds - 1) == 0) {  // all of one kind
            index = uniformBlock[kinds[0]];
            continue;
        }
        Block block{};
        for (std::size_t i = 0; i < 256; ++i) {
            block.kinds[i / 4] |= static_cast<std::uint8_t>(kinds[i] << (i % 4) * 2);
        }
        index = static_cast<std::uint16_t>(blocks.size());
        blocks.push_back(block);
    }

    const std::string path = argv[1];
    const std::string partial = path + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (out == nullptr) {
        std::perror(partial.c_str());
        return 1;
    }
    std::fprintf(out,
                 "// Made by make_width_table from east_asian_width_ranges.inc; not to be edited.\n"
                 "#include \"core/width_table.h\"\n\n"
                 "namespace ruleweave::width_table {\n\n"
                 "const std::uint16_t kBlockOf[%zu] = {\n",
                 blockOf.size());
    for (std::size_t i = 0; i < blockOf.size(); ++i) {
        std::fprintf(out, "%s%u,%s", i % 16 == 0 ? "    " : "", unsigned{blockOf[i]},
                     i % 16 == 15 ? "\n" : " ");
    }
    std::fprintf(out, "};\n\nconst std::uint8_t kBlockKinds[%zu][64] = {\n", blocks.size());
    for (const Block& block : blocks) {
        std::fprintf(out, "    {");
        for (std::size_t i = 0; i < 64; ++i) {
            std::fprintf(out, "%s0x%02x", i == 0 ? "" : ",", unsigned{block.kinds[i]});
        }
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n\n}  // namespace ruleweave::width_table\n");
    if (std::fclose(out) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
