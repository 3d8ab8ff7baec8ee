#pragma once

#include <array>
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
        // One look at a bit passes over every character that is no form.
        if (code < 0x10000 && (kFormBits[code / 64] >> (code % 64) & 1) != 0) {
            noteForm(code);
        }
    }

    // Adds the forms `other` noted.
    void add(const LookAlikeForms& other) noexcept {
        m_standardSeen |= other.m_standardSeen;
        m_otherSeen |= other.m_otherSeen;
    }

    // Where the input held the other form of a pair and not the standard
    // one, gives the standard form in `utf8` back as that other form.
    void restore(std::string& utf8) const;

    bool restoresAny() const noexcept { return (m_otherSeen & ~m_standardSeen) != 0; }

    bool operator==(const LookAlikeForms& other) const noexcept {
        return m_standardSeen == other.m_standardSeen && m_otherSeen == other.m_otherSeen;
    }

private:
    void noteForm(char32_t code) noexcept;

    // A bit for each code point of the Basic Multilingual Plane that is a
    // form of one of the pairs.
    static const std::array<std::uint64_t, 0x10000 / 64> kFormBits;

    std::uint32_t m_standardSeen = 0;  // one bit per pair
    std::uint32_t m_otherSeen = 0;
};

}  // namespace ruleweave
