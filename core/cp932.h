#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ruleweave {

struct Cp932Text {
    std::string bytes;
    // Byte offset in the UTF-8 input of the first character that code page 932
    // cannot hold (written as '?'), or npos when there was none.
    std::size_t firstUnencodable = std::string::npos;
};

// The characters a conversion to code page 932 wrote as '?' because the
// code page cannot hold them (bytes that are no UTF-8 are not counted).
struct Cp932Replacements {
    std::uint64_t count = 0;
    char32_t first = 0;  // the first of them
    // Where the '?' of the first is in the converted text.
    std::uint64_t firstAt = 0;

    // Adds those of a later stretch of text that starts `offset` bytes into
    // the converted text.
    void add(const Cp932Replacements& later, std::uint64_t offset) noexcept {
        if (count == 0 && later.count > 0) {
            first = later.first;
            firstAt = offset + later.firstAt;
        }
        count += later.count;
    }
};

// The bytes of a text read as UTF-8 that are no UTF-8 (where the encoding
// was given, or after a byte-order mark): each that starts no character, with
// the continuation bytes after it, became one '?'.
struct InvalidUtf8 {
    std::uint64_t bytes = 0;
    // Where the '?' of the first is in the converted text.
    std::uint64_t firstAt = 0;

    // Adds those of a later stretch of text that starts `offset` bytes into
    // the converted text.
    void add(const InvalidUtf8& later, std::uint64_t offset) noexcept {
        if (bytes == 0 && later.bytes > 0) {
            firstAt = offset + later.firstAt;
        }
        bytes += later.bytes;
    }
};

// What of `utf8` is no UTF-8; the first's place counted in the text as it is
// converted: kept in UTF-8 (`toCp932` false) or converted to code page 932.
InvalidUtf8 invalidUtf8In(std::string_view utf8, bool toCp932);

// UTF-8 to code page 932; a character it cannot hold becomes '?'.
Cp932Text utf8ToCp932(std::string_view utf8);

// The same bytes as utf8ToCp932(utf8).bytes, written to `out`, which may be
// utf8.data() itself or lie before it in the same buffer and has room for
// utf8.size() bytes; the converted text is never longer. Returns its size.
// `replaced`, when given, learns what became '?'.
std::size_t utf8ToCp932InPlace(std::string_view utf8, char* out,
                               Cp932Replacements* replaced = nullptr);

// The bytes code page 932 writes valid UTF-8 text in, a character it cannot
// hold counting as the one byte of its '?': what the limits count.
std::size_t shiftJisLength(std::string_view utf8);

// Makes the `size` bytes at `text` valid UTF-8 where they are, as the
// conversion to code page 932 reads them: each byte that starts no character,
// with the continuation bytes after it, becomes one '?'. Returns the new size,
// never larger.
std::size_t keepValidUtf8(char* text, std::size_t size) noexcept;

// Code page 932 to UTF-8; each byte that starts no valid character becomes
// U+FFFD, so every source byte keeps a place of its own.
std::string cp932ToUtf8(std::string_view cp932);
// The same, appended to `out`. Pieces cut after a line feed convert to the
// same bytes as the whole text.
void appendCp932AsUtf8(std::string_view cp932, std::string& out);

// What `cp932` becomes through UTF-8 and back, appended to `out`: the same
// bytes, except that a byte starting no valid character becomes what U+FFFD
// encodes to ('?') and a character with two codes takes the one encoding
// gives. The desktop program saves its Unicode text so; pieces cut after a
// line feed convert to the same bytes as the whole text.
void appendCp932ThroughUnicode(std::string_view cp932, std::string& out);

// True for bytes that are valid UTF-8 and either start with the UTF-8
// byte-order mark or hold at least one multi-byte sequence: such text is
// taken as UTF-8, anything else as Shift_JIS.
bool isUtf8Text(std::string_view bytes) noexcept;

bool hasUtf8Bom(std::string_view bytes) noexcept;

// The first byte of a double-byte character of code page 932.
bool isShiftJisLeadByte(char byte) noexcept;
// Writes "?" over every lead byte that starts no character of code page 932
// with the byte after it (a comma, TAB, quote or line end cannot be a second
// byte; some pairs are unassigned; or it is the last byte). The byte after it
// then keeps its own meaning: a lone lead byte never takes a separator with
// it, nor the first byte of a rule written after its cell. Valid text is left
// byte for byte. Returns whether it marked any.
bool markLoneLeadBytes(char* cp932, std::size_t size) noexcept;

// The longest start of the code page 932 text within `maxBytes` that splits
// no double-byte character.
std::string_view leadingCharacters(std::string_view cp932, std::size_t maxBytes) noexcept;

}  // namespace ruleweave
