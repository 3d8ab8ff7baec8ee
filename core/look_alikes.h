#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ruleweave {

// Pairs of characters that code page 932 writes with the same bytes, such as
// U+00A5 "¥" and "\" (0x5C), or U+301C "〜" and U+FF5E "～" (0x81 0x60).
// Decoding those bytes gives one form of each pair, the standard one; what a
// conversion's input held decides which form its Unicode output shows.
class LookAlikeForms {
public:
    // Notes which forms of the pairs the UTF-8 text holds.
    void note(std::string_view utf8);
    // The same for a reader that decodes the text itself: the backslash, the
    // one form in ASCII, wherever the text holds one, then each character
    // beyond ASCII as it is decoded.
    void noteBackslash(std::string_view utf8);
    void noteCharacter(char32_t code) noexcept {
        // No form lies from U+2300 to U+FEFF but 〜: the kana and kanji of
        // Japanese text are passed over here.
        if (code < 0x2300 || code >= 0xFF00 || code == 0x301C) {
            noteIfAForm(code);
        }
    }

    // Where the input held the other form of a pair and not the standard
    // one, gives the standard form in `utf8` back as that other form.
    void restore(std::string& utf8) const;

    bool restoresAny() const noexcept { return (m_otherSeen & ~m_standardSeen) != 0; }

private:
    void noteIfAForm(char32_t code) noexcept;

    std::uint32_t m_standardSeen = 0;  // one bit per pair
    std::uint32_t m_otherSeen = 0;
};

}  // namespace ruleweave
