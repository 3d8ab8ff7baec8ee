#pragma once

#include <string_view>

#include "look_alikes.h"

namespace ruleweave {

// What a text is taken to be when it comes without a stated encoding.
enum class TextEncoding {
    ShiftJis,  // used byte for byte
    Utf8,      // converted to code page 932
};

// The automatic choice, in this order:
//  1. a UTF-8 byte-order mark: UTF-8;
//  2. not valid UTF-8: Shift_JIS;
//  3. valid UTF-8 holding a 3- or 4-byte sequence: UTF-8;
//  4. valid UTF-8 whose multi-byte sequences are all 2-byte: UTF-8 when code
//     page 932 holds every character they decode to, or when a 2-byte
//     character has an ASCII letter (A-Z, a-z) as the byte just before or
//     just after it, as in a Latin word ("Côte", "Curaçao"); otherwise
//     Shift_JIS (pairs of half-width katakana such as "ﾃｨ" are valid UTF-8
//     too, and hardly ever sit inside a Latin word);
//  5. ASCII only: Shift_JIS, which leaves the bytes as they are, as UTF-8 would.
// Text recognised as UTF-8 sets `forms`, when given, to the look-alike forms
// it holds, noted on the same reading; text taken for Shift_JIS leaves it as
// it was.
TextEncoding recogniseEncoding(std::string_view bytes, LookAlikeForms* forms = nullptr);

// The same choice made over a text read a piece at a time. Pieces end
// between characters (after a line feed, say); a 2-byte character and the
// letter beside it may come in different pieces.
class EncodingRecognition {
public:
    EncodingRecognition() = default;
    // For a stretch of a text that starts after a line feed, read on its
    // own: `byteOrderMark` as the whole text starts.
    static EncodingRecognition after(bool byteOrderMark) noexcept;

    void read(std::string_view piece);
    // What the recognition of the stretch that follows this text (after a
    // line feed) found, as reading on through it would have.
    void add(const EncodingRecognition& later) noexcept;
    TextEncoding result(LookAlikeForms* forms = nullptr) const;

private:
    bool m_started = false;
    bool m_byteOrderMark = false;
    bool m_invalid = false;
    bool m_twoByte = false;
    bool m_longSequence = false;
    bool m_twoByteAllHeld = true;
    // A 2-byte character has an ASCII letter just before or just after it.
    bool m_twoByteBesideLetter = false;
    // What the next piece's first byte sits beside: the last piece's last
    // byte, and whether a 2-byte character ended it.
    unsigned char m_lastByte = '\n';
    bool m_twoByteAtEnd = false;
    LookAlikeForms m_noted;
};

// Whether code page 932 holds the character, for U+0080 to U+07FF (the
// characters of 2-byte UTF-8 sequences); false for any other.
bool cp932HoldsTwoByteCharacter(char32_t character);

}  // namespace ruleweave
