// Writes the code page 932 tables that cp932_entries.h declares, as C++
// source, from what this system's iconv makes of each character.
//
//   make_cp932_tables OUTPUT.cpp

#include <cstdio>
#include <string>
#include <vector>

#include "cp932_entries.h"
#include "utf8_sequence.h"

using namespace ruleweave::cp932_entries;

namespace {

// Calls entry once for each index, in ascending order, and writes its value at that index.
template <typename Entry>
void writeTable(std::FILE* out, const char* name, std::size_t count, Entry entry) {
    std::fprintf(out, "const std::uint32_t %s[%zu] = {\n", name, count);
    for (std::size_t index = 0; index < count; ++index) {
        // Eight values a row: index 0 brings the indent and index 7 the line break. Both counts
        // used here, 256 and 65536, are multiples of eight, so the closing brace starts its own
        // line.
        std::fprintf(out, "%s0x%08xu,%s", index % 8 == 0 ? "    " : "",
                     static_cast<unsigned>(entry(index)), index % 8 == 7 ? "\n" : " ");
    }
    std::fprintf(out, "};\n\n");
}

// Whether `decoded`, the UTF-8 entry of one character, encodes to `itself`.
bool comesBackAs(Converter& toCp932, std::uint32_t decoded, std::uint32_t itself) {
    const std::uint32_t length = kindOf(decoded);
    if (length < 1 || length > 3) {
        return false;
    }
    const unsigned char utf8[3] = {static_cast<unsigned char>(decoded),
                                   static_cast<unsigned char>(decoded >> 8),
                                   static_cast<unsigned char>(decoded >> 16)};
    const ruleweave::CodePoint character =
        utf8[0] < 0x80 ? ruleweave::CodePoint{utf8[0], 1} : ruleweave::utf8At(utf8, 0, length);
    return character.length == length && encodingByIconv(toCp932, character.code) == itself;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cp932_tables OUTPUT.cpp\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string partial = path + ".partial";
    std::FILE* out = std::fopen(partial.c_str(), "w");
    if (out == nullptr) {
        std::perror(partial.c_str());
        return 1;
    }
    Converter toUtf8("UTF-8", "CP932");
    Converter toCp932("CP932", "UTF-8");
    std::fprintf(out,
                 "// Made by make_cp932_tables from this system's iconv; not to be edited.\n"
                 "#include \"cp932_entries.h\"\n\n"
                 "namespace ruleweave::cp932_entries {\n\n");
    std::uint32_t singleBytes[256];
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const char text[1] = {static_cast<char>(byte)};
        singleBytes[byte] = decodingByIconv(toUtf8, {text, 1});
    }
    writeTable(out, "kSingleBytes", 256, [&](std::size_t byte) { return singleBytes[byte]; });
    // Only sequences that start with a lead byte are ever looked up.
    std::vector<std::uint32_t> sequences(65536, 0);
    for (std::size_t key = 0; key < sequences.size(); ++key) {
        if (kindOf(singleBytes[key >> 8]) == kLeadByte) {
            const char text[2] = {static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)};
            sequences[key] = decodingByIconv(toUtf8, {text, 2});
        }
    }
    writeTable(out, "kByteSequences", 65536, [&](std::size_t key) { return sequences[key]; });
    // For each first byte, a bit for each byte after it where `holds(first,
    // second)`: entry (first << 3 | second >> 5), bit (second & 31).
    const auto secondByteBits = [&](std::size_t index, auto holds) {
        const std::size_t first = index >> 3;
        std::uint32_t bits = 0;
        for (std::size_t bit = 0; bit < 32 && kindOf(singleBytes[first]) == kLeadByte; ++bit) {
            if (holds(first, (index & 7) << 5 | bit)) {
                bits |= std::uint32_t{1} << bit;
            }
        }
        return bits;
    };
    // The pairs that make a character: neither refused nor unknown.
    writeTable(out, "kPairedSecondBytes", 256 * 8, [&](std::size_t index) {
        return secondByteBits(index, [&](std::size_t first, std::size_t second) {
            const std::uint32_t kind = kindOf(sequences[first << 8 | second]);
            return kind != 0 && kind != kNoCharacter;
        });
    });
    // The pairs, and below the single bytes (at entry byte >> 5), that come
    // back as themselves through UTF-8 and back.
    writeTable(out, "kSelfSavedSecondBytes", 256 * 8, [&](std::size_t index) {
        return secondByteBits(index, [&](std::size_t first, std::size_t second) {
            const std::uint32_t itself =
                entryOfKind(2) | static_cast<std::uint32_t>(first | second << 8);
            return comesBackAs(toCp932, sequences[first << 8 | second], itself);
        });
    });
    writeTable(out, "kSelfSavedSingleBytes", 8, [&](std::size_t index) {
        std::uint32_t bits = 0;
        for (std::size_t bit = 0; bit < 32; ++bit) {
            const std::size_t byte = index << 5 | bit;
            if (comesBackAs(toCp932, singleBytes[byte], entryOfKind(1) | byte)) {
                bits |= std::uint32_t{1} << bit;
            }
        }
        return bits;
    });
    writeTable(out, "kCodePoints", 65536, [&](std::size_t code) {
        return encodingByIconv(toCp932, static_cast<char32_t>(code));
    });
    std::fprintf(out, "}  // namespace ruleweave::cp932_entries\n");
    if (std::fclose(out) != 0 || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return 1;
    }
    return 0;
}
