#include "visible_controls.h"

#include <cstdint>
#include <cstring>

#include "cp932.h"

namespace ruleweave {

namespace {

bool isC0OrDelete(unsigned char byte) noexcept {
    return byte < 0x20 || byte == 0x7F;
}

// The byte that follows C2 in UTF-8 for U+0080 to U+009F.
bool isC1Second(unsigned char byte) noexcept {
    return byte >= 0x80 && byte <= 0x9F;
}

void appendCaret(unsigned char control, std::string& out) {
    out += '^';
    out += control == 0x7F ? '?' : static_cast<char>(control + 0x40);
}

// A C1 control, 0x80 + n, is what ESC and 0x40 + n mean.
void appendC1(unsigned char lowBits, std::string& out) {
    out += "^[";
    out += static_cast<char>(0x40 + lowBits);
}

}  // namespace

ShownControls countShownControls(std::string_view text, TextCode code) noexcept {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t c0 = 0;
    std::size_t leads = 0;
    for (std::size_t i = 0; i < size; ++i) {
        c0 += isC0OrDelete(bytes[i]) ? 1 : 0;
        leads += bytes[i] == 0xC2 ? 1 : 0;
    }
    // Code page 932 holds no C1 control (0x80 alone decodes as U+FFFD).
    std::size_t c1 = 0;
    if (leads != 0 && code == TextCode::Utf8) {
        for (std::size_t i = 0; i + 1 < size; ++i) {
            c1 += bytes[i] == 0xC2 && isC1Second(bytes[i + 1]) ? 1 : 0;
        }
    }
    // "^X" for one byte; "^[X", three, for two bytes of UTF-8 drawn in one
    // column (or counted as the one byte of its "?" in Shift_JIS).
    return {c0 + c1, c0 + c1 * 2};
}

void appendShowingControls(std::string_view text, TextCode code, std::string& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const unsigned char byte = bytes[i];
        if (isC0OrDelete(byte)) {
            appendCaret(byte, out);
            ++i;
        } else if (code == TextCode::Utf8 && byte == 0xC2 && i + 1 < size &&
                   isC1Second(bytes[i + 1])) {
            appendC1(bytes[i + 1] & 0x1F, out);
            i += 2;
        } else {
            const std::size_t length = code == TextCode::Cp932 &&
                                               isShiftJisLeadByte(static_cast<char>(byte)) &&
                                               i + 1 < size
                                           ? 2
                                           : 1;
            out.append(text.substr(i, length));
            i += length;
        }
    }
}

}  // namespace ruleweave
