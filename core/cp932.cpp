#include "cp932.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cp932_entries.h"
#include "utf8_sequence.h"

namespace ruleweave {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kBom = "\xEF\xBB\xBF";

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

// How many bytes one stand-in replaces where no character converts: the lead
// byte and only the continuation bytes that follow it, so that a truncated
// sequence does not swallow the line feed or character after it.
std::size_t bytesReplaced(const unsigned char* bytes, std::size_t size) noexcept {
    const std::size_t length = utf8SequenceLength(bytes[0]);
    std::size_t skipped = 1;
    while (skipped < length && skipped < size && (bytes[skipped] & 0xC0) == 0x80) {
        ++skipped;
    }
    return skipped;
}

// Converting through iconv costs far more than the whole rest of a
// conversion, and a table is mostly a handful of box-drawing characters. So
// what iconv makes of each character is kept in tables indexed by the
// character, made from iconv when the program is built (cp932_entries). The
// output is the same as converting the whole text with iconv in one go: the
// code page has no shift states, so each character's bytes alone decide what
// it becomes.
using cp932_entries::Converter;
using cp932_entries::entryOfKind;
using cp932_entries::kindOf;
using cp932_entries::kLeadByte;
using cp932_entries::kNoCharacter;
using cp932_entries::kUnusualEntry;

// Code page 932 through UTF-8 and back, by single byte and by two-byte
// sequence (first byte high), learnt from the tables as met. Zero-initialised
// static storage: only the pages of entries in use are touched.
std::atomic<std::uint32_t> g_savedSingleBytes[256];
std::atomic<std::uint32_t> g_savedByteSequences[65536];

// Characters beyond the Basic Multilingual Plane are rare enough to ask iconv
// each time.
[[gnu::noinline]] std::uint32_t encodingBeyondThePlane(char32_t code) {
    static std::mutex asking;
    const std::lock_guard<std::mutex> lock(asking);
    static Converter converter("CP932", "UTF-8");
    return cp932_entries::encodingByIconv(converter, code);
}

// The entry of a code point.
inline std::uint32_t encodingOf(char32_t code) {
    return code < 0x10000 ? cp932_entries::kCodePoints[code] : encodingBeyondThePlane(code);
}

// The fast paths copy bytes below 0x80 as they are: iconv must agree, both ways.
bool asciiIsIdentity() {
    static const bool identity = [] {
        for (std::uint32_t byte = 0; byte < 0x80; ++byte) {
            if (cp932_entries::kSingleBytes[byte] != (entryOfKind(1) | byte) ||
                cp932_entries::kCodePoints[byte] != (entryOfKind(1) | byte)) {
                return false;
            }
        }
        return true;
    }();
    return identity;
}

// Copies the run of bytes below 0x80 from `i` up to `end` to `o`, eight at a
// time, and returns where it stops. A word is stored whole even when only part
// of it counts: the output buffers keep room for that.
std::size_t copyAsciiRun(const unsigned char* bytes, std::size_t i, std::size_t end,
                         unsigned char*& o) noexcept {
    while (i + 8 <= end) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        std::memcpy(o, &word, 8);
        const std::uint64_t high = word & 0x8080808080808080u;
        if (high != 0) {
            const std::size_t count = firstHighByte(high);
            o += count;
            return i + count;
        }
        o += 8;
        i += 8;
    }
    while (i < end && bytes[i] < 0x80) {
        *o++ = bytes[i++];
    }
    return i;
}

// Output is built in a stack buffer and appended, as growing the string first
// would clear the room needed. Each step writes at most `kGrowth` bytes per
// byte read, plus one ASCII word, plus the spare bytes of a whole entry.
template <std::size_t kGrowth>
struct OutputBuffer {
    static constexpr std::size_t kSize = 16384;
    static constexpr std::size_t kChunk = (kSize - 32) / kGrowth;
    unsigned char bytes[kSize];
};

void appendByIconv(std::string_view cp932, std::string& out) {
    Converter converter("UTF-8", "CP932");
    converter.convert(cp932, out, [](std::string_view, std::string& text) {
        text.append(kReplacement);
        return std::size_t{1};
    });
}

