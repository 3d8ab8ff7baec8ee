#pragma once

#include <cstdint>

#include "width_table.h"

namespace ruleweave {

// How a terminal draws the characters whose East Asian Width is ambiguous
// (box-drawing glyphs, ①, ○, Greek and Cyrillic letters...): one column in
// most setups, two in many Japanese ones.
enum class AmbiguousWidth { Narrow, Wide };

// Columns a terminal gives the code point, as glibc's wcwidth counts them:
// none for combining and zero-width characters, two for wide and full-width
// ones, one or two for ambiguous ones (none if zero-width), one for all
// others. Where wcwidth knows no width (controls, unassigned code points,
// surrogates), two for the code points East Asian Width calls Wide, one for
// the rest. U+0000 takes none, as wcwidth says; in a text it is only ever
// the point where the text was cut.
int codePointColumns(char32_t codePoint, AmbiguousWidth ambiguous) noexcept;

// codePointColumns for every code point, made while building and looked up
// in two steps (the code point's block of 256, then its place in the block):
// for counting long texts. About 16 KiB, as most blocks are alike.
class CodePointColumnTable {
public:
    static const CodePointColumnTable& get() {
        static constexpr CodePointColumnTable table;
        return table;
    }

    // `codePoint` is at most U+10FFFF.
    int columns(char32_t codePoint, AmbiguousWidth ambiguous) const noexcept {
        const std::uint8_t* block = width_table::kBlockKinds[width_table::kBlockOf[codePoint >> 8]];
        const unsigned kind = (block[(codePoint & 0xFF) >> 2] >> (codePoint & 3) * 2) & 3;
        // Columns of each kind, two bits each: none, one, two, ambiguous.
        const unsigned byKind = ambiguous == AmbiguousWidth::Wide ? 0b10'10'01'00 : 0b01'10'01'00;
        return static_cast<int>((byKind >> kind * 2) & 3);
    }
};

}  // namespace ruleweave
