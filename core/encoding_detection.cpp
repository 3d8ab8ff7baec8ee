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

namespace {

// A-Z, a-z: bit 5 set makes a capital its small letter.
bool isAsciiLetter(unsigned char byte) noexcept {
    return static_cast<unsigned char>((byte | 0x20) - 'a') < 26;
}

}  // namespace

void EncodingRecognition::read(std::string_view piece) {
    if (!m_started) {
        m_started = true;
        m_byteOrderMark = hasUtf8Bom(piece);
    }
    if (m_byteOrderMark) {
        m_noted.note(piece);
        return;
    }
    if (m_invalid) {
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t size = piece.size();
    if (size == 0) {
        return;
    }
    // A 2-byte character that ended the last piece sits beside this one's first byte.
    m_twoByteBesideLetter = m_twoByteBesideLetter || (m_twoByteAtEnd && isAsciiLetter(bytes[0]));
    m_twoByteAtEnd = false;
    const bool valid = forEachBeyondAscii(bytes, size, [&](CodePoint character, std::size_t at) {
        if (character.length == 0) {
            return false;
        }
        if (character.length == 2) {
            m_twoByte = true;
            m_twoByteAllHeld = m_twoByteAllHeld && cp932HoldsTwoByteCharacter(character.code);
            const unsigned char before = at > 0 ? bytes[at - 1] : m_lastByte;
            m_twoByteAtEnd = at + 2 == size;
            m_twoByteBesideLetter = m_twoByteBesideLetter || isAsciiLetter(before) ||
                                    (!m_twoByteAtEnd && isAsciiLetter(bytes[at + 2]));
        } else {
            m_longSequence = true;
        }
        m_noted.noteCharacter(character.code);
        return true;
    });
    if (!valid) {
        m_invalid = true;
        return;
    }
    m_lastByte = bytes[size - 1];
    m_noted.noteBackslash(piece);
}

EncodingRecognition EncodingRecognition::after(bool byteOrderMark) noexcept {
    EncodingRecognition recognition;
    recognition.m_started = true;
    recognition.m_byteOrderMark = byteOrderMark;
    return recognition;
}

void EncodingRecognition::add(const EncodingRecognition& later) noexcept {
    // Once the text is invalid or marked, the flags no longer count; the
    // forms count only where it is UTF-8, and then every stretch noted them.
    m_invalid = m_invalid || later.m_invalid;
    m_twoByte = m_twoByte || later.m_twoByte;
    m_longSequence = m_longSequence || later.m_longSequence;
    m_twoByteAllHeld = m_twoByteAllHeld && later.m_twoByteAllHeld;
    m_twoByteBesideLetter = m_twoByteBesideLetter || later.m_twoByteBesideLetter;
    m_lastByte = later.m_lastByte;
    m_twoByteAtEnd = later.m_twoByteAtEnd;
    m_noted.add(later.m_noted);
}

TextEncoding EncodingRecognition::result(LookAlikeForms* forms) const {
    if (m_byteOrderMark) {
        if (forms != nullptr) {
            forms->add(m_noted);
        }
        return TextEncoding::Utf8;
    }
    if (!m_invalid &&
        (m_longSequence || (m_twoByte && (m_twoByteAllHeld || m_twoByteBesideLetter)))) {
        if (forms != nullptr) {
            *forms = m_noted;
        }
        return TextEncoding::Utf8;
    }
    return TextEncoding::ShiftJis;
}

TextEncoding recogniseEncoding(std::string_view bytes, LookAlikeForms* forms) {
    EncodingRecognition recognition;
    recognition.read(bytes);
    return recognition.result(forms);
}

}  // namespace ruleweave
