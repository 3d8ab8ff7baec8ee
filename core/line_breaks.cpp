#include "line_breaks.h"

#include <array>
#include <cstdint>
#include <string>

#include "cp932.h"
#include "east_asian_width.h"
#include "utf8_sequence.h"

namespace ruleweave {

namespace {

// Characters a line may not start with: closing brackets and quotes, the
// comma and full stop kinds, the middle dot and the long-vowel mark, small
// kana, iteration marks, ! ? : ; and the wave dash.
constexpr char32_t kNoStart[] = {
    ')',    ']',    '}',    ',',    '.',    ':',    ';',    '!',    '?',    0x2019, 0x201D, 0x203C,
    0x2047, 0x2048, 0x2049, 0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015,
    0x3017, 0x3019, 0x301B, 0x301C, 0x301F, 0x303B, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063,
    0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096, 0x309B, 0x309C, 0x309D, 0x309E, 0x30A1, 0x30A3,
    0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC,
    0x30FD, 0x30FE, 0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7, 0x31F8, 0x31F9,
    0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B,
    0xFF1F, 0xFF3D, 0xFF5D, 0xFF5E, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65, 0xFF67, 0xFF68, 0xFF69,
    0xFF6A, 0xFF6B, 0xFF6C, 0xFF6D, 0xFF6E, 0xFF6F, 0xFF70, 0xFF9E, 0xFF9F,
};

// Characters a line may not end with: opening brackets and quotes.
constexpr char32_t kNoEnd[] = {
    '(',    '[',    '{',    0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
    0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62,
};

constexpr char32_t kFullWidthSpace = 0x3000;
constexpr char32_t kZeroWidthJoiner = 0x200D;

// The roles of characters by an index of 16 bits: the code point in UTF-8
// (the Basic Multilingual Plane, where every such character is), the one byte
// or the two bytes (lead byte first) in code page 932. Made once for each.
using RoleTable = std::array<BreakRole, 65536>;

// The character's index; 0, which has no role, where code page 932 cannot
// hold it.
std::size_t indexOf(char32_t character, TextCode code) {
    if (code == TextCode::Utf8) {
        return character;
    }
    unsigned char utf8[4];
    const std::string bytes =
        utf8ToCp932({reinterpret_cast<const char*>(utf8), encodeUtf8(character, utf8)}).bytes;
    if (bytes == "?" && character != '?') {
        return 0;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    return bytes.size() == 2 ? std::size_t{b[0]} << 8 | b[1] : b[0];
}

RoleTable makeRoles(TextCode code) {
    RoleTable roles{};
    for (const char32_t character : kNoStart) {
        roles[indexOf(character, code)] = BreakRole::NoStart;
    }
    for (const char32_t character : kNoEnd) {
        roles[indexOf(character, code)] = BreakRole::NoEnd;
    }
    roles[' '] = BreakRole::Space;
    roles[indexOf(kFullWidthSpace, code)] = BreakRole::Space;
    roles[0] = BreakRole::Other;
    return roles;
}

const BreakRole* utf8Roles() noexcept {
    static const RoleTable roles = makeRoles(TextCode::Utf8);
    return roles.data();
}

const BreakRole* cp932Roles() noexcept {
    static const RoleTable roles = makeRoles(TextCode::Cp932);
    return roles.data();
}

BreakRole roleOf(char32_t code, const BreakRole* roles) noexcept {
    return code < 0x10000 ? roles[code] : BreakRole::Other;
}

bool isRegionalIndicator(char32_t code) noexcept {
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// Emoji and pictographs a ZWJ sequence joins.
bool isPictographic(char32_t code) noexcept {
    if (code < 0x203C) {
        return code == 0x00A9 || code == 0x00AE;
    }
    if (code > 0x3299 && code < 0x1F000) {
        return false;  // kana, kanji and most scripts: at once
    }
    return (code >= 0x1F000 && code <= 0x1FAFF) || (code >= 0x2600 && code <= 0x27BF) ||
           (code >= 0x2300 && code <= 0x23FF) || (code >= 0x2B00 && code <= 0x2BFF) ||
           (code >= 0x2190 && code <= 0x21FF) || code == 0x203C || code == 0x2049 ||
           code == 0x2122 || code == 0x2139 || code == 0x3030 || code == 0x303D || code == 0x3297 ||
           code == 0x3299;
}

// What stays with the character before it, besides what a terminal draws
// in no column (combining marks, variation selectors, the ZWJ, the
// conjoining Hangul vowels and finals): emoji skin tones and the half-width
// sound marks.
bool extendsCluster(char32_t code, int columns) noexcept {
    return (columns == 0 && code >= 0x300) || (code >= 0x1F3FB && code <= 0x1F3FF) ||
           code == 0xFF9E || code == 0xFF9F;
}

}  // namespace

Cluster ClusterReader::utf8ClusterAt(std::string_view text, std::size_t at) const noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // A control character is a cluster of its own; ASCII before ASCII is one
    // too. Every ASCII character takes a column.
    const bool control = bytes[at] < 0x20 || bytes[at] == 0x7F;
    if (control || (bytes[at] < 0x80 && (at + 1 == size || bytes[at + 1] < 0x80))) {
        return {1, roles()[bytes[at]], control && m_showsControls ? 2u : 1u};
    }
    const auto next = [&](std::size_t i) {
        const CodePoint character = utf8At(bytes, i, size);
        return character.length == 0 ? CodePoint{bytes[i], 1} : character;
    };
    const CodePoint base = next(at);
    std::size_t end = at + base.length;
    if (base.code >= 0x80 && base.code <= 0x9F) {
        // A C1 control, alone: "^[" and a letter where controls are shown.
        return {base.length, BreakRole::Other, m_showsControls ? 3u : 1u};
    }
    std::size_t columns = m_columns.columns(base.code, m_ambiguous);
    const bool pictographic = isPictographic(base.code);
    bool afterJoiner = false;
    int indicators = isRegionalIndicator(base.code) ? 1 : 0;
    // Nothing in ASCII joins a cluster, nor do kanji (U+4000-U+9FFF) and
    // most kana (U+3040-U+307F, U+30C0-U+30FF): told by their first bytes.
    while (end < size && bytes[end] >= 0x80 && !(bytes[end] >= 0xE4 && bytes[end] <= 0xE9) &&
           !(bytes[end] == 0xE3 && end + 1 < size &&
             (bytes[end + 1] == 0x81 || bytes[end + 1] == 0x83))) {
        const CodePoint following = next(end);
        const int followingColumns = m_columns.columns(following.code, m_ambiguous);
        const bool joins = extendsCluster(following.code, followingColumns) ||
                           (afterJoiner && pictographic && isPictographic(following.code)) ||
                           (indicators == 1 && isRegionalIndicator(following.code));
        if (!joins) {
            break;
        }
        columns += followingColumns;
        indicators += isRegionalIndicator(following.code) ? 1 : 0;
        afterJoiner = following.code == kZeroWidthJoiner;
        end += following.length;
    }
    // A space that marks are written on is no space a line may drop.
    const BreakRole role = roleOf(base.code, roles());
    const bool marked = end - at != base.length;
    return {end - at, role == BreakRole::Space && marked ? BreakRole::Other : role, columns};
}

ClusterReader::ClusterReader(TextCode code, AmbiguousWidth ambiguous, bool showsControls)
    : m_code(code),
      m_columns(CodePointColumnTable::get()),
      m_ambiguous(ambiguous),
      m_showsControls(showsControls) {}

const BreakRole* breakRoles(TextCode code) noexcept {
    return code == TextCode::Utf8 ? utf8Roles() : cp932Roles();
}

Cluster clusterAt(std::string_view text, std::size_t at, TextCode code) {
    return ClusterReader(code, AmbiguousWidth::Narrow).at(text, at);
}

}  // namespace ruleweave
