#include "look_alikes.h"

#include <cstddef>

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

// Whether a form of a pair other than the backslash starts with the byte.
constexpr bool startsAForm(unsigned char byte) noexcept {
    return byte == 0xC2 || byte == 0xE2 || byte == 0xE3 || byte == 0xEF;
}

// Up to three bytes of `text` from `at` as one number, the first lowest, so
// that a form is found with a mask and one comparison.
std::uint32_t bytesAt(std::string_view text, std::size_t at) noexcept {
    std::uint32_t bytes = 0;
    for (std::size_t k = 0; k < 3 && at + k < text.size(); ++k) {
        bytes |= std::uint32_t{static_cast<unsigned char>(text[at + k])} << (8 * k);
    }
    return bytes;
}

struct FormKey {
    std::uint32_t bytes;
    std::uint32_t mask;
};

FormKey keyOf(std::string_view form) noexcept {
    return {bytesAt(form, 0), form.size() >= 3 ? 0xFFFFFFu : (1u << (8 * form.size())) - 1};
}

}  // namespace

// Only the bytes that start a character other than ASCII are looked at.
void LookAlikeForms::note(std::string_view utf8) {
    struct Keys {
        FormKey standard[kPairCount];
        FormKey other[kPairCount];
    };
    static const Keys keys = [] {
        Keys made{};
        for (std::size_t i = 0; i < kPairCount; ++i) {
            made.standard[i] = keyOf(kPairs[i].standard);
            made.other[i] = keyOf(kPairs[i].other);
        }
        return made;
    }();
    // The backslash is ASCII, the only form that is: found on its own, so that
    // runs of ASCII are passed over eight bytes at a time.
    if (utf8.find('\\') != std::string_view::npos) {
        m_standardSeen |= 1;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    for (std::size_t at = asciiRunEnd(bytes, 0, size); at < size;) {
        if (startsAForm(bytes[at])) {
            const std::uint32_t found = bytesAt(utf8, at);
            for (std::size_t i = 0; i < kPairCount; ++i) {
                const std::uint32_t bit = std::uint32_t{1} << i;
                if ((found & keys.standard[i].mask) == keys.standard[i].bytes) {
                    m_standardSeen |= bit;
                } else if ((found & keys.other[i].mask) == keys.other[i].bytes) {
                    m_otherSeen |= bit;
                }
            }
        }
        // On to the next byte that starts a character.
        ++at;
        while (at < size && (bytes[at] & 0xC0) == 0x80) {
            ++at;
        }
        at = asciiRunEnd(bytes, at, size);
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
