#include "look_alikes.h"

#include <cstddef>
#include <initializer_list>

#include "utf8_sequence.h"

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

// The pairs by code point, and a bit for each code point of the Basic
// Multilingual Plane that is a form of one: most characters are passed over
// after one look at the bits.
struct FormTable {
    char32_t standard[kPairCount];
    char32_t other[kPairCount];
    std::uint64_t isForm[0x10000 / 64];
};

char32_t codePointOf(std::string_view form) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(form.data());
    return bytes[0] < 0x80 ? bytes[0] : utf8At(bytes, 0, form.size()).code;
}

const FormTable& formTable() {
    static const FormTable table = [] {
        FormTable made{};
        for (std::size_t i = 0; i < kPairCount; ++i) {
            made.standard[i] = codePointOf(kPairs[i].standard);
            made.other[i] = codePointOf(kPairs[i].other);
            for (const char32_t code : {made.standard[i], made.other[i]}) {
                made.isForm[code / 64] |= std::uint64_t{1} << (code % 64);
            }
        }
        return made;
    }();
    return table;
}

}  // namespace

void LookAlikeForms::noteBackslash(std::string_view utf8) {
    // Found on its own, so that runs of ASCII are passed over eight bytes at a time.
    if (utf8.find('\\') != std::string_view::npos) {
        noteCharacter('\\');
    }
}

void LookAlikeForms::noteIfAForm(char32_t code) noexcept {
    const FormTable& forms = formTable();
    if (code >= 0x10000 || (forms.isForm[code / 64] >> (code % 64) & 1) == 0) {
        return;
    }
    for (std::size_t i = 0; i < kPairCount; ++i) {
        const std::uint32_t bit = std::uint32_t{1} << i;
        if (code == forms.standard[i]) {
            m_standardSeen |= bit;
        } else if (code == forms.other[i]) {
            m_otherSeen |= bit;
        }
    }
}

// Only the characters beyond ASCII are decoded; bytes that start no valid
// character are passed over one at a time.
void LookAlikeForms::note(std::string_view utf8) {
    noteBackslash(utf8);
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    for (std::size_t at = asciiRunEnd(bytes, 0, size); at < size;) {
        const CodePoint character = utf8At(bytes, at, size);
        if (character.length == 0) {
            ++at;
            continue;
        }
        noteCharacter(character.code);
        at = asciiRunEnd(bytes, at + character.length, size);
    }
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
