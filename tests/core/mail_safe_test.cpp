// The characters a Japanese mail breaks, found and replaced, checked against
// what iconv's ISO-2022-JP carries.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <string_view>

#include "core/conversion.h"
#include "core/cp932.h"
#include "core/mail_safe.h"
#include "tests/support/converted_table.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

// Whether iconv writes `utf8` in ISO-2022-JP without a loss.
bool carriedByIso2022Jp(std::string_view utf8) {
    const iconv_t handle = iconv_open("ISO-2022-JP", "UTF-8");
    EXPECT_NE(handle, reinterpret_cast<iconv_t>(-1));
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const bool carried = iconv(handle, &in, &inLeft, &outPtr, &outLeft) != std::size_t(-1) &&
                         iconv(handle, nullptr, nullptr, &outPtr, &outLeft) != std::size_t(-1);
    iconv_close(handle);
    return carried;
}

// As a mail-safe table shows it in Unicode.
std::string mailSafeUtf8(std::string_view cp932) {
    std::string utf8 = cp932ToUtf8(cp932);
    mailSafeForms().restore(utf8);
    return utf8;
}

struct ReplacementCase {
    const char* name;
    std::string source;  // code page 932
    const char* safe;    // UTF-8
    std::uint64_t kept;
};

// Each form, by NEC's code and by IBM's where it has both.
TEST(MailSafeTest, ReplacesEachFormAndKeepsWhatHasNone) {
    const ReplacementCase cases[] = {
        {"circled numbers", sjis("①②⑩⑳"), "(1)(2)(10)(20)", 0},
        {"roman numerals, NEC's", "\x87\x54\x87\x5D", "IX", 0},
        {"roman numerals, IBM's", "\xFA\x4A\xFA\x53", "IX", 0},
        {"small roman numerals, both", "\xEE\xEF\xFA\x40\xFA\x43", "iiiv", 0},
        {"units", sjis("㍉㌔㌢㍍㎏㎡"), "ミリキロセンチメートルkgm2", 0},
        {"company marks, NEC's and IBM's", sjis("㈱") + "\xFA\x58" + sjis("㈲"), "(株)(株)(有)", 0},
        {"number sign, telephone", sjis("№1 ℡") + "\xFA\x59", "No.1 TELNo.", 0},
        {"eras", sjis("㍻㍼"), "平成昭和", 0},
        {"NEC's duplicates of JIS symbols", "\x87\x90\x87\x9A\xFA\x5B", "≒∵∵", 0},
        {"IBM's not sign", "\xFA\x54\xEE\xF9", "¬¬", 0},
        {"half-width katakana", sjis("ﾃｽﾄ｡｢ｰ｣"), "テスト。「ー」", 0},
        {"voiced marks joined", sjis("ｶﾞｷﾞﾀﾞﾄﾞﾊﾞﾎﾞﾊﾟﾎﾟｳﾞ"), "ガギダドバボパポヴ", 0},
        {"marks that join nothing", sjis("ﾜﾞｱﾟﾞﾟ"), "ワ゛ア゜゛゜", 0},
        {"IBM kanji kept", sjis("髙橋﨑"), "髙橋﨑", 2},
        {"integrals and right angles kept", sjis("∮∟⊿"), "∮∟⊿", 3},
        {"JIS X 0208 untouched", sjis("表①ａ−〜"), "表(1)ａ−〜", 0},
    };
    for (const ReplacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        MailUnsafe kept;
        const std::string safe = mailSafeText(c.source, kept);
        EXPECT_EQ(kept.count, c.kept);
        EXPECT_EQ(mailSafeUtf8(safe), c.safe);
        if (kept.count > 0) {
            // Kept as they are; the first is named.
            EXPECT_EQ(safe, c.source);
            EXPECT_EQ(kept.first, cp932ToUtf8(c.source.substr(0, 2)));
            EXPECT_EQ(kept.firstAt, 0u);
        }
        EXPECT_EQ(kept.count == 0, carriedByIso2022Jp(mailSafeUtf8(safe)));
        EXPECT_EQ(mailUnsafeIn(safe).count, c.kept);
    }
    MailUnsafe kept;
    EXPECT_EQ(mailSafeText(sjis("ab①∮"), kept), sjis("ab(1)∮"));
    EXPECT_EQ(kept.firstAt, 5u);  // where it is in the safe text
}

