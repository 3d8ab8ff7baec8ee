#pragma once

#include <cstddef>
#include <string_view>

#include "east_asian_width.h"
#include "text_code.h"

namespace ruleweave {

// What a character means to the breaking of a line: Japanese rules keep
// closing brackets and quotes, 、。，．・ー, small kana and the like from
// starting a line, and opening brackets and quotes from ending one.
enum class BreakRole : unsigned char { Other, Space, NoStart, NoEnd };

// One grapheme cluster: what a reader takes as one character, never cut. A
// base and its combining marks, a flag's two regional indicators, an emoji
// ZWJ sequence with its modifiers and variation selectors; in code page 932,
// a character and the half-width sound marks after it (ｶﾞ).
struct Cluster {
    std::size_t length = 0;  // bytes, at least one
    BreakRole role = BreakRole::Other;
    // In UTF-8, the columns a terminal draws it in, as WidthCounting counts
    // them; 0 in code page 932.
    std::size_t columns = 0;
};

// Reads the clusters of text held in one code. Code page 932 is read inline,
// a table lookup a character, as the desktop layout wraps at memory speed.
// The break roles of characters by an index of 16 bits: the code point in
// UTF-8, the one or two bytes (lead byte first) in code page 932.
const BreakRole* breakRoles(TextCode code) noexcept;

class ClusterReader {
public:
    // `ambiguous` counts the columns of UTF-8 clusters, `showsControls`
    // counts control characters at the width of their caret forms.
    ClusterReader(TextCode code, AmbiguousWidth ambiguous, bool showsControls = false);

    // The cluster that starts at byte `at` of `text` (UTF-8 text is valid; a
    // code page 932 lead byte is followed by its second byte).
    Cluster at(std::string_view text, std::size_t at) const noexcept {
        if (m_code == TextCode::Utf8) {
            return utf8ClusterAt(text, at);
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const unsigned char first = bytes[at];
        std::size_t index = first;
        std::size_t end = at + 1;
        // 0x81-0x9F and 0xE0-0xFC start two-byte characters.
        if (static_cast<unsigned char>((first ^ 0x20) - 0xA1) < 0x3C && end < text.size()) {
            index = std::size_t{first} << 8 | bytes[end];
            ++end;
        }
        // The half-width sound marks ﾞ and ﾟ stay with the character before them;
        // a space they are written on is no space a line may drop.
        const std::size_t characterEnd = end;
        while (end < text.size() && (bytes[end] == 0xDE || bytes[end] == 0xDF)) {
            ++end;
        }
        const BreakRole role = roles()[index];
        return {end - at,
                role == BreakRole::Space && end != characterEnd ? BreakRole::Other : role};
    }

private:
    Cluster utf8ClusterAt(std::string_view text, std::size_t at) const noexcept;

    // Made at the first look, so a table with no cell to wrap pays nothing.
    const BreakRole* roles() const noexcept { return breakRoles(m_code); }

    TextCode m_code;
    const CodePointColumnTable& m_columns;
    AmbiguousWidth m_ambiguous;
    bool m_showsControls;
};

// The same, for a single look (columns with ambiguous characters narrow).
Cluster clusterAt(std::string_view text, std::size_t at, TextCode code);

}  // namespace ruleweave
