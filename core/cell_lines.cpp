#include "cell_lines.h"

#include <algorithm>
#include <cstring>

#include "cell_text.h"
#include "cp932.h"
#include "utf8_sequence.h"

namespace ruleweave {

namespace {

constexpr std::string_view kFullWidthSpace = "\x81\x40";
constexpr std::string_view kUtf8FullWidthSpace = "\xE3\x80\x80";

// The bytes of the character at `at`: in code page 932, two for a lead byte
// with a byte after it; in UTF-8 (kept valid), its sequence.
std::size_t characterLength(std::string_view text, std::size_t at, TextCode code) noexcept {
    if (code == TextCode::Utf8) {
        const CodePoint character =
            utf8At(reinterpret_cast<const unsigned char*>(text.data()), at, text.size());
        return std::max<std::size_t>(character.length, 1);
    }
    return isShiftJisLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

bool isSpace(std::string_view character) noexcept {
    return character == " " || character == kFullWidthSpace || character == kUtf8FullWidthSpace;
}

}  // namespace

bool CellLines::breaks(std::string_view text, std::size_t width) const {
    if (m_cellsMayBreak && std::memchr(text.data(), '\n', text.size()) != nullptr) {
        return true;
    }
    return m_wrapWidth > 0 && width > m_wrapWidth && !IsNumericText(text);
}

void CellLines::split(std::string_view text, std::vector<CellLine>& lines) const {
    lines.clear();
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end =
            m_cellsMayBreak ? std::min(text.find('\n', start), text.size()) : text.size();
        wrap(text.substr(start, end - start), lines);
        start = end + 1;
    }
}

void CellLines::wrap(std::string_view line, std::vector<CellLine>& lines) const {
    if (m_wrapWidth == 0 || IsNumericText(line) || m_counting.of(line, m_forms) <= m_wrapWidth) {
        lines.push_back({line, false});
        return;
    }
    while (!line.empty()) {
        if (m_counting.of(line, m_forms) <= m_wrapWidth) {
            lines.push_back({line, true});
            return;
        }
        // The longest start within the width, and where it last passed a space.
        std::size_t end = 0;
        std::size_t afterSpace = 0;
        std::size_t width = 0;
        while (end < line.size()) {
            const std::string_view character =
                line.substr(end, characterLength(line, end, m_counting.code()));
            width += m_counting.of(character, m_forms);
            if (width > m_wrapWidth) {
                break;
            }
            end += character.size();
            if (isSpace(character) && end > character.size()) {
                afterSpace = end;
            }
        }
        // A character wider than the width still takes a line of its own.
        if (end == 0) {
            end = characterLength(line, 0, m_counting.code());
        }
        const std::size_t cut = afterSpace > 0 ? afterSpace : end;
        lines.push_back({line.substr(0, cut), true});
        line.remove_prefix(cut);
    }
}

}  // namespace ruleweave
