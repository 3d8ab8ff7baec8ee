#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/cp932.h"
#include "core/file_descriptor.h"
#include "core/source_loading.h"
#include "tests/support/converted_table.h"
#include "tests/support/glibc_width.h"
#include "tests/support/temp_dir.h"

namespace ruleweave::test {
namespace {

using Lines = std::vector<std::string>;
constexpr AmbiguousWidth kNarrow = AmbiguousWidth::Narrow;
constexpr AmbiguousWidth kWide = AmbiguousWidth::Wide;

// The scripts users put in their tables, most of them beyond Shift_JIS.
constexpr const char* kScripts =
    "Script,Text,No\n"
    "emoji,😀,1\n"
    "kanji,𠮷野家,22\n"
    "latin,Côte é,3\n"
    "hangul,한국어,4\n"
    "chinese,简体中文,5\n"
    "cyrillic,Жук,6\n";
const char* const kCellTexts[] = {"😀", "𠮷野家", "Côte é", "한국어", "简体中文", "Жук"};

// The ambiguous characters of kScripts and of the rules, which a terminal
// that draws ambiguous characters wide gives two columns.
bool ambiguousInScripts(wchar_t character) {
    return (character >= 0x2500 && character <= 0x257F) || character == 0xE9 ||
           (character >= 0x410 && character <= 0x44F);
}

enum class Source { File, Pipe };

struct Converted {
    ConversionResult result;
    std::string table;
    Lines lines() const { return linesOf(table); }
};

// Converts `bytes` from a regular file (read in pieces) or a pipe (loaded whole).
Converted convertFrom(Source source, const std::string& bytes, const ConversionRequest& request,
                      int lineType = 1, TableForm form = {}) {
    ConversionState state;
    ConversionRequest asked = request;
    asked.lineType = lineType;
    asked.form = form;
    StringOutput output;
    Converted converted;
    if (source == Source::File) {
        const TempDir dir;
        const FileDescriptor file(openSourceFile(dir.write("source.csv", bytes).string()));
        converted.result = convertFile(state, asked, file.get(), output);
    } else {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        const FileDescriptor reading(ends[0]);
        // Small texts only: the pipe's buffer holds them whole.
        EXPECT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(ends[1]);
        converted.result = convertFile(state, asked, reading.get(), output);
    }
    converted.table = output.text;
    return converted;
}

ConversionRequest terminalRequest(AmbiguousWidth ambiguous,
                                  InputFormat format = InputFormat::csv()) {
    ConversionRequest request;
    request.format = format;
    request.counting = WidthCounting::terminalColumns(ambiguous);
    request.keepUnicode = true;
    return request;
}

ConversionRequest desktopRequest(InputFormat format = InputFormat::csv()) {
    ConversionRequest request;
    request.format = format;
    return request;
}

std::string utf16LittleEndian(const std::string& utf8) {
    const Utf8Locale locale;
    std::string bytes = "\xFF\xFE";
    for (const wchar_t character : wideCharacters(utf8)) {
        auto unit = [&bytes](unsigned value) {
            bytes += static_cast<char>(value & 0xFF);
            bytes += static_cast<char>(value >> 8);
        };
        if (character >= 0x10000) {
            const unsigned value = static_cast<unsigned>(character) - 0x10000;
            unit(0xD800 | value >> 10);
            unit(0xDC00 | (value & 0x3FF));
        } else {
            unit(static_cast<unsigned>(character));
        }
    }
    return bytes;
}

struct TerminalCase {
    int lineType;
    AmbiguousWidth ambiguous;
};

class UnicodeTerminalTables : public ::testing::TestWithParam<TerminalCase> {};

// Every character is printed, and every line is as wide as glibc counts the
// first, in each line type, read in pieces from a file or whole from a pipe
// in UTF-16.
TEST_P(UnicodeTerminalTables, KeepEveryCharacterAndLineUp) {
    const TerminalCase& c = GetParam();
    const ConversionRequest request = terminalRequest(c.ambiguous);
    const Converted fromFile = convertFrom(Source::File, kScripts, request, c.lineType);
    ASSERT_EQ(fromFile.result.outcome, ConversionResult::Outcome::TableWritten);
    EXPECT_EQ(fromFile.result.replaced.count, 0u);
    EXPECT_EQ(fromFile.table.find('?'), std::string::npos) << fromFile.table;
    for (const char* text : kCellTexts) {
        EXPECT_NE(fromFile.table.find(text), std::string::npos) << text;
    }

    const Utf8Locale locale;
    ASSERT_TRUE(locale.available());
    const auto wide = [&c](wchar_t character) {
        return c.ambiguous == kWide && ambiguousInScripts(character);
    };
    const Lines lines = fromFile.lines();
    ASSERT_EQ(lines.size(), 15u);
    const int width = glibcColumns(lines.front(), wide);
    for (const std::string& line : lines) {
        EXPECT_EQ(glibcColumns(line, wide), width) << line;
    }

    const Converted fromPipe =
        convertFrom(Source::Pipe, utf16LittleEndian(kScripts), request, c.lineType);
    EXPECT_EQ(fromPipe.table, fromFile.table);
}

INSTANTIATE_TEST_SUITE_P(LineTypesAndAmbiguousWidths, UnicodeTerminalTables,
                         ::testing::Values(TerminalCase{1, kNarrow}, TerminalCase{2, kNarrow},
                                           TerminalCase{3, kNarrow}, TerminalCase{4, kNarrow},
                                           TerminalCase{1, kWide}, TerminalCase{2, kWide},
                                           TerminalCase{3, kWide}, TerminalCase{4, kWide}));

TEST(UnicodeTerminalTables, WrittenOut) {
    const Converted converted =
        convertFrom(Source::File, "Text,No\n😀é,1\n한국어,22\n", terminalRequest(kNarrow), 2);
    EXPECT_EQ(converted.lines(), (Lines{"┌──────┬──┐", "│Text  │No│", "├──────┼──┤", "│😀é   │ 1│",
                                        "├──────┼──┤", "│한국어│22│", "└──────┴──┘"}));
}

// Cells of several lines in quoted CSV and cells cut to a maximum width line
// up as well, never cut inside a character.
TEST(UnicodeTerminalTables, TallRecordsLineUp) {
    const Utf8Locale locale;
    ASSERT_TRUE(locale.available());
    TableForm narrow;
    narrow.maxColumnWidth = 6;
    struct Case {
        const char* source;
        InputFormat format;
        TableForm form;
    };
    const Case cases[] = {
        {"a,\"two 😀\nlines é\",3\nb,\"한국어\",4\n", InputFormat::quotedCsv(), {}},
        {"a,한국어 텍스트 입니다,3\nb,😀😀😀😀,4\n", InputFormat::csv(), narrow},
    };
    for (const Case& c : cases) {
        const Converted converted =
            convertFrom(Source::File, c.source, terminalRequest(kNarrow, c.format), 1, c.form);
        ASSERT_EQ(converted.result.outcome, ConversionResult::Outcome::TableWritten) << c.source;
        const Lines lines = converted.lines();
        EXPECT_GT(lines.size(), 5u) << converted.table;
        for (const std::string& line : lines) {
            EXPECT_EQ(glibcColumns(line), glibcColumns(lines.front())) << line;
        }
    }
}

// A field's limit counts its bytes in Shift_JIS, a character Shift_JIS lacks
// as the one byte of its "?": the terminal layout accepts and refuses what
// the desktop layout does, and says the same length.
TEST(UnicodeLimits, CountShiftJisBytesInBothLayouts) {
    struct Case {
        std::string field;
        InputFormat format;
        std::uint64_t refusedLength;  // 0: accepted
    };
    const auto times = [](const std::string& unit, int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += unit;
        }
        return text;
    };
    const Case cases[] = {
        {times("é", 255), InputFormat::csv(), 0},
        {times("é", 256), InputFormat::csv(), 256},
        {times("😀", 255), InputFormat::csv(), 0},
        {times("漢", 127) + "a", InputFormat::csv(), 0},
        {times("漢", 128), InputFormat::csv(), 256},
        {times("¥", 255), InputFormat::tab(), 0},
        {"\"" + times("한", 253) + "\"", InputFormat::quotedCsv(), 0},
        {"\"" + times("한", 254) + "\"", InputFormat::quotedCsv(), 256},
    };
    for (const Case& c : cases) {
        // The heading's kanji makes the text UTF-8 whatever the field holds.
        const std::string source = "見出し\n" + c.field + "\n";
        for (const ConversionRequest& request :
             {terminalRequest(kNarrow, c.format), desktopRequest(c.format)}) {
            const Converted converted = convertFrom(Source::File, source, request);
            if (c.refusedLength == 0) {
                EXPECT_EQ(converted.result.outcome, ConversionResult::Outcome::TableWritten)
                    << c.field;
            } else {
                EXPECT_EQ(converted.result.outcome, ConversionResult::Outcome::Rejected) << c.field;
                EXPECT_EQ(converted.result.parse.fieldLength, c.refusedLength) << c.field;
            }
        }
    }
}

// Where Shift_JIS is the measure, the characters it lacks are counted and the
// first is found at its text line and field, from a file read in pieces and
// from a pipe alike.
TEST(ReplacedCharacters, CountedWithTheFirstOnesPlace) {
    struct Case {
        std::string source;
        InputFormat format;
        std::uint64_t count;
        char32_t first;
        std::uint64_t line;
        int field;
    };
    const Case cases[] = {
        {"a,b\nc,😀x,é\n", InputFormat::csv(), 2, U'😀', 2, 1},
        {"a,\"x,y\",z\nb,\"1,\"\"2\"\"\",Ж,한\n", InputFormat::csv(), 1, U'한', 2, 4},
        {"\"p\nq\",r\n\"s,\nt𠮷\",u\n", InputFormat::quotedCsv(), 1, U'𠮷', 4, 0},
        {"\"p\nq\",漢\ns,\"t\n\nC\u00f4te\"\n", InputFormat::quotedCsv(), 1, U'ô', 5, 1},
        {"a\tb\tc\n\t\t简体\n", InputFormat::tab(), 1, U'简', 2, 2},
        {"a,b\rc,😀\r", InputFormat::csv(), 1, U'😀', 2, 1},
        {"\xEF\xBB\xBFé\n", InputFormat::csv(), 1, U'é', 1, 0},
        {"a,漢字,ｱ,¥\n", InputFormat::csv(), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        for (const Source source : {Source::File, Source::Pipe}) {
            const Converted converted = convertFrom(source, c.source, desktopRequest(c.format));
            ASSERT_EQ(converted.result.outcome, ConversionResult::Outcome::TableWritten)
                << c.source;
            const ReplacedCharacters& replaced = converted.result.replaced;
            EXPECT_EQ(replaced.count, c.count) << c.source;
            if (c.count > 0) {
                EXPECT_EQ(replaced.first, c.first) << c.source;
                EXPECT_EQ(replaced.line, c.line) << c.source;
                EXPECT_EQ(replaced.field, c.field) << c.source;
            }
        }
    }
    // The same in UTF-16, and nothing where the text is kept.
    const Converted utf16 =
        convertFrom(Source::Pipe, utf16LittleEndian("a,b\nc,😀x,é\n"), desktopRequest());
    EXPECT_EQ(utf16.result.replaced.count, 2u);
    EXPECT_EQ(utf16.result.replaced.line, 2u);
    EXPECT_EQ(utf16.result.replaced.field, 1);
    EXPECT_EQ(convertFrom(Source::File, "a,😀\n", terminalRequest(kNarrow)).result.replaced.count,
              0u);
}

// Markdown in UTF-8 keeps every character too.
TEST(UnicodeMarkdown, KeepsEveryCharacter) {
    ConversionRequest request = desktopRequest();
    request.keepUnicode = true;
    TableForm markdown;
    markdown.markdown = true;
    const Converted converted =
        convertFrom(Source::File, "Text,No\n😀 é|𠮷,1\n", request, 1, markdown);
    EXPECT_EQ(converted.table, "| Text | No |\n| --- | ---: |\n| 😀 é\\|𠮷 | 1 |\n");
    EXPECT_EQ(converted.result.replaced.count, 0u);
}

TEST(Cp932Lengths, ShiftJisLengthCountsWhatTheLimitsCount) {
    EXPECT_EQ(shiftJisLength(""), 0u);
    EXPECT_EQ(shiftJisLength("abc"), 3u);
    // é and 😀 become "?"; 漢 takes two bytes, ｱ and ¥ (written as 0x5C) one.
    EXPECT_EQ(shiftJisLength("aé漢😀ｱ¥"), 7u);
}

// Valid text stays as it is; bytes that are no UTF-8 become the "?"s the
// conversion to Shift_JIS makes of them, so both layouts count them alike.
TEST(KeptUtf8, BytesThatAreNoUtf8BecomeQuestionMarks) {
    std::string valid = "Côte 😀 한국어";
    EXPECT_EQ(keepValidUtf8(valid.data(), valid.size()), valid.size());
    EXPECT_EQ(valid, "Côte 😀 한국어");
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\xC3(b", "a?(b"},           // a lead byte before no continuation byte
        {"x\xE6\x97", "x?"},           // a sequence cut short at the end
        {"\xE6\x97\n\xFF,", "?\n?,"},  // the line feed and the comma stay
        {"\xED\xA0\x80", "?"},         // a surrogate: one broken sequence
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        text.resize(keepValidUtf8(text.data(), text.size()));
        EXPECT_EQ(text, c.out) << c.in;
        EXPECT_EQ(text, utf8ToCp932(c.in).bytes) << c.in;
    }
}

}  // namespace
}  // namespace ruleweave::test
