#include "encoding_detection.h"

#include <bitset>
#include <string>

#include "cp932.h"

namespace ruleweave {

namespace {

constexpr char32_t kFirstTwoByte = 0x80;
constexpr char32_t kPastTwoByte = 0x800;
constexpr std::size_t kTwoByteCount = kPastTwoByte - kFirstTwoByte;

void appendTwoByteUtf8(char32_t character, std::string& out) {
    out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
}

// Which of U+0080 to U+07FF code page 932 holds, asked of the converter once:
// every character on a line of its own, so that each line's bytes tell.
std::bitset<kTwoByteCount> twoByteCharactersHeld() {
    std::string all;
    for (char32_t character = kFirstTwoByte; character < kPastTwoByte; ++character) {
        appendTwoByteUtf8(character, all);
        all.push_back('\n');
    }
    const std::string encoded = utf8ToCp932(all).bytes;
    std::bitset<kTwoByteCount> held;
    std::size_t start = 0;
    for (std::size_t index = 0; index < kTwoByteCount; ++index) {
        const std::size_t end = encoded.find('\n', start);
        if (end == std::string::npos) {
            break;
        }
        held[index] = encoded.compare(start, end - start, "?") != 0;
        start = end + 1;
    }
    return held;
}

bool isContinuation(unsigned char byte) noexcept {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

bool cp932HoldsTwoByteCharacter(char32_t character) {
    static const std::bitset<kTwoByteCount> held = twoByteCharactersHeld();
    return character >= kFirstTwoByte && character < kPastTwoByte &&
           held[character - kFirstTwoByte];
}

TextEncoding recogniseEncoding(std::string_view bytes) {
    if (hasUtf8Bom(bytes)) {
        return TextEncoding::Utf8;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    bool twoByte = false;
    bool longSequence = false;
    bool twoByteAllHeld = true;
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (i + 1 >= size || !isContinuation(text[i + 1])) {
                return TextEncoding::ShiftJis;
            }
            twoByte = true;
            if (twoByteAllHeld) {
                const char32_t character = (char32_t{lead} & 0x1F) << 6 | (text[i + 1] & 0x3F);
                twoByteAllHeld = cp932HoldsTwoByteCharacter(character);
            }
            i += 2;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
        } else {
            return TextEncoding::ShiftJis;
        }
        if (i + length > size || text[i + 1] < low || text[i + 1] > high) {
            return TextEncoding::ShiftJis;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (!isContinuation(text[i + k])) {
                return TextEncoding::ShiftJis;
            }
        }
        longSequence = true;
        i += length;
    }
    if (longSequence || (twoByte && twoByteAllHeld)) {
        return TextEncoding::Utf8;
    }
    return TextEncoding::ShiftJis;
}

}  // namespace ruleweave