// The decoding entry of the character at `i` and its length in bytes.
std::uint32_t decodingAt(const unsigned char* bytes, std::size_t i, std::size_t size,
                         std::size_t& length) {
    const unsigned char byte = bytes[i];
    const std::uint32_t entry = cp932_entries::kSingleBytes[byte];
    length = 1;
    if (kindOf(entry) != kLeadByte) {
        return entry;
    }
    // A lead byte at the very end is an incomplete sequence, refused like any other.
    if (i + 1 == size) {
        return entryOfKind(kNoCharacter);
    }
    length = 2;
    return cp932_entries::kByteSequences[std::size_t{byte} << 8 | bytes[i + 1]];
}

// Appends the UTF-8 of `cp932` from the tables; false when one of
// them is unusual, with `out` then as it was.
bool appendFromEntries(std::string_view cp932, std::string& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t size = cp932.size();
    const std::size_t start = out.size();
    // Japanese text grows by half: two bytes become three.
    out.reserve(start + size + size / 2 + 16);
    OutputBuffer<3> buffer;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t chunkEnd = std::min(size, i + buffer.kChunk);
        unsigned char* o = buffer.bytes;
        while (i < chunkEnd) {
            if (bytes[i] < 0x80) {
                i = copyAsciiRun(bytes, i, chunkEnd, o);
                continue;
            }
            std::size_t length = 1;
            const std::uint32_t entry = decodingAt(bytes, i, size, length);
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
            // The whole entry written; only `kind` of its bytes count (the buffer has room).
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            std::memcpy(o, &entry, 4);
#else
            o[0] = static_cast<unsigned char>(entry);
            o[1] = static_cast<unsigned char>(entry >> 8);
            o[2] = static_cast<unsigned char>(entry >> 16);
#endif
            o += kind;
            i += length;
        }
        out.append(reinterpret_cast<const char*>(buffer.bytes),
                   static_cast<std::size_t>(o - buffer.bytes));
    }
    return true;
}

struct Utf8Scan {
    bool valid = true;
    bool multiByte = false;
};

Utf8Scan scanUtf8(std::string_view text) noexcept {
    Utf8Scan scan;
    scan.valid = forEachBeyondAscii(reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size(), [&scan](CodePoint character, std::size_t) {
                                        if (character.length == 0) {
                                            return false;
                                        }
                                        scan.multiByte = true;
                                        return true;
                                    });
    return scan;
}

// Encodes UTF-8 from the tables, handing `flush` the code page 932
// bytes a chunk at a time; never more bytes than were read, as code page 932
// takes no more bytes for a character than UTF-8 does, and a stand-in replaces
// at least one byte. Returns how much of `utf8` it converted: all of it, or up
// to the chunk where an entry is unusual. Chunks end between characters, so the
// rest converts on its own as it would within the whole text.
template <typename Flush>
std::size_t encodeFromEntries(std::string_view utf8, std::size_t& firstUnencodable,
                              Cp932Replacements& replaced, Flush flush) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    OutputBuffer<1> buffer;
    std::size_t i = 0;
    std::uint64_t written = 0;
    while (i < size) {
        const std::size_t chunkStart = i;
        const std::size_t firstBefore = firstUnencodable;
        const Cp932Replacements replacedBefore = replaced;
        const std::size_t chunkEnd = std::min(size, i + buffer.kChunk);
        unsigned char* o = buffer.bytes;
        while (i < chunkEnd) {
            if (bytes[i] < 0x80) {
                i = copyAsciiRun(bytes, i, chunkEnd, o);
                continue;
            }
            const CodePoint character = utf8At(bytes, i, size);
            // Bytes that are not UTF-8 take a stand-in, as a character iconv refuses.
            const std::uint32_t entry =
                character.length == 0 ? entryOfKind(kNoCharacter) : encodingOf(character.code);
            const std::uint32_t kind = kindOf(entry);
            if (kind > 2) {
                if (kind != kNoCharacter) {
                    firstUnencodable = firstBefore;
                    replaced = replacedBefore;
                    return chunkStart;
                }
                if (firstUnencodable == std::string::npos) {
                    firstUnencodable = i;
                }
                if (character.length != 0) {
                    replaced.add({1, character.code, 0},
                                 written + static_cast<std::size_t>(o - buffer.bytes));
                }
                *o++ = '?';
                i += character.length == 0 ? bytesReplaced(bytes + i, size - i) : character.length;
            } else {
                // Both bytes written; only `kind` of them count (the buffer has room).
                o[0] = static_cast<unsigned char>(entry);
                o[1] = static_cast<unsigned char>(entry >> 8);
                o += kind;
                i += character.length;
            }
        }
        const auto count = static_cast<std::size_t>(o - buffer.bytes);
        flush(reinterpret_cast<const char*>(buffer.bytes), count);
        written += count;
    }
    return size;
}