// The classification agrees with iconv over every character of the code
// page: inside JIS X 0208 exactly where ISO-2022-JP carries it (in the forms
// a mail-safe table is written in), and every safe form is carried.
TEST(MailSafeTest, AgreesWithIso2022JpOverTheWholeCodePage) {
    int unsafe = 0;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        const bool leads = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        for (unsigned trail = leads ? 0x40 : 0x100; trail <= (leads ? 0xFCu : 0x100u); ++trail) {
            std::string character(1, static_cast<char>(lead));
            if (leads) {
                if (trail == 0x7F) {
                    continue;
                }
                character += static_cast<char>(trail);
            }
            const std::string utf8 = cp932ToUtf8(character);
            if (utf8.find("\uFFFD") != std::string::npos || utf8ToCp932(utf8).bytes != character) {
                // Unassigned, or the second code of a character: never JIS X 0208's.
                std::size_t length = 0;
                EXPECT_TRUE(isMailUnsafe(character, 0, length)) << std::hex << lead << trail;
                continue;
            }
            std::size_t length = 0;
            const bool isUnsafe = isMailUnsafe(character, 0, length);
            EXPECT_EQ(length, character.size());
            EXPECT_EQ(!isUnsafe, carriedByIso2022Jp(mailSafeUtf8(character)))
                << std::hex << lead << " " << trail << " " << utf8;
            MailUnsafe kept;
            const std::string safe = mailSafeText(character, kept);
            if (kept.count == 0) {
                EXPECT_TRUE(carriedByIso2022Jp(mailSafeUtf8(safe))) << utf8;
            }
            unsafe += isUnsafe ? 1 : 0;
        }
    }
    // NEC's row 13, the IBM extensions twice, the user-defined area, half-width katakana.
    EXPECT_GT(unsafe, 83 + 2 * 388 + 63);
}

// Through the driver: replaced before the measure, so the columns even out
// on the safe forms, and written in the forms ISO-2022-JP carries.
TEST(MailSafeTest, ATableOfMailBreakingCharactersBecomesMailSafe) {
    ConversionState state;
    state.SourceText = sourceBuffer(sjis("品名,備考\n①ﾃｽﾄ,㈱\n㍉～,№5 髙橋\n"));
    ConversionRequest request;
    request.mailSafe = true;
    StringOutput out;
    const ConversionResult result = convertLoadedText(state, request, false, out);
    ASSERT_EQ(result.outcome, ConversionResult::Outcome::TableWritten);
    EXPECT_EQ(out.text,
              "┏━━━━━┳━━━━━┓\n"
              "┃品名      ┃備考      ┃\n"
              "┣━━━━━╋━━━━━┫\n"
              "┃(1)テスト ┃(株)      ┃\n"
              "┣━━━━━╋━━━━━┫\n"
              "┃ミリ〜    ┃No.5 髙橋 ┃\n"
              "┗━━━━━┻━━━━━┛\n");
    EXPECT_EQ(result.mailUnsafe.count, 1u);
    EXPECT_EQ(result.mailUnsafe.first, "髙");
    EXPECT_EQ(result.mailUnsafe.line, 3u);
    EXPECT_EQ(result.mailUnsafe.field, 1);

    // Counted only, nothing replaced.
    state.SourceText = sourceBuffer(sjis("①,ﾃｽﾄ\n"));
    request.mailSafe = false;
    request.countMailUnsafe = true;
    StringOutput counted;
    EXPECT_EQ(convertLoadedText(state, request, false, counted).mailUnsafe.count, 4u);
    EXPECT_NE(counted.text.find("①"), std::string::npos);
}

}  // namespace
}  // namespace ruleweave::test
