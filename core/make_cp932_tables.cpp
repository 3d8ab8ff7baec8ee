// Writes the code page 932 tables that cp932_entries.h declares, as C++
// source, from what this system's iconv makes of each character.
//
//   make_cp932_tables OUTPUT.cpp

#include <cstdio>
#include <string>

#include "cp932_entries.h"

using namespace ruleweave::cp932_entries;

namespace {

template <typename Entry>
void writeTable(std::FILE* out, const char* name, std::size_t count, Entry entry) {
    std::fprintf(out, "const std::uint32_t %s[%zu] = {\n", name, count);
    for (std::size_t index = 0; index < count; ++index) {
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
    const unsigned char first = decoded & 0xFF;
    const std::uint32_t expected = first < 0x80 ? 1 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
    if (expected != length) {
        return false;
    }
    char32_t code = first;
    if (length == 2) {
        code = (first & 0x1Fu) << 6 | (decoded >> 8 & 0x3Fu);
    } else if (length == 3) {
        code = (first & 0x0Fu) << 12 | (decoded >> 8 & 0x3Fu) << 6 | (decoded >> 16 & 0x3Fu);
    }
    return encodingByIconv(toCp932, code) == itself;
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
    writeTable(out, "kByteSequences", 65536, [&](std::size_t key) {
        if (kindOf(singleBytes[key >> 8]) != kLeadByte) {
            return std::uint32_t{0};
        }
        const char text[2] = {static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)};
        return decodingByIconv(toUtf8, {text, 2});
    });
    // For each first byte, a bit for each byte after it that makes a character
    // with it: a sequence that is neither refused nor unknown.
    writeTable(out, "kPairedSecondBytes", 256 * 8, [&](std::size_t index) {
        const std::size_t first = index >> 3;
        std::uint32_t bits = 0;
        if (kindOf(singleBytes[first]) == kLeadByte) {
            for (std::size_t bit = 0; bit < 32; ++bit) {
                const char text[2] = {static_cast<char>(first),
                                      static_cast<char>((index & 7) << 5 | bit)};
                const std::uint32_t kind = kindOf(decodingByIconv(toUtf8, {text, 2}));
                if (kind != 0 && kind != kNoCharacter) {
                    bits |= std::uint32_t{1} << bit;
                }
            }
        }
        return bits;
    });
    // For each first byte, a bit for each byte after it with which it comes
    // back as itself through UTF-8 and back; single bytes likewise, at entry
    // (byte >> 5).
    writeTable(out, "kSelfSavedSecondBytes", 256 * 8, [&](std::size_t index) {
        const std::size_t first = index >> 3;
        std::uint32_t bits = 0;
        if (kindOf(singleBytes[first]) == kLeadByte) {
            for (std::size_t bit = 0; bit < 32; ++bit) {
                const auto second = static_cast<unsigned char>((index & 7) << 5 | bit);
                const char text[2] = {static_cast<char>(first), static_cast<char>(second)};
                const std::uint32_t itself = entryOfKind(2) | first | std::uint32_t{second} << 8;
                if (comesBackAs(toCp932, decodingByIconv(toUtf8, {text, 2}), itself)) {
                    bits |= std::uint32_t{1} << bit;
                }
            }
        }
        return bits;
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