// The code point of the single character that `utf8` holds; none when it
// holds anything else.
std::optional<char32_t> onlyCharacter(const unsigned char* utf8, std::size_t size) noexcept {
    const CodePoint character =
        size == 1 && utf8[0] < 0x80 ? CodePoint{utf8[0], 1} : utf8At(utf8, 0, size);
    if (character.length != size) {
        return std::nullopt;
    }
    return character.code;
}

// What one code page 932 character becomes through UTF-8 and back, from the
// entries of both directions: up to two bytes, or kNoCharacter where the
// first byte alone is replaced and the next starts afresh.
std::uint32_t savedEntryOf(std::uint32_t decoded) {
    if (kindOf(decoded) == kNoCharacter) {
        return decoded;
    }
    if (kindOf(decoded) > 3) {
        return entryOfKind(kUnusualEntry);
    }
    const unsigned char utf8[3] = {static_cast<unsigned char>(decoded),
                                   static_cast<unsigned char>(decoded >> 8),
                                   static_cast<unsigned char>(decoded >> 16)};
    const std::optional<char32_t> code = onlyCharacter(utf8, kindOf(decoded));
    if (!code) {
        return entryOfKind(kUnusualEntry);
    }
    const std::uint32_t encoded = encodingOf(*code);
    if (kindOf(encoded) == kNoCharacter) {
        return entryOfKind(1) | '?';
    }
    return kindOf(encoded) <= 2 ? encoded : entryOfKind(kUnusualEntry);
}

// What a byte that starts no character becomes: its U+FFFD encoded.
std::uint32_t savedReplacement() {
    static const std::uint32_t entry = [] {
        const std::uint32_t encoded = encodingOf(0xFFFD);
        return kindOf(encoded) == kNoCharacter ? entryOfKind(1) | '?' : encoded;
    }();
    return entry;
}

[[gnu::noinline]] std::uint32_t learnSavedSingleByte(unsigned char byte) {
    const std::uint32_t decoded = cp932_entries::kSingleBytes[byte];
    return kindOf(decoded) == kLeadByte ? decoded : savedEntryOf(decoded);
}

[[gnu::noinline]] std::uint32_t learnSavedSequence(const unsigned char* bytes) {
    return savedEntryOf(cp932_entries::kByteSequences[std::size_t{bytes[0]} << 8 | bytes[1]]);
}

// The bit of a pair in a table of second bytes by first byte (cp932_entries.h).
inline bool secondByteBit(const std::uint32_t* table, unsigned char first,
                          unsigned char second) noexcept {
    return (table[std::size_t{first} << 3 | second >> 5] >> (second & 31) & 1) != 0;
}

inline bool selfSavedSingle(unsigned char byte) noexcept {
    return (cp932_entries::kSelfSavedSingleBytes[byte >> 5] >> (byte & 31) & 1) != 0;
}

inline bool selfSavedPair(unsigned char first, unsigned char second) noexcept {
    return secondByteBit(cp932_entries::kSelfSavedSecondBytes, first, second);
}

