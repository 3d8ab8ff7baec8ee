/*
 * Asks iconv about one character at a time and packs the answer into a 32-bit table entry. Both
 * directions share entryFromIconv, which sorts the outcome by result, bytes consumed and bytes
 * produced; whatever fits no expected pattern ends as kUnusualEntry.
 */
#include "cp932_entries.h"

#include "utf8_sequence.h"

namespace ruleweave::cp932_entries {

// `count` must stay within 3, since a fourth byte would overwrite the kind. For example, 0x82 0xA0
// packs to 0x0200A082.
std::uint32_t entryOfBytes(const unsigned char* bytes, std::size_t count) noexcept {
    std::uint32_t entry = entryOfKind(static_cast<std::uint32_t>(count));
    for (std::size_t k = 0; k < count; ++k) {
        entry |= std::uint32_t{bytes[k]} << (8 * k);
    }
    return entry;
}

std::uint32_t entryFromIconv(Converter& converter, std::string_view bytes, std::size_t maxOut) {
    unsigned char out[8] = {};
    const Converter::Step step = converter.step(bytes, reinterpret_cast<char*>(out), sizeof out);
    if (step.result == Converter::Step::Converted && step.consumed == bytes.size() &&
        step.produced >= 1 && step.produced <= maxOut) {
        return entryOfBytes(out, step.produced);
    }
    // glibc drops some characters (the Unicode tag characters) without a
    // word; one stand-in keeps them from taking a line with them unseen.
    if (step.result == Converter::Step::Converted && step.consumed == bytes.size() &&
        !bytes.empty() && step.produced == 0) {
        return entryOfKind(kNoCharacter);
    }
    if (step.consumed == 0 && step.produced == 0) {
        // Only a lone byte can be a lead byte; a longer incomplete input falls through to
        // kUnusualEntry.
        if (step.result == Converter::Step::Incomplete && bytes.size() == 1) {
            return entryOfKind(kLeadByte);
        }
        if (step.result == Converter::Step::Refused) {
            return entryOfKind(kNoCharacter);
        }
    }
    return entryOfKind(kUnusualEntry);
}

std::uint32_t decodingByIconv(Converter& toUtf8, std::string_view cp932) {
    // Three bytes are all an entry can hold, so a four-byte UTF-8 result becomes kUnusualEntry.
    return entryFromIconv(toUtf8, cp932, 3);
}

std::uint32_t encodingByIconv(Converter& toCp932, char32_t code) {
    unsigned char utf8[4];
    const std::size_t length = encodeUtf8(code, utf8);
    return entryFromIconv(toCp932, {reinterpret_cast<const char*>(utf8), length}, 2);
}

}  // namespace ruleweave::cp932_entries
