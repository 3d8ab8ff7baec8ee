#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/plain_scanner.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

// What a scan hands its sink, in order, and how it ended.
struct Reading {
    std::vector<std::string> events;
    ParseFailure failure = ParseFailure::None;

    bool operator==(const Reading& other) const {
        return events == other.events && failure == other.failure;
    }
};

std::ostream& operator<<(std::ostream& out, const Reading& reading) {
    for (const std::string& event : reading.events) {
        out << event << ' ';
    }
    return out << "failure " << static_cast<int>(reading.failure);
}

struct RecordingSink {
    std::vector<std::string>& events;
    void endField(int fieldIndex, std::string_view text) {
        events.push_back("field" + std::to_string(fieldIndex) + "[" + std::string(text) + "]");
    }
    ParseFailure endRecord(int lastField) {
        events.push_back("record" + std::to_string(lastField));
        return ParseFailure::None;
    }
};

Reading scanned(std::string_view text, InputFormat format) {
    Reading reading;
    RecordingSink sink{reading.events};
    PlainScanner<RecordingSink> scanner(format, text, sink);
    reading.failure = scanner.scan();
    if (reading.failure == ParseFailure::None) {
        // A field past the limit at the text's end is refused at the end.
        reading.failure = scanner.finish();
    }
    return reading;
}

// The rules read one byte at a time: CR is dropped everywhere, a TAB is
// dropped in CSV text unless TAB also separates, a field fails on its 256th
// byte, a record on its 256th field, and CSV fields are cleaned.
Reading referenceReading(std::string_view text, InputFormat format) {
    Reading reading;
    std::string field;
    int fieldIndex = 0;
    const auto endField = [&] {
        const std::string_view cleaned = format.csvMarked ? StripQuotes(field) : field;
        reading.events.push_back("field" + std::to_string(fieldIndex) + "[" + std::string(cleaned) +
                                 "]");
        field.clear();
    };
    for (const char byte : text) {
        if (byte == '\r' || (byte == '\t' && format.csvMarked && !format.tabMarked)) {
            continue;
        }
        if ((byte == ',' && format.csvMarked) || (byte == '\t' && format.tabMarked)) {
            endField();
            if (++fieldIndex >= 256) {
                reading.failure = ParseFailure::TooManyColumns;
                return reading;
            }
        } else if (byte == '\n') {
            endField();
            reading.events.push_back("record" + std::to_string(fieldIndex));
            fieldIndex = 0;
        } else if (field += byte; field.size() >= 256) {
            reading.failure = ParseFailure::CannotProcess;
            return reading;
        }
    }
    return reading;
}

// Random texts of the bytes that matter, with runs long enough to cross the
// sixteen-byte steps of the search and to reach the field limit.
TEST(PlainScannerTest, ReadsAsTheByteRulesSay) {
    const std::string pieces[] = {"a",
                                  ",",
                                  "\t",
                                  "\r",
                                  "\n",
                                  "\"",
                                  " ",
                                  "\x82\xa0",
                                  "\r\n",
                                  "12.5",
                                  std::string(15, 'x'),
                                  std::string(17, 'y'),
                                  std::string(120, 'z')};
    const InputFormat formats[] = {
        InputFormat::csv(), InputFormat::tab(), {true, true, false}, {false, false, false}};
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        const std::string text = randomText(random, pieces, 60);
        for (const InputFormat format : formats) {
            ASSERT_EQ(scanned(text, format), referenceReading(text, format))
                << "csv " << format.csvMarked << " tab " << format.tabMarked << " text "
                << ::testing::PrintToString(text);
        }
    }
}

TEST(PlainScannerTest, FieldsSplitByDroppedBytesAreJoined) {
    EXPECT_EQ(
        scanned("a\tb\r,c\r\n\r\"d\t\"\n", InputFormat::csv()).events,
        (std::vector<std::string>{"field0[ab]", "field1[c]", "record1", "field0[d]", "record0"}));
}

}  // namespace
}  // namespace ruleweave::test
