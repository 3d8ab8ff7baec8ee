#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversion_state.h"
#include "core/cp932.h"
#include "core/rules.h"
#include "core/table_measure.h"
#include "tests/support/converted_table.h"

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

// A table made as the conversions make it: the source text measured and,
// when it is accepted, its lines written.
class ConversionTest : public ::testing::Test {
protected:
    ParseResult parse(std::string_view source, InputFormat format = InputFormat::csv(),
                      int lineType = 1, WidthCounting counting = WidthCounting::bytes()) {
        state.LineType = lineType;
        state.SourceText = sourceBuffer(source);
        std::string table;
        ConversionRequest request = writersBytes(format, counting);
        request.form = form;
        ConversionResult result = convertedTable(state, request, table);
        EXPECT_NE(result.outcome, ConversionResult::Outcome::TextChanged);
        m_lines = linesOf(table);
        measures = std::move(result.table);
        state.SourceText.reset();
        return result.parse;
    }

    // Measures and writes; the table must be accepted.
    void convert(std::string_view source, InputFormat format, int lineType,
                 WidthCounting counting = WidthCounting::bytes()) {
        const ParseResult result = parse(source, format, lineType, counting);
        ASSERT_TRUE(result.ok()) << result.message();
    }

    // The padded text of record `record`, field `field`, in the desktop
    // layout: the bytes of its column in the record's first line.
    std::string dataCell(int record, int field) const {
        std::size_t line = 1;
        for (int before = 0; before < record; ++before) {
            line += static_cast<std::size_t>(measures.recordHeight(before)) + 1;
        }
        const std::size_t vertical = glyphsFor(state.LineType)->leftVertical.size();
        std::size_t offset = vertical;
        for (int column = 0; column < field; ++column) {
            offset += static_cast<std::size_t>(state.ColWidth[column]) + vertical;
        }
        return m_lines.at(line).substr(offset, static_cast<std::size_t>(state.ColWidth[field]));
    }

    // The table's text lines as code page 932 bytes.
    std::vector<std::string> lines() const { return m_lines; }

    // The same lines in UTF-8, for comparing with tables written out in a test.
    std::vector<std::string> utf8Lines() const {
        std::vector<std::string> result;
        for (const std::string& line : m_lines) {
            result.push_back(utf8(line));
        }
        return result;
    }

    ConversionState state;
    // The table's form beyond its line type.
    TableForm form;
    // What the measure found in the last text.
    TableMeasures measures;

private:
    std::vector<std::string> m_lines;
};

}  // namespace ruleweave::test
