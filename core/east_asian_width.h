#pragma once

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

}  // namespace ruleweave