// Where the run from `i` of characters that come back as themselves ends:
// ASCII a word at a time, other single bytes and pairs by their bits.
std::size_t selfSavedRunEnd(const unsigned char* bytes, std::size_t i, std::size_t size) noexcept {
    while (i < size) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80) {
            if (i + 8 > size) {
                ++i;
                continue;
            }
            std::uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            const std::uint64_t high = word & 0x8080808080808080u;
            i += high == 0 ? 8 : firstHighByte(high);
        } else if (selfSavedSingle(byte)) {
            ++i;
        } else if (i + 1 < size && selfSavedPair(byte, bytes[i + 1])) {
            i += 2;
        } else {
            break;
        }
    }
    return i;
}

// What the character at `i` becomes through UTF-8 and back, as an entry, and
// in `length` how many bytes it takes.
std::uint32_t savedEntryAt(const unsigned char* bytes, std::size_t i, std::size_t size,
                           std::size_t& length) {
    const unsigned char byte = bytes[i];
    std::uint32_t entry = g_savedSingleBytes[byte].load(std::memory_order_relaxed);
    if (entry == 0) {
        entry = learnSavedSingleByte(byte);
        g_savedSingleBytes[byte].store(entry, std::memory_order_relaxed);
    }
    length = 1;
    if (kindOf(entry) != kLeadByte) {
        return entry;
    }
    // A lead byte at the very end is an incomplete sequence, refused like any other.
    if (i + 1 >= size) {
        return entryOfKind(kNoCharacter);
    }
    auto& slot = g_savedByteSequences[std::size_t{byte} << 8 | bytes[i + 1]];
    entry = slot.load(std::memory_order_relaxed);
    if (entry == 0) {
        entry = learnSavedSequence(bytes + i);
        slot.store(entry, std::memory_order_relaxed);
    }
    length = 2;
    return entry;
}

// Appends `cp932` through UTF-8 and back from the tables; false when
// one of them is unusual, with `out` then as it was. Most characters come
// back as they are: their runs are copied whole.
bool appendSavedFromEntries(std::string_view cp932, std::string& out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t size = cp932.size();
    const std::size_t start = out.size();
    out.reserve(start + size);
    std::size_t i = 0;
    while (i < size) {
        const std::size_t runEnd = selfSavedRunEnd(bytes, i, size);
        out.append(cp932.data() + i, runEnd - i);
        i = runEnd;
        if (i == size) {
            break;
        }
        std::size_t length = 1;
        std::uint32_t entry = savedEntryAt(bytes, i, size, length);
        const std::uint32_t kind = kindOf(entry);
        if (kind > 2) {
            if (kind != kNoCharacter) {
                out.resize(start);
                return false;
            }
            entry = savedReplacement();
            length = 1;  // only the byte iconv stopped at is replaced
        }
        const char saved[2] = {static_cast<char>(entry), static_cast<char>(entry >> 8)};
        out.append(saved, kindOf(entry));
        i += length;
    }
    return true;
}

// Converts `utf8` from `from` with iconv alone and appends it to `result`, for
// text that iconv treats unusually; `replaced` learns what became '?', counted
// from the start of `result`.
void encodeByIconv(std::string_view utf8, std::size_t from, Cp932Text& result,
                   Cp932Replacements& replaced) {
    Converter converter("CP932", "UTF-8");
    converter.convert(utf8.substr(from), result.bytes,
                      [&](std::string_view rest, std::string& out) {
                          if (result.firstUnencodable == std::string::npos) {
                              result.firstUnencodable = utf8.size() - rest.size();
                          }
                          const auto* bytes = reinterpret_cast<const unsigned char*>(rest.data());
                          const CodePoint character = utf8At(bytes, 0, rest.size());
                          if (character.length != 0) {
                              replaced.add({1, character.code, 0}, out.size());
                          }
                          out.push_back('?');
                          return bytesReplaced(bytes, rest.size());
                      });
}

// Whether `byte` and the one after it make a character of code page 932.
inline bool pairMakesCharacter(unsigned char first, unsigned char second) noexcept {
    return secondByteBit(cp932_entries::kPairedSecondBytes, first, second);
}

