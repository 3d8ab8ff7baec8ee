#pragma once

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// What iconv makes of single characters between code page 932 and UTF-8, as
// the entries of the conversion tables. The tables for the Basic Multilingual
// Plane are made from these when the program is built; the converter asks
// iconv itself only for what they do not hold.
namespace ruleweave::cp932_entries {

// An iconv conversion, closed with the object.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {
        if (m_handle == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error("iconv cannot convert between UTF-8 and CP932");
        }
    }
    ~Converter() { iconv_close(m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `input` and appends to `out`. On a byte sequence it cannot
    // convert it calls skip(remaining input), which appends a stand-in and
    // returns how many input bytes to pass over.
    template <typename Skip>
    void convert(std::string_view input, std::string& out, Skip skip) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t used = out.size();
        out.resize(used + input.size() * 3 / 2 + 16);
        while (inLeft > 0) {
            char* outPtr = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t result = iconv(m_handle, &in, &inLeft, &outPtr, &outLeft);
            used = out.size() - outLeft;
            if (result != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                out.resize(out.size() * 2 + 16);
                continue;
            }
            // EILSEQ or EINVAL: a sequence that does not convert.
            out.resize(used);
            const std::size_t consumed = skip(std::string_view(in, inLeft), out);
            in += consumed;
            inLeft -= consumed;
            used = out.size();
            out.resize(used + inLeft * 3 / 2 + 16);
        }
        out.resize(used);
    }

    struct Step {
        enum Result { Converted, Refused, Incomplete, Other } result;
        std::size_t consumed;
        std::size_t produced;
    };
    // One iconv call over `input` alone, into `out`.
    Step step(std::string_view input, char* out, std::size_t room) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* outPtr = out;
        std::size_t outLeft = room;
        Step::Result result = Step::Converted;
        if (iconv(m_handle, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
            result = errno == EILSEQ   ? Step::Refused
                     : errno == EINVAL ? Step::Incomplete
                                       : Step::Other;
        }
        return {result, input.size() - inLeft, room - outLeft};
    }

private:
    iconv_t m_handle;
};

// An entry is 0 where none is known, else its kind in the high byte and up to three
// output bytes below it, the first lowest.
enum EntryKind : std::uint32_t {
    // 1 to 3: that many output bytes
    kLeadByte = 4,      // a single code page 932 byte that starts a two-byte sequence
    kNoCharacter = 5,   // iconv refuses it: one stand-in, and the next byte starts afresh
    kUnusualEntry = 6,  // anything else iconv might do: convert the text with iconv alone
};

inline std::uint32_t kindOf(std::uint32_t entry) noexcept {
    return entry >> 24;
}

constexpr std::uint32_t entryOfKind(std::uint32_t kind) noexcept {
    return kind << 24;
}

std::uint32_t entryOfBytes(const unsigned char* bytes, std::size_t count) noexcept;

// What one iconv call makes of `bytes` alone, as an entry: up to `maxOut`
// output bytes, kLeadByte for a lone first byte of a sequence, kNoCharacter
// when refused.
std::uint32_t entryFromIconv(Converter& converter, std::string_view bytes, std::size_t maxOut);

// The entries iconv gives, each asked of `converter` (CP932 to UTF-8, or
// UTF-8 to CP932) on its own.
std::uint32_t decodingByIconv(Converter& toUtf8, std::string_view cp932);
std::uint32_t encodingByIconv(Converter& toCp932, char32_t code);

// The tables made at build time from decodingByIconv and encodingByIconv:
// every single byte, every two bytes (first byte high), and every code point
// of the Basic Multilingual Plane.
extern const std::uint32_t kSingleBytes[256];
extern const std::uint32_t kByteSequences[65536];
extern const std::uint32_t kCodePoints[65536];
// Which two-byte sequences make a character, a bit each: bit (second & 31) of
// entry (first << 3 | second >> 5). Eight kilobytes, where kByteSequences
// takes a quarter of a megabyte.
extern const std::uint32_t kPairedSecondBytes[256 * 8];
// Which two-byte sequences, in the same layout, and which single bytes (bit
// (byte & 31) of entry (byte >> 5)) come back as themselves through UTF-8.
extern const std::uint32_t kSelfSavedSecondBytes[256 * 8];
extern const std::uint32_t kSelfSavedSingleBytes[8];

}  // namespace ruleweave::cp932_entries
