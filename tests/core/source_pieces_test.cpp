#include "core/source_pieces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "core/file_descriptor.h"
#include "core/table_measure.h"
#include "core/utf16.h"
#include "tests/support/core_support.h"
#include "tests/support/temp_dir.h"

namespace ruleweave::test {
namespace {

// An empty piece means the end, so a blank line has to arrive as "\n". Each piece must end in a
// line feed, also the last one of a file that does not end in one.
std::string allPieces(TextPieces& pieces) {
    std::string text;
    for (std::string_view piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
        EXPECT_EQ(piece.back(), '\n');
        text += piece;
    }
    return text;
}

int openForReading(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}

// Read in pieces through buffers of any size, a file gives the text the
// loader reads whole, decoded as it decides, again after each rewind.
TEST(SourcePiecesTest, GiveTheTextTheLoaderReadsWhole) {
    const std::string pieces[] = {"a",
                                  ",",
                                  "\n",
                                  "\r\n",
                                  std::string(1, '\0'),
                                  "\\",
                                  "\xef\xbb\xbf",
                                  "\xc2\xa5",
                                  "\xe3\x80\x9c",
                                  "\xef\xbd\x9e",
                                  "\x82\xa0",
                                  "\xe3\x81",
                                  "\x84",
                                  "\r",
                                  "\t",
                                  "\xc3\xa8",
                                  "\xff\xfe",
                                  std::string(70, 'x')};
    const InputEncoding encodings[] = {InputEncoding::Auto, InputEncoding::ShiftJis,
                                       InputEncoding::Utf8, InputEncoding::Utf16};
    const TempDir dir;
    std::mt19937 random(1216);
    for (int round = 0; round < 800; ++round) {
        const std::string bytes = randomText(random, pieces, 30);
        const std::filesystem::path path = dir.write("source.csv", bytes);
        for (const InputEncoding encoding : encodings) {
            ConversionState whole;
            const FileDescriptor wholeFile(openForReading(path));
            const LoadResult loaded = loadOpenFile(wholeFile.get(), whole, encoding);
            ASSERT_TRUE(loaded.ok());
            for (const std::size_t bufferSize : {2, 5, 64, 65536}) {
                SCOPED_TRACE(::testing::PrintToString(bytes) + " encoding " +
                             std::to_string(static_cast<int>(encoding)) + " buffer " +
                             std::to_string(bufferSize));
                const FileDescriptor file(openForReading(path));
                SourcePieces source(file.get(), bufferSize);
                SourceSurvey survey;
                ASSERT_TRUE(source.survey(encoding, survey));
                // UTF-16 is told from the first bytes alone, and read whole.
                ASSERT_EQ(survey.utf16,
                          encoding == InputEncoding::Utf16 || (encoding == InputEncoding::Auto &&
                                                               recogniseUtf16(bytes).has_value()));
                if (survey.utf16) {
                    continue;
                }
                EXPECT_EQ(survey.utf8, loaded.decodedFromUnicode);
                EXPECT_EQ(survey.forms, whole.sourceForms);
                ASSERT_EQ(allPieces(source), whole.SourceText.get());
                source.rewind();
                ASSERT_EQ(allPieces(source), whole.SourceText.get());
                EXPECT_EQ(source.readError(), 0);
                EXPECT_FALSE(source.shortened());
            }
        }
    }
}

TEST(SourcePiecesTest, StartAtTheDescriptorsOffsetAndLeaveIt) {
    const TempDir dir;
    const FileDescriptor file(openForReading(dir.write("offset.csv", "skip\na,b\nc\n")));
    // "skip\n" is 5 bytes long, so offset 5 lies on the a of "a,b". The closing lseek moves by 0
    // and so only reports the offset; 5 there means that neither the survey nor the pieces shifted
    // it.
    ASSERT_EQ(::lseek(file.get(), 5, SEEK_SET), 5);
    SourcePieces source(file.get());
    SourceSurvey survey;
    ASSERT_TRUE(source.survey(InputEncoding::Auto, survey));
    EXPECT_EQ(allPieces(source), "a,b\nc\n");
    EXPECT_EQ(::lseek(file.get(), 0, SEEK_CUR), 5);
}

// A file cut short after its survey ends its pieces early, and says so.
TEST(SourcePiecesTest, TellATextCutShortAfterTheSurvey) {
    const TempDir dir;
    const std::filesystem::path path = dir.write("shrinking.csv", "a,b\nc,d\ne,f\n");
    const FileDescriptor file(openForReading(path));
    SourcePieces source(file.get(), 4);
    SourceSurvey survey;
    ASSERT_TRUE(source.survey(InputEncoding::Auto, survey));
    EXPECT_EQ(survey.length, 12u);
    // Of the 12 surveyed bytes 6 stay, "a,b\nc,". The cut record still comes out closed by a line
    // feed, and shortened() is asked only after the pieces have run out.
    std::filesystem::resize_file(path, 6);
    EXPECT_EQ(allPieces(source), "a,b\nc,\n");
    EXPECT_TRUE(source.shortened());
}

// A reading that stops before the text's end, as the look at its format
// does, tells nothing of the lead bytes after it: every later reading still
// marks a lone one there, as does the one after a reading that marked it.
TEST(SourcePiecesTest, MarkALoneLeadByteInEveryReadingThatReachesIt) {
    const TempDir dir;
    const std::string head = repeated("\x8a\xbf,a\n", 10);  // 漢,a
    const FileDescriptor file(openForReading(dir.write("lone.csv", head + "b\x84,c\n")));
    SourcePieces source(file.get(), 16);
    SourceSurvey survey;
    ASSERT_TRUE(source.survey(InputEncoding::ShiftJis, survey));
    EXPECT_EQ(source.next().find('\x84'), std::string_view::npos);
    source.rewind();
    for (int reading = 0; reading < 3; ++reading) {
        EXPECT_EQ(allPieces(source), head + "b?,c\n") << "reading " << reading;
        source.rewind();
    }
}

// Gives one text to the driver's look at its format and to the measure, and
// another after that, as a file written to between the measure and the
// table's lines would.
class ChangingText final : public TextPieces {
public:
    ChangingText(std::string first, std::string second)
        : m_first(std::move(first)), m_second(std::move(second)) {}
    std::string_view next() override {
        if (m_given) {
            return {};
        }
        m_given = true;
        return m_readings < 2 ? m_first : m_second;
    }
    void rewind() override {
        ++m_readings;
        m_given = false;
    }

private:
    std::string m_first;
    std::string m_second;
    // Counts the rewinds: at 0 next() gives m_first, from 1 on m_second.
    int m_readings = 0;
    bool m_given = false;
};

// Whether every line of the table came out, measured on `first` and
// written from `second`.
bool wholeTableFrom(const std::string& first, const std::string& second) {
    ChangingText text(first, second);
    ConversionState state;
    std::string lines;
    const ConversionResult result = convertedTable(state, writersBytes(), text, lines);
    EXPECT_TRUE(result.parse.ok());
    return result.outcome == ConversionResult::Outcome::TableWritten;
}

TEST(TableWriterTest, TellsATextThatNoLongerHoldsTheTableMeasured) {
    EXPECT_TRUE(wholeTableFrom("ab,c\nd\n", "ab,c\nd\n"));
    EXPECT_TRUE(wholeTableFrom("ab,c\nd\n", "x,y\nz\n"));  // narrower cells still fit
    EXPECT_FALSE(wholeTableFrom("ab,c\nd\n", "abc,c\nd\n"));
    EXPECT_FALSE(wholeTableFrom("ab,c\nd\n", "ab,c,e\nd\n"));
    EXPECT_FALSE(wholeTableFrom("ab,c\nd\n", "ab,c\n"));
    EXPECT_FALSE(wholeTableFrom("ab,c\nd\n", "ab,c\nd\ne\n"));
}

}  // namespace
}  // namespace ruleweave::test