inline bool isLeadByte(unsigned char byte) noexcept {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Marks the lone lead bytes of the characters that start in [from, to) of
// the `size` bytes, one at a time; returns where the next character starts
// (to, or to + 1 where the last pair reaches past it).
std::size_t markLoneLeadBytesFrom(unsigned char* bytes, std::size_t from, std::size_t to,
                                  std::size_t size, bool& marked) noexcept {
    std::size_t i = from;
    while (i < to) {
        i = asciiRunEnd(bytes, i, to);
        while (i < to && bytes[i] >= 0x80) {
            if (!isLeadByte(bytes[i])) {
                ++i;  // half-width katakana, or a byte that is a character alone
                continue;
            }
            // As the conversion to Unicode reads it: a pair it refuses is the
            // lead byte alone, and the next byte starts afresh.
            if (i + 1 < size && pairMakesCharacter(bytes[i], bytes[i + 1])) {
                i += 2;
                continue;
            }
            bytes[i++] = '?';
            marked = true;
        }
    }
    return i;
}

#if defined(__SSE2__)
// Shift_JIS text is looked at 64 bytes at a time, a bit a byte.
constexpr std::size_t kBlock = 64;

struct BlockMasks {
    std::uint64_t high = 0;        // bytes from 0x80
    std::uint64_t lead = 0;        // bytes that may start a pair
    std::uint64_t fullLead = 0;    // lead bytes that make a character with any second byte
    std::uint64_t secondByte = 0;  // bytes that may end a pair: 0x40 to 0xFC but 0x7F
};

// Where the bytes of `block` are from `low` to `high`: 0xFF each.
inline __m128i inRange(__m128i block, unsigned char low, unsigned char high) noexcept {
    const __m128i span = _mm_set1_epi8(static_cast<char>(high - low));
    const __m128i offset = _mm_sub_epi8(block, _mm_set1_epi8(static_cast<char>(low)));
    return _mm_cmpeq_epi8(_mm_max_epu8(offset, span), span);
}

inline __m128i equalTo(__m128i block, unsigned char byte) noexcept {
    return _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(byte)));
}

// The lead bytes whose row of code page 932 has a character for every second
// byte; checked against the table once, so another iconv's table only makes
// the fast path rarer, never wrong.
struct FullRows {
    unsigned char low;
    unsigned char high;
};
constexpr FullRows kFullRows[] = {
    {0x89, 0x97}, {0x99, 0x9F}, {0xE0, 0xE9}, {0xED, 0xED}, {0xF0, 0xFB}};

bool fullRowsHold() noexcept {
    // The bits of every second byte, 0x40 to 0xFC but 0x7F, word by word.
    static constexpr std::uint32_t kEverySecondByte[8] = {
        0, 0, 0xFFFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x1FFFFFFF};
    static const bool hold = [] {
        for (const FullRows& rows : kFullRows) {
            for (std::size_t first = rows.low; first <= rows.high; ++first) {
                for (std::size_t word = 0; word < 8; ++word) {
                    const std::uint32_t bits = cp932_entries::kPairedSecondBytes[first << 3 | word];
                    if ((bits & kEverySecondByte[word]) != kEverySecondByte[word]) {
                        return false;
                    }
                }
            }
        }
        return true;
    }();
    return hold;
}

// With bit 0x20 flipped, the lead bytes 0x81-0x9F and 0xE0-0xFC are the one
// range 0xA1-0xDC, and the full rows (kFullRows) 0xA9-0xC9 but 0xB8, 0xCD
// and 0xD0-0xDB: fewer steps for every sixteen bytes.
inline __m128i fullLeadsIn(__m128i flipped) noexcept {
    const __m128i first =
        _mm_andnot_si128(equalTo(flipped, 0x98 ^ 0x20), inRange(flipped, 0x89 ^ 0x20, 0xE9 ^ 0x20));
    return _mm_or_si128(_mm_or_si128(first, equalTo(flipped, 0xED ^ 0x20)),
                        inRange(flipped, 0xF0 ^ 0x20, 0xFB ^ 0x20));
}

