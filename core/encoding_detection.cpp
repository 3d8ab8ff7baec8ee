#include "encoding_detection.h"

#include <bitset>
#include <string>

#include "cp932.h"
#include "utf8_sequence.h"

namespace ruleweave {

namespace {

constexpr char32_t kFirstTwoByte = 0x80;
constexpr char32_t kPastTwoByte = 0x800;
constexpr std::size_t kTwoByteCount = kPastTwoByte - kFirstTwoByte;

// Which of U+0080 to U+07FF code page 932 holds, asked of the converter once:
// every character on a line of its own, so that each line's bytes tell.
std::bitset<kTwoByteCount> twoByteCharactersHeld() {
    std::string all;
    for (char32_t character = kFirstTwoByte; character < kPastTwoByte; ++character) {
        unsigned char bytes[4];
        all.append(reinterpret_cast<const char*>(bytes), encodeUtf8(character, bytes));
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

}  // namespace

bool cp932HoldsTwoByteCharacter(char32_t character) {
    static const std::bitset<kTwoByteCount> held = twoByteCharactersHeld();
    return character >= kFirstTwoByte && character < kPastTwoByte &&
           held[character - kFirstTwoByte];
}

TextEncoding recogniseEncoding(std::string_view bytes, LookAlikeForms* forms) {
    if (hasUtf8Bom(bytes)) {
        if (forms != nullptr) {
            forms->note(bytes);
        }
        return TextEncoding::Utf8;
    }
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    LookAlikeForms noted;
    bool twoByte = false;
    bool longSequence = false;
    bool twoByteAllHeld = true;
    std::size_t i = asciiRunEnd(text, 0, size);
    while (i < size) {
        const CodePoint character = utf8At(text, i, size);
        if (character.length == 0) {
            return TextEncoding::ShiftJis;
        }
        if (character.length == 2) {
            twoByte = true;
            twoByteAllHeld = twoByteAllHeld && cp932HoldsTwoByteCharacter(character.code);
        } else {
            longSequence = true;
        }
        noted.noteCharacter(character.code);
        i = asciiRunEnd(text, i + character.length, size);
    }
    if (longSequence || (twoByte && twoByteAllHeld)) {
        if (forms != nullptr) {
            noted.noteBackslash(bytes);
            *forms = noted;
        }
        return TextEncoding::Utf8;
    }
    return TextEncoding::ShiftJis;
}

}  // namespace ruleweave
