#include "look_alikes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "utf8_sequence.h"

namespace ruleweave {

namespace {

struct Pair {
    char32_t standard;  // what decoding code page 932 gives
    char32_t other;     // the form that shares its bytes
};

constexpr Pair kPairs[] = {
    {U'\\', U'\u00A5'},      // REVERSE SOLIDUS, YEN SIGN
    {U'\uFF5E', U'\u301C'},  // FULLWIDTH TILDE, WAVE DASH
    {U'\uFF0D', U'\u2212'},  // FULLWIDTH HYPHEN-MINUS, MINUS SIGN
    {U'\u2225', U'\u2016'},  // PARALLEL TO, DOUBLE VERTICAL LINE
    {U'\uFFE0', U'\u00A2'},  // FULLWIDTH CENT SIGN, CENT SIGN
    {U'\uFFE1', U'\u00A3'},  // FULLWIDTH POUND SIGN, POUND SIGN
    {U'\uFFE2', U'\u00AC'},  // FULLWIDTH NOT SIGN, NOT SIGN
    {U'\u2015', U'\u2014'},  // HORIZONTAL BAR, EM DASH
};
constexpr std::size_t kPairCount = sizeof kPairs / sizeof kPairs[0];

constexpr std::array<std::uint64_t, 0x10000 / 64> formBits() {
    std::array<std::uint64_t, 0x10000 / 64> bits{};
    for (const Pair& pair : kPairs) {
        for (const char32_t code : {pair.standard, pair.other}) {
            bits[code / 64] |= std::uint64_t{1} << (code % 64);
        }
    }
    return bits;
}

std::string utf8Of(char32_t code) {
    unsigned char bytes[4];
    return std::string(reinterpret_cast<const char*>(bytes), encodeUtf8(code, bytes));
}

}  // namespace

// A constant expression: made while compiling, so nothing runs at start-up.
const std::array<std::uint64_t, 0x10000 / 64> LookAlikeForms::kFormBits = formBits();

void LookAlikeForms::noteBackslash(std::string_view utf8) {
    // Found on its own, so that runs of ASCII are passed over eight bytes at a time.
    if (utf8.find('\\') != std::string_view::npos) {
        noteCharacter('\\');
    }
}

void LookAlikeForms::noteForm(char32_t code) noexcept {
    for (std::size_t i = 0; i < kPairCount; ++i) {
        const std::uint32_t bit = std::uint32_t{1} << i;
        if (code == kPairs[i].standard) {
            m_standardSeen |= bit;
        } else if (code == kPairs[i].other) {
            m_otherSeen |= bit;
        }
    }
}

// Only the characters beyond ASCII are decoded; bytes that start no valid
// character are passed over one at a time.
void LookAlikeForms::note(std::string_view utf8) {
    noteBackslash(utf8);
    forEachBeyondAscii(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
                       [this](CodePoint character, std::size_t) {
                           if (character.length != 0) {
                               noteCharacter(character.code);
                           }
                           return true;
                       });
}

void LookAlikeForms::restore(std::string& utf8) const {
    if (!restoresAny()) {
        return;
    }
    for (std::size_t i = 0; i < kPairCount; ++i) {
        const std::uint32_t bit = std::uint32_t{1} << i;
        if ((m_otherSeen & ~m_standardSeen & bit) == 0) {
            continue;
        }
        const std::string standard = utf8Of(kPairs[i].standard);
        const std::string other = utf8Of(kPairs[i].other);
        std::string replaced;
        replaced.reserve(utf8.size() + utf8.size() / 8);
        std::size_t from = 0;
        for (std::size_t at = utf8.find(standard); at != std::string::npos;
             at = utf8.find(standard, from)) {
            replaced.append(utf8, from, at - from);
            replaced.append(other);
            from = at + standard.size();
        }
        replaced.append(utf8, from, std::string::npos);
        utf8.swap(replaced);
    }
}

}  // namespace ruleweave
