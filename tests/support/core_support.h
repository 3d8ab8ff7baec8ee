#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/parser.h"
#include "core/renderer.h"

namespace ruleweave::test {

// Code page 932 bytes of UTF-8 text written in a test; every character must be encodable,
// or the expectation itself would be wrong.
inline std::string sjis(std::string_view utf8) {
    const Cp932Text text = utf8ToCp932(utf8);
    EXPECT_EQ(text.firstUnencodable, std::string::npos) << "not encodable: " << utf8;
    return text.bytes;
}

inline std::string utf8(std::string_view cp932) {
    return cp932ToUtf8(cp932);
}

inline SourceBuffer sourceBuffer(std::string_view bytes) {
    auto buffer = std::make_unique<char[]>(bytes.size() + 1);
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
    return buffer;
}

// `unit` `count` times over.
inline std::string repeated(std::string_view unit, std::size_t count) {
    std::string text;
    text.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        text += unit;
    }
    return text;
}

// Fewer than `most` of `pieces`, each picked at random, one after another: a
// text made of the bytes a test is about.
template <std::size_t kCount>
std::string randomText(std::mt19937& random, const std::string (&pieces)[kCount], int most) {
    std::string text;
    const int count = static_cast<int>(random() % static_cast<unsigned>(most));
    for (int i = 0; i < count; ++i) {
        text += pieces[random() % kCount];
    }
    return text;
}

// A conversion state driven as the conversion commands drive it: clear, take the source
// text, parse, frame.
class ConversionTest : public ::testing::Test {
protected:
    ParseResult parse(std::string_view source, InputFormat format = InputFormat::csv(),
                      int lineType = 1) {
        state.ClearCells();
        state.LineType = lineType;
        state.SourceText = sourceBuffer(source);
        const ParseResult result = ParseSource(state, format);
        state.SourceText.reset();
        return result;
    }

    // Parses and frames; the table must be accepted.
    void convert(std::string_view source, InputFormat format, int lineType) {
        const ParseResult result = parse(source, format, lineType);
        ASSERT_TRUE(result.ok()) << result.message();
        DrawRules(state, lineType);
    }

    // Data cell of record `record`, field `field`, as stored.
    std::string dataCell(int record, int field) const {
        return std::string(state.Cells.cell(2 * record + 1, 2 * field + 1));
    }

    // The table's lines 0 to 2 * RowCount as code page 932 bytes.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        for (int row = 0; row <= 2 * state.RowCount; ++row) {
            const String line = state.JoinRow(row);
            result.emplace_back(line.view());
        }
        return result;
    }

    // The same lines in UTF-8, for comparing with tables written out in a test.
    std::vector<std::string> utf8Lines() const {
        std::vector<std::string> result;
        for (const std::string& line : lines()) {
            result.push_back(utf8(line));
        }
        return result;
    }

    ConversionState state;
};

}  // namespace ruleweave::test
