#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/core_support.h"
#include "tests/support/grid/grid_parser.h"
#include "tests/support/grid/grid_renderer.h"
#include "tests/support/grid/grid_state.h"

namespace ruleweave::test {

// A grid driven as the conversion commands once drove it: clear, take the
// source text, parse, frame.
class GridConversionTest : public ::testing::Test {
protected:
    ParseResult parse(std::string_view source, InputFormat format = InputFormat::csv(),
                      int lineType = 1) {
        state.ClearCells();
        state.LineType = lineType;
        state.SourceText = sourceBuffer(source);
        const ParseResult result = parseIntoGrid(state, format);
        state.SourceText.reset();
        return result;
    }

    // Parses and frames; the table must be accepted.
    void convert(std::string_view source, InputFormat format, int lineType) {
        const ParseResult result = parse(source, format, lineType);
        ASSERT_TRUE(result.ok()) << result.message();
        drawGridRules(state, lineType);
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

    std::vector<std::string> utf8Lines() const {
        std::vector<std::string> result;
        for (const std::string& line : lines()) {
            result.push_back(utf8(line));
        }
        return result;
    }

    GridState state;
};

}  // namespace ruleweave::test