BlockMasks blockMasksAt(const unsigned char* bytes) noexcept {
    BlockMasks masks;
    const bool full = fullRowsHold();
    for (std::size_t part = 0; part < kBlock / 16; ++part) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        // Every step is taken for every part: a branch on its bytes costs more
        // in mixed text than the steps it would save.
        const auto at = [part](__m128i bits) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(bits)))
                   << (16 * part);
        };
        const __m128i flipped = _mm_xor_si128(block, _mm_set1_epi8(0x20));
        masks.high |= at(block);
        masks.lead |= at(inRange(flipped, 0x81 ^ 0x20, 0xFC ^ 0x20));
        if (full) {
            masks.fullLead |= at(fullLeadsIn(flipped));
        }
        masks.secondByte |= at(_mm_andnot_si128(equalTo(block, 0x7F), inRange(block, 0x40, 0xFC)));
    }
    return masks;
}

// The lead bytes that start characters, where every pair makes one: each run
// of lead bytes starts a character (the byte before it is a character alone
// or ends a pair), so its lead bytes are those an even number of bytes into
// it; adding a run's first bit clears the run, which picks out the runs that
// start at even places.
std::uint64_t leadsIn(std::uint64_t lead, bool startsWithSecondByte) noexcept {
    constexpr std::uint64_t kEven = 0x5555555555555555u;
    if (startsWithSecondByte) {
        lead &= ~std::uint64_t{1};
    }
    const std::uint64_t runStarts = lead & ~(lead << 1);
    const std::uint64_t evenRuns = lead & ~(lead + (runStarts & kEven));
    const std::uint64_t oddRuns = lead & ~evenRuns;
    return (evenRuns & kEven) | (oddRuns & ~kEven);
}

// Whether each of `leads` makes a character with the byte after it.
bool allPairsMakeCharacters(const unsigned char* bytes, const BlockMasks& masks,
                            std::uint64_t leads) noexcept {
    constexpr std::uint64_t kLast = std::uint64_t{1} << (kBlock - 1);
    const std::uint64_t full = leads & masks.fullLead & ~kLast;
    if (((full << 1) & ~masks.secondByte) != 0) {
        return false;
    }
    // The rest, few in most text, one by one from the table.
    for (std::uint64_t rest = leads & ~full; rest != 0; rest &= rest - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctzll(rest));
        if (!pairMakesCharacter(bytes[at], bytes[at + 1])) {
            return false;
        }
    }
    return true;
}
#endif

}  // namespace

Cp932Text utf8ToCp932(std::string_view utf8) {
    Cp932Text result;
    Cp932Replacements replaced;
    std::size_t converted = 0;
    if (asciiIsIdentity()) {
        result.bytes.reserve(utf8.size());
        converted = encodeFromEntries(
            utf8, result.firstUnencodable, replaced,
            [&result](const char* bytes, std::size_t count) { result.bytes.append(bytes, count); });
    }
    if (converted < utf8.size()) {
        encodeByIconv(utf8, converted, result, replaced);
    }
    return result;
}

std::size_t utf8ToCp932InPlace(std::string_view utf8, char* out, Cp932Replacements* replaced) {
    std::size_t written = 0;
    std::size_t converted = 0;
    std::size_t firstUnencodable = std::string::npos;
    Cp932Replacements noted;
    if (asciiIsIdentity()) {
        // Each chunk is written after it is read, and never reaches past it.
        converted = encodeFromEntries(utf8, firstUnencodable, noted,
                                      [out, &written](const char* bytes, std::size_t count) {
                                          std::memcpy(out + written, bytes, count);
                                          written += count;
                                      });
    }
    if (converted < utf8.size()) {
        Cp932Text rest;
        Cp932Replacements restReplaced;
        encodeByIconv(utf8, converted, rest, restReplaced);
        noted.add(restReplaced, written);
        // A '?' stands for at least one byte and a character takes no more
        // bytes than in UTF-8, so the rest fits where its source was.
        const std::size_t count = std::min(rest.bytes.size(), utf8.size() - written);
        std::memcpy(out + written, rest.bytes.data(), count);
        written += count;
    }
    if (replaced != nullptr) {
        *replaced = noted;
    }
    return written;
}

