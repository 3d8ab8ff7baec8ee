#include "look_alikes.h"

#include <cstddef>

namespace ruleweave {

namespace {

struct Pair {
    std::string_view standard;  // what decoding code page 932 gives, in UTF-8
    std::string_view other;     // the form that shares its bytes, in UTF-8
};

constexpr Pair kPairs[] = {
    {"\\", "\u00A5"},      // REVERSE SOLIDUS, YEN SIGN
    {"\uFF5E", "\u301C"},  // FULLWIDTH TILDE, WAVE DASH
    {"\uFF0D", "\u2212"},  // FULLWIDTH HYPHEN-MINUS, MINUS SIGN
    {"\u2225", "\u2016"},  // PARALLEL TO, DOUBLE VERTICAL LINE
    {"\uFFE0", "\u00A2"},  // FULLWIDTH CENT SIGN, CENT SIGN
    {"\uFFE1", "\u00A3"},  // FULLWIDTH POUND SIGN, POUND SIGN
    {"\uFFE2", "\u00AC"},  // FULLWIDTH NOT SIGN, NOT SIGN
    {"\u2015", "\u2014"},  // HORIZONTAL BAR, EM DASH
};
constexpr std::size_t kPairCount = sizeof kPairs / sizeof kPairs[0];

bool holds(std::string_view text, std::string_view form) {
    return text.find(form) != std::string_view::npos;
}

}  // namespace

void LookAlikeForms::note(std::string_view utf8) {
    for (std::size_t i = 0; i < kPairCount; ++i) {
        const std::uint32_t bit = std::uint32_t{1} << i;
        if (holds(utf8, kPairs[i].standard)) {
            m_standardSeen |= bit;
        }
        if (holds(utf8, kPairs[i].other)) {
            m_otherSeen |= bit;
        }
    }
}

bool LookAlikeForms::restoresAny() const noexcept {
    return (m_otherSeen & ~m_standardSeen) != 0;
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
        const Pair& pair = kPairs[i];
        std::string replaced;
        replaced.reserve(utf8.size() + utf8.size() / 8);
        std::size_t from = 0;
        for (std::size_t at = utf8.find(pair.standard); at != std::string::npos;
             at = utf8.find(pair.standard, from)) {
            replaced.append(utf8, from, at - from);
            replaced.append(pair.other);
            from = at + pair.standard.size();
        }
        replaced.append(utf8, from, std::string::npos);
        utf8.swap(replaced);
    }
}

}  // namespace ruleweave
