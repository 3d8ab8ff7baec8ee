#pragma once

#include <string_view>

#include "text_code.h"

namespace ruleweave {

// Which cells are numbers, aligned right.
enum class NumberRule {
    // IsNumericText: digits, ',', '.', '+' and '-', as the desktop program
    // has always aligned them.
    Plain,
    // Numbers as Japanese offices write them (isJapaneseNumber).
    Japanese,
};

// Spaces aside, half-width or full-width:
// - digits, grouped by thousands separators or not, with one decimal point
//   or none: "1,200", "１，２００", "0.5";
// - with a sign before them (+ - − ▲ △), a currency sign before them
//   (¥ ￥ $ €) or 円 after them, a % after them, or in parentheses as a
//   negative: "▲500", "￥1,200", "1,200円", "10.0%", "(1,234)";
// - a date or a time: "2025/04/10", "2025-04-10", "4/10", "2025年4月10日",
//   "9:30", "12:30:45", a date and a time.
// Phone numbers ("03-1234-5678"), versions ("1.2.3") and a sign or periods
// alone are text. `text` is held in `code`; in code page 932 "¥" is byte
// 0x5C, which is taken for it in both codes, as fonts for Japanese draw it.
bool isJapaneseNumber(std::string_view text, TextCode code) noexcept;

// The empty text is a number under either rule: it is padded the same way.
bool isNumberText(std::string_view text, NumberRule rule, TextCode code) noexcept;

}  // namespace ruleweave
