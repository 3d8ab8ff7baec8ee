// Encoding recognition and the conversion it leads to, on arbitrary bytes:
// the choice follows the rule, read whole or in pieces, and a text taken as
// UTF-8 for holding only characters code page 932 has converts without a '?'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/cp932.h"
#include "core/encoding_detection.h"
#include "tests/support/fuzz_check.h"

using namespace ruleweave;

namespace {

bool hasLongSequenceLead(std::string_view text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0xE0) {
            return true;
        }
    }
    return false;
}

bool isAsciiLetter(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// In valid UTF-8 without 3- or 4-byte sequences, every byte from C2 to DF
// leads a 2-byte sequence: whether one has an ASCII letter before or after it.
bool twoByteBesideLetter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0xC2 || lead > 0xDF) {
            continue;
        }
        if ((i > 0 && isAsciiLetter(static_cast<unsigned char>(text[i - 1]))) ||
            (i + 2 < text.size() && isAsciiLetter(static_cast<unsigned char>(text[i + 2])))) {
            return true;
        }
    }
    return false;
}

// The text read in pieces, one ending before each ASCII byte and after it:
// every place a piece can end between characters where a letter sits.
TextEncoding recognisedInPieces(std::string_view text) {
    EncodingRecognition recognition;
    std::size_t start = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i - 1]) < 0x80 ||
            static_cast<unsigned char>(text[i]) < 0x80) {
            recognition.read(text.substr(start, i - start));
            start = i;
        }
    }
    recognition.read(text.substr(start));
    return recognition.result();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TextEncoding chosen = recogniseEncoding(bytes);
    FUZZ_CHECK(recognisedInPieces(bytes) == chosen);

    if (hasUtf8Bom(bytes)) {
        FUZZ_CHECK(chosen == TextEncoding::Utf8);
        return 0;
    }
    // Only valid UTF-8 with a character beyond ASCII is ever taken as UTF-8.
    if (!isUtf8Text(bytes)) {
        FUZZ_CHECK(chosen == TextEncoding::ShiftJis);
        return 0;
    }
    const Cp932Text converted = utf8ToCp932(bytes);
    if (hasLongSequenceLead(bytes)) {
        // Valid text with a lead byte of 0xE0 or above holds a 3- or 4-byte sequence.
        FUZZ_CHECK(chosen == TextEncoding::Utf8);
    } else {
        // All 2-byte: UTF-8 exactly when the code page holds every character,
        // which the converter itself confirms, or when one sits beside an
        // ASCII letter.
        const bool lossless = converted.firstUnencodable == std::string::npos;
        FUZZ_CHECK((chosen == TextEncoding::Utf8) == (lossless || twoByteBesideLetter(bytes)));
    }
    // Code page 932 never takes more bytes than UTF-8 for the same text.
    FUZZ_CHECK(converted.bytes.size() <= bytes.size());
    return 0;
}
