#include "cp932.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace ruleweave {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kBom = "\xEF\xBB\xBF";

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

// Length of the UTF-8 sequence that `lead` starts, 1 for a stray byte.
std::size_t utf8SequenceLength(unsigned char lead) noexcept {
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead <= 0xEF ? 3 : 1;
    }
    if (lead >= 0xC2) {
        return 2;
    }
    return 1;
}

// Decoding code page 932 through iconv costs about as much as the whole
// conversion of a table, which is mostly a handful of box-drawing characters.
// So what iconv makes of each byte and each two-byte sequence is learnt the
// first time it is met and kept for the process. The output is the same as
// converting the whole text with iconv in one go: the code page has no shift
// states, so each character's bytes alone decide what it becomes.
//
// An entry is 0 while unknown, else its kind in the high byte and up to three
// UTF-8 bytes below it, the first lowest.
enum EntryKind : std::uint32_t {
    // 1 to 3: a character of that many UTF-8 bytes
    kLeadByte = 4,      // a single byte that starts a two-byte sequence
    kNoCharacter = 5,   // iconv refuses it: one U+FFFD, and the next byte starts afresh
    kUnusualEntry = 6,  // anything else iconv might do: convert the text with iconv alone
};

// Zero-initialised static storage: only the pages of entries in use are touched.
std::atomic<std::uint32_t> g_singleBytes[256];
std::atomic<std::uint32_t> g_byteSequences[65536];
std::atomic<int> g_asciiIsIdentity{-1};  // -1 not yet known

std::uint32_t kindOf(std::uint32_t entry) noexcept {
    return entry >> 24;
}

constexpr std::uint32_t entryOfKind(std::uint32_t kind) noexcept {
    return kind << 24;
}

// What iconv makes of `bytes` alone, as an entry.
[[gnu::noinline]] std::uint32_t learnEntry(std::string_view bytes) {
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    static Converter converter("UTF-8", "CP932");
    unsigned char utf8[8] = {};
    const Converter::Step step = converter.step(bytes, reinterpret_cast<char*>(utf8), sizeof utf8);
    if (step.result == Converter::Step::Converted && step.consumed == bytes.size() &&
        step.produced >= 1 && step.produced <= 3) {
        return entryOfKind(static_cast<std::uint32_t>(step.produced)) | std::uint32_t{utf8[0]} |
               std::uint32_t{utf8[1]} << 8 | std::uint32_t{utf8[2]} << 16;
    }
    if (step.consumed == 0 && step.produced == 0) {
        if (step.result == Converter::Step::Incomplete && bytes.size() == 1) {
            return entryOfKind(kLeadByte);
        }
        if (step.result == Converter::Step::Refused) {
            return entryOfKind(kNoCharacter);
        }
    }
    return entryOfKind(kUnusualEntry);
}

std::uint32_t entryFor(std::atomic<std::uint32_t>& slot, std::string_view bytes) {
    std::uint32_t entry = slot.load(std::memory_order_relaxed);
    if (entry == 0) {
        entry = learnEntry(bytes);
        slot.store(entry, std::memory_order_relaxed);
    }
    return entry;
}

// The fast path copies bytes below 0x80 as they are: iconv must agree.
bool asciiIsIdentity() {
    int known = g_asciiIsIdentity.load(std::memory_order_relaxed);
    if (known < 0) {
        known = 1;
        for (unsigned byte = 0; byte < 0x80; ++byte) {
            const char text[1] = {static_cast<char>(byte)};
            const std::uint32_t entry = entryFor(g_singleBytes[byte], {text, 1});
            if (entry != (entryOfKind(1) | byte)) {
                known = 0;
            }
        }
        g_asciiIsIdentity.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

void appendByIconv(std::string_view cp932, std::string& out) {
    Converter converter("UTF-8", "CP932");
    converter.convert(cp932, out, [](std::string_view, std::string& text) {
        text.append(kReplacement);
        return std::size_t{1};
    });
}

// Appends the UTF-8 of `cp932` from the learnt entries; false when one of
// them is unusual, with `out` then as it was.
bool appendFromEntries(std::string_view cp932, std::string& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t size = cp932.size();
    const std::size_t start = out.size();
    // Japanese text grows by half: two bytes become three.
    out.reserve(start + size + size / 2 + 16);
    // Filled on the stack and appended, as growing the string first would
    // clear three times the room needed. A byte in gives at most three out,
    // and a store writes one spare byte.
    constexpr std::size_t kBuffer = 4096;
    constexpr std::size_t kChunk = kBuffer / 3 - 2;
    unsigned char buffer[kBuffer];
    std::size_t i = 0;
    while (i < size) {
        const std::size_t chunkEnd = std::min(size, i + kChunk);
        unsigned char* o = buffer;
        while (i < chunkEnd) {
            const unsigned char byte = bytes[i];
            if (byte < 0x80) {
                *o++ = byte;
                ++i;
                continue;
            }
            std::uint32_t entry =
                entryFor(g_singleBytes[byte], {reinterpret_cast<const char*>(bytes + i), 1});
            std::size_t length = 1;
            if (kindOf(entry) == kLeadByte) {
                // A lead byte at the very end is an incomplete sequence, refused like any other.
                entry = entryOfKind(kNoCharacter);
                if (i + 1 < size) {
                    entry = entryFor(g_byteSequences[std::size_t{byte} << 8 | bytes[i + 1]],
                                     {reinterpret_cast<const char*>(bytes + i), 2});
                    length = 2;
                }
            }
            const std::uint32_t kind = kindOf(entry);
            if (kind > 3) {
                if (kind != kNoCharacter) {
                    out.resize(start);
                    return false;
                }
                std::memcpy(o, kReplacement.data(), kReplacement.size());
                o += kReplacement.size();
                ++i;  // only the byte iconv stopped at is replaced
                continue;
            }
            // All three bytes written; only `kind` of them count (the buffer has room).
            o[0] = static_cast<unsigned char>(entry);
            o[1] = static_cast<unsigned char>(entry >> 8);
            o[2] = static_cast<unsigned char>(entry >> 16);
            o += kind;
            i += length;
        }
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(o - buffer));
    }
    return true;
}

struct Utf8Scan {
    bool valid = true;
    bool multiByte = false;
};

Utf8Scan scanUtf8(std::string_view bytes) noexcept {
    Utf8Scan scan;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            scan.valid = false;
            return scan;
        }
        if (i + length > bytes.size()) {
            scan.valid = false;
            return scan;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            const unsigned char min = k == 1 ? low : 0x80;
            const unsigned char max = k == 1 ? high : 0xBF;
            if (next < min || next > max) {
                scan.valid = false;
                return scan;
            }
        }
        scan.multiByte = true;
        i += length;
    }
    return scan;
}

