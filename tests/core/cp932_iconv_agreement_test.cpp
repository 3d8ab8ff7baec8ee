// The converters take shortcuts around iconv (learnt decodings, ASCII runs
// copied as they are). Their output must stay byte for byte what one plain
// iconv pass over the whole text gives, so these tests compare the two over
// every byte and every two-byte sequence of the code page.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "core/cp932.h"

namespace ruleweave::test {
namespace {

class PlainIconv {
public:
    PlainIconv(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~PlainIconv() {
        if (usable()) {
            iconv_close(m_handle);
        }
    }
    PlainIconv(const PlainIconv&) = delete;
    PlainIconv& operator=(const PlainIconv&) = delete;
    bool usable() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    // One pass over `input`; at each sequence iconv refuses, `stand_in` is
    // written and `skip(rest)` bytes are passed over.
    template <typename Skip>
    std::string convert(std::string_view input, std::string_view standIn, Skip skip) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        std::string out(input.size() * 4 + 16, '\0');
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char* outPtr = out.data();
        std::size_t outLeft = out.size();
        while (inLeft > 0 && iconv(m_handle, &in, &inLeft, &outPtr, &outLeft) == std::size_t(-1)) {
            outPtr = std::copy(standIn.begin(), standIn.end(), outPtr);
            outLeft -= standIn.size();
            const std::size_t skipped = skip(std::string_view(in, inLeft));
            in += skipped;
            inLeft -= skipped;
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t m_handle;
};

std::string decodedByIconv(std::string_view cp932) {
    PlainIconv iconv("UTF-8", "CP932");
    return iconv.convert(cp932, "\xEF\xBF\xBD", [](std::string_view) { return 1; });
}

TEST(Cp932IconvAgreement, DecodesEveryByteAndByteSequenceAsIconvDoes) {
    ASSERT_TRUE(PlainIconv("UTF-8", "CP932").usable());
    std::string everything;
    for (int first = 0; first < 256; ++first) {
        // A byte at the very end, where a lead byte is an incomplete sequence.
        const std::string last = {'x', static_cast<char>(first)};
        ASSERT_EQ(cp932ToUtf8(last), decodedByIconv(last)) << "last byte " << first;
        for (int second = 0; second < 256; ++second) {
            const std::string text = {'A', static_cast<char>(first), static_cast<char>(second),
                                      static_cast<char>(first), 'B'};
            ASSERT_EQ(cp932ToUtf8(text), decodedByIconv(text))
                << "bytes " << first << ", " << second;
            everything += text;
        }
    }
    EXPECT_EQ(cp932ToUtf8(everything), decodedByIconv(everything));
}

// Through Unicode and back as the desktop program saves: decoded, then encoded,
// each by one plain iconv pass.
std::string savedByIconv(std::string_view cp932) {
    PlainIconv iconv("CP932", "UTF-8");
    return iconv.convert(decodedByIconv(cp932), "?", [](std::string_view rest) {
        const auto lead = static_cast<unsigned char>(rest[0]);
        return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    });
}

std::string savedThroughUnicode(std::string_view cp932) {
    std::string out = "kept";
    appendCp932ThroughUnicode(cp932, out);
    return out.substr(4);
}

TEST(Cp932IconvAgreement, SavesEveryByteAndByteSequenceAsIconvDoes) {
    ASSERT_TRUE(PlainIconv("CP932", "UTF-8").usable());
    std::string everything;
    int changed = 0;
    for (int first = 0; first < 256; ++first) {
        const std::string last = {'x', static_cast<char>(first)};
        ASSERT_EQ(savedThroughUnicode(last), savedByIconv(last)) << "last byte " << first;
        for (int second = 0; second < 256; ++second) {
            const std::string text = {'A', static_cast<char>(first), static_cast<char>(second),
                                      static_cast<char>(first), 'B'};
            const std::string saved = savedThroughUnicode(text);
            ASSERT_EQ(saved, savedByIconv(text)) << "bytes " << first << ", " << second;
            changed += saved != text;
            everything += text;
        }
    }
    EXPECT_EQ(savedThroughUnicode(everything), savedByIconv(everything));
    // Both kinds were met: bytes copied as they are and bytes that change.
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, 65536);
}

TEST(Cp932IconvAgreement, PiecesCutAfterLineFeedsConvertLikeTheWhole) {
    // Lead bytes and stray bytes right before the cut, as broken input leaves them.
    const std::string lines = "\x84\xaa\x84\n\x81\n\xa0\xfd\n\x82\xa0\xb1\n\x88\n";
    std::string pieces;
    std::string saved;
    std::size_t start = 0;
    for (std::size_t end = lines.find('\n'); end != std::string::npos;
         end = lines.find('\n', start)) {
        const std::string_view piece = std::string_view(lines).substr(start, end + 1 - start);
        appendCp932AsUtf8(piece, pieces);
        appendCp932ThroughUnicode(piece, saved);
        start = end + 1;
    }
    EXPECT_EQ(pieces, decodedByIconv(lines));
    EXPECT_EQ(saved, savedByIconv(lines));
}

std::string utf8Of(char32_t code) {
    if (code < 0x80) {
        return {static_cast<char>(code)};
    }
    if (code < 0x800) {
        return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
    }
    if (code < 0x10000) {
        return {static_cast<char>(0xE0 | code >> 12),
                static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                static_cast<char>(0x80 | (code & 0x3F))};
    }
    return {static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

TEST(Cp932IconvAgreement, EncodesValidUtf8AsIconvDoes) {
    PlainIconv iconv("CP932", "UTF-8");
    ASSERT_TRUE(iconv.usable());
    // Every character of the Basic Multilingual Plane and a few beyond it, in
    // texts of 64 characters with ASCII between them, so runs of both kinds meet.
    int texts = 0;
    int withUnencodable = 0;
    std::string everything;
    std::string everythingExpected;
    for (char32_t first = 1; first < 0x10000 + 64; first += 64) {
        std::string text;
        for (char32_t code = first; code < first + 64; ++code) {
            if (code < 0xD800 || code > 0xDFFF) {
                text += utf8Of(code);
            }
            if (code % 7 == 0) {
                text += ",a";
            }
        }
        std::size_t firstRefused = std::string::npos;
        const std::string expected = iconv.convert(text, "?", [&](std::string_view rest) {
            if (firstRefused == std::string::npos) {
                firstRefused = text.size() - rest.size();
            }
            // Valid text: the whole character is passed over.
            const auto lead = static_cast<unsigned char>(rest[0]);
            return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        });
        const Cp932Text encoded = utf8ToCp932(text);
        ASSERT_EQ(encoded.bytes, expected) << "characters from " << first;
        ASSERT_EQ(encoded.firstUnencodable, firstRefused) << "characters from " << first;
        ++texts;
        withUnencodable += firstRefused != std::string::npos;
        everything += text;
        everythingExpected += expected;
    }
    // One long text, so that characters also meet the converter's internal limits.
    EXPECT_EQ(utf8ToCp932(everything).bytes, everythingExpected);
    // Both kinds of text were met.
    EXPECT_GT(withUnencodable, 0);
    EXPECT_LT(withUnencodable, texts);
}

}  // namespace
}  // namespace ruleweave::test
