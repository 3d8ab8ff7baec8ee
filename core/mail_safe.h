#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "look_alikes.h"

// The characters a Japanese mail breaks: those of code page 932 outside
// JIS X 0208, which is what ISO-2022-JP carries. Mailers that send it garble
// or refuse them, and other machines draw them differently.
namespace ruleweave {

// How many characters of a text lie outside JIS X 0208, and the first.
struct MailUnsafe {
    std::uint64_t count = 0;
    // The first, as UTF-8, and where it starts in the text.
    std::string first;
    std::uint64_t firstAt = 0;
};

// Whether the code page 932 character that starts at `at` lies outside JIS
// X 0208: half-width katakana, NEC's row 13 (0x87), the NEC-selected IBM
// extensions (0xED, 0xEE), the user-defined area (0xF0 to 0xF9), the IBM
// extensions (0xFA to 0xFC) and the bytes no character of the code page
// starts with. Sets `length` to the character's bytes.
bool isMailUnsafe(std::string_view cp932, std::size_t at, std::size_t& length) noexcept;

// The characters of `cp932` outside JIS X 0208.
MailUnsafe mailUnsafeIn(std::string_view cp932);

// `cp932` with each character outside JIS X 0208 in a form inside it where
// it has one: ① → (1), Ⅰ ⅰ → I i, ㈱ → (株), ㍉ → ミリ, № → No., the
// duplicates of NEC's and IBM's rows (≒, ∵, ￢) → their JIS X 0208 codes,
// half-width katakana → full-width, a voiced mark joined to its kana
// (ｶﾞ → ガ, ﾊﾟ → パ). What has none (an IBM extension kanji, which may be a
// person's name; ∮, ∟, ⊿) is kept, and `kept` says how many and the first.
std::string mailSafeText(std::string_view cp932, MailUnsafe& kept);

// The look-alike forms a mail-safe table is written in as Unicode: those
// ISO-2022-JP carries (〜 U+301C, − U+2212, ‖ U+2016, ¢, £, ¬), never the
// full-width ones decoding code page 932 gives (～ U+FF5E ...).
LookAlikeForms mailSafeForms();

}  // namespace ruleweave
