#pragma once

namespace ruleweave {

// How a terminal draws the characters whose East Asian Width is ambiguous
// (box-drawing glyphs, ①, ○, Greek and Cyrillic letters...): one column in
// most setups, two in many Japanese ones.
enum class AmbiguousWidth { Narrow, Wide };

// Columns a terminal gives the character: two for East Asian Wide and
// Fullwidth characters, one or two for ambiguous ones, one for all others.
int eastAsianColumns(char32_t codePoint, AmbiguousWidth ambiguous) noexcept;

}  // namespace ruleweave