// Whether iconv encodes every ASCII byte as itself, asked once.
bool encoderKeepsAscii() {
    static const bool keeps = [] {
        std::string ascii;
        for (int byte = 0; byte < 0x80; ++byte) {
            ascii.push_back(static_cast<char>(byte));
        }
        std::string encoded;
        bool refused = false;
        Converter("CP932", "UTF-8").convert(ascii, encoded, [&](std::string_view, std::string&) {
            refused = true;
            return std::size_t{1};
        });
        return !refused && encoded == ascii;
    }();
    return keeps;
}

// Converts valid UTF-8 to code page 932, copying ASCII runs as they are and
// handing iconv only the runs of other characters.
void encodeRuns(Converter& converter, std::string_view utf8, Cp932Text& result) {
    // Code page 932 never takes more bytes for a character than UTF-8 does.
    result.bytes.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t end = i;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) {
            ++end;
        }
        result.bytes.append(utf8.data() + i, end - i);
        i = end;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) {
            ++end;
        }
        if (end == i) {
            continue;
        }
        converter.convert(
            utf8.substr(i, end - i), result.bytes, [&](std::string_view rest, std::string& out) {
                if (result.firstUnencodable == std::string::npos) {
                    result.firstUnencodable = end - rest.size();
                }
                out.push_back('?');
                // Valid text: the whole character is passed over.
                return std::min(rest.size(),
                                utf8SequenceLength(static_cast<unsigned char>(rest[0])));
            });
        i = end;
    }
}

}  // namespace

Cp932Text utf8ToCp932(std::string_view utf8) {
    Cp932Text result;
    Converter converter("CP932", "UTF-8");
    // In valid text a character never spans an ASCII byte, so the runs between
    // them convert on their own as they would within the whole text.
    if (scanUtf8(utf8).valid && encoderKeepsAscii()) {
        encodeRuns(converter, utf8, result);
        return result;
    }
    converter.convert(utf8, result.bytes, [&](std::string_view rest, std::string& out) {
        if (result.firstUnencodable == std::string::npos) {
            result.firstUnencodable = utf8.size() - rest.size();
        }
        out.push_back('?');
        // Pass over the lead byte and only the continuation bytes that follow it: a
        // truncated sequence must not swallow the line feed or character after it.
        const std::size_t length = utf8SequenceLength(static_cast<unsigned char>(rest.front()));
        std::size_t skipped = 1;
        while (skipped < length && skipped < rest.size() &&
               (static_cast<unsigned char>(rest[skipped]) & 0xC0) == 0x80) {
            ++skipped;
        }
        return skipped;
    });
    return result;
}

void appendCp932AsUtf8(std::string_view cp932, std::string& out) {
    if (!asciiIsIdentity() || !appendFromEntries(cp932, out)) {
        appendByIconv(cp932, out);
    }
}

std::string cp932ToUtf8(std::string_view cp932) {
    std::string out;
    appendCp932AsUtf8(cp932, out);
    return out;
}

bool hasUtf8Bom(std::string_view bytes) noexcept {
    return bytes.substr(0, 3) == kBom;
}

bool isUtf8Text(std::string_view bytes) noexcept {
    // A byte-order mark is itself a multi-byte sequence.
    const Utf8Scan scan = scanUtf8(bytes);
    return scan.valid && scan.multiByte;
}

bool isShiftJisLeadByte(char byte) noexcept {
    const auto value = static_cast<unsigned char>(byte);
    return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xFC);
}

std::string_view leadingCharacters(std::string_view cp932, std::size_t maxBytes) noexcept {
    std::size_t end = 0;
    while (end < cp932.size()) {
        const std::size_t length = isShiftJisLeadByte(cp932[end]) ? 2 : 1;
        if (end + length > maxBytes) {
            break;
        }
        end += length;
    }
    return cp932.substr(0, std::min(end, cp932.size()));
}

}  // namespace ruleweave
