#include "encoding_detection.h"

#include <string>

#include "cp932.h"
#include "cp932_entries.h"
#include "utf8_sequence.h"

namespace ruleweave {

// Whether code page 932 holds a character is in the encoding tables; one that
// iconv treats unusually is asked of the converter itself.
bool cp932HoldsTwoByteCharacter(char32_t character) {
    if (character < 0x80 || character >= 0x800) {
        return false;
    }
    const std::uint32_t kind = cp932_entries::kindOf(cp932_entries::kCodePoints[character]);
    if (kind == cp932_entries::kNoCharacter) {
        return false;
    }
    if (kind <= 2) {
        return true;
    }
    unsigned char bytes[4];
    const std::size_t length = encodeUtf8(character, bytes);
    return utf8ToCp932({reinterpret_cast<const char*>(bytes), length}).bytes != "?";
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