std::size_t shiftJisLength(std::string_view utf8) {
    return sumOverCharacters(
        reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), [](char32_t code) {
            const std::uint32_t kind = kindOf(encodingOf(code));
            if (kind == 1 || kind == 2) {
                return std::size_t{kind};
            }
            if (kind == kNoCharacter) {
                return std::size_t{1};  // its '?'
            }
            // What iconv alone makes of the character.
            unsigned char character[4];
            const std::size_t length = encodeUtf8(code, character);
            return utf8ToCp932({reinterpret_cast<const char*>(character), length}).bytes.size();
        });
}

InvalidUtf8 invalidUtf8In(std::string_view utf8, bool toCp932) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    InvalidUtf8 invalid;
    std::size_t skipTo = 0;  // past the bytes the last '?' took
    forEachBeyondAscii(bytes, size, [&](const CodePoint& character, std::size_t at) {
        if (character.length != 0 || at < skipTo) {
            return true;
        }
        if (invalid.bytes == 0) {
            // The text before it is valid: converted, it is this long.
            invalid.firstAt = toCp932 ? shiftJisLength(utf8.substr(0, at)) : at;
        }
        const std::size_t taken = bytesReplaced(bytes + at, size - at);
        invalid.bytes += taken;
        skipTo = at + taken;
        return true;
    });
    return invalid;
}

std::size_t keepValidUtf8(char* text, std::size_t size) noexcept {
    auto* const bytes = reinterpret_cast<unsigned char*>(text);
    std::size_t from = 0;
    std::size_t to = 0;
    while (from < size) {
        if (bytes[from] < 0x80) {
            const std::size_t runEnd = asciiRunEnd(bytes, from, size);
            if (to != from) {
                std::memmove(bytes + to, bytes + from, runEnd - from);
            }
            to += runEnd - from;
            from = runEnd;
            continue;
        }
        const CodePoint character = utf8At(bytes, from, size);
        if (character.length == 0) {
            from += bytesReplaced(bytes + from, size - from);
            bytes[to++] = '?';
            continue;
        }
        if (to != from) {
            std::memmove(bytes + to, bytes + from, character.length);
        }
        to += character.length;
        from += character.length;
    }
    return to;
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

void appendCp932ThroughUnicode(std::string_view cp932, std::string& out) {
    if (asciiIsIdentity() && appendSavedFromEntries(cp932, out)) {
        return;
    }
    out += utf8ToCp932(cp932ToUtf8(cp932)).bytes;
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

bool markLoneLeadBytes(char* cp932, std::size_t size) noexcept {
    auto* const bytes = reinterpret_cast<unsigned char*>(cp932);
    bool marked = false;
    std::size_t i = 0;
#if defined(__SSE2__)
    // A block whose pairs all make characters is passed over whole.
    bool startsWithSecondByte = false;
    while (i + kBlock < size) {
        const BlockMasks masks = blockMasksAt(bytes + i);
        if (masks.high == 0 && !startsWithSecondByte) {
            i += kBlock;
            continue;
        }
        const std::uint64_t leads = leadsIn(masks.lead, startsWithSecondByte);
        if (allPairsMakeCharacters(bytes + i, masks, leads)) {
            startsWithSecondByte = (leads >> (kBlock - 1)) != 0;
            i += kBlock;
            continue;
        }
        // Some lead byte is alone: the block is marked byte by byte.
        const std::size_t end = markLoneLeadBytesFrom(bytes, i + (startsWithSecondByte ? 1 : 0),
                                                      i + kBlock, size, marked);
        startsWithSecondByte = end > i + kBlock;
        i += kBlock;
    }
    if (startsWithSecondByte) {
        ++i;
    }
#endif
    markLoneLeadBytesFrom(bytes, i, size, size, marked);
    return marked;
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
