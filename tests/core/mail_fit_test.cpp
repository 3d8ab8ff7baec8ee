// A table's width beside a mail's, and tables fitted to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/conversion.h"
#include "core/mail_fit.h"
#include "core/rules.h"
#include "core/table_request.h"
#include "tests/support/converted_table.h"
#include "tests/support/core_support.h"

namespace ruleweave::test {
namespace {

// The table written in Shift_JIS, one string a text line; `width` the
// table's width as the driver found it.
std::vector<std::string> convertedLines(ConversionState& state, std::string_view source,
                                        int lineType, int fitWidth, std::size_t* width = nullptr) {
    state.LineType = lineType;
    state.SourceText = sourceBuffer(source);
    ConversionRequest request;
    request.lineType = lineType;
    request.form.fitWidth = fitWidth;
    request.output = OutputEncoding::ShiftJis;
    StringOutput out;
    const ConversionResult result = convertLoadedText(state, request, false, out);
    EXPECT_EQ(result.outcome, ConversionResult::Outcome::TableWritten);
    if (width != nullptr) {
        *width = result.width;
    }
    return linesOf(out.text);
}

std::string withoutSpaces(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Each record's cells as the table shows them: the column's bytes of each of
// the record's text lines, joined, spaces left out (a wrap drops the spaces
// at its break).
std::vector<std::vector<std::string>> shownCells(const ConversionState& state,
                                                 const std::vector<std::string>& lines) {
    const GlyphSet& glyphs = *glyphsFor(state.LineType);
    std::vector<std::vector<std::string>> records;
    bool inRecord = false;
    for (const std::string& line : lines) {
        if (line.compare(0, glyphs.leftVertical.size(), glyphs.leftVertical) != 0) {
            inRecord = false;
            continue;
        }
        if (!inRecord) {
            records.emplace_back(static_cast<std::size_t>(state.ColCount));
            inRecord = true;
        }
        std::size_t at = glyphs.leftVertical.size();
        for (int column = 0; column < state.ColCount; ++column) {
            const auto width = static_cast<std::size_t>(state.ColWidth[column]);
            records.back()[column] += withoutSpaces(line.substr(at, width));
            at += width + glyphs.innerVertical.size();
        }
    }
    return records;
}

std::vector<std::vector<std::string>> sourceCells(std::string_view source) {
    std::vector<std::vector<std::string>> records;
    std::size_t start = 0;
    while (start < source.size()) {
        const std::size_t end = source.find('\n', start);
        const std::string_view line = source.substr(start, end - start);
        records.emplace_back();
        for (std::size_t field = 0;;) {
            const std::size_t comma = line.find(',', field);
            records.back().push_back(withoutSpaces(std::string(line.substr(field, comma - field))));
            if (comma == std::string_view::npos) {
                break;
            }
            field = comma + 1;
        }
        start = end + 1;
    }
    return records;
}

struct WidthCase {
    const char* name;
    const char* source;
    int lineType;
    std::size_t width;
};

// Half-width characters count 1, full-width ones and the box-drawing
// glyphs 2; a column is evened to whole glyphs.
TEST(TableWidthTest, IsTheByteWidthOfEveryLine) {
    const WidthCase cases[] = {
        {"ASCII, plain rules", "ab,c\nd,efg\n", 4, 1 + 2 + 1 + 3 + 1},
        {"ASCII, box glyphs evened", "ab,c\nd,efg\n", 1, 2 + 2 + 2 + 4 + 2},
        {"half-width kana", "ｱｲｳ,x\n", 3, 2 + 4 + 2 + 2 + 2},
        {"kanji and kana", "漢字,かな\n", 2, 2 + 4 + 2 + 4 + 2},
        {"one column", "12345\n", 4, 1 + 5 + 1},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionState state;
        std::size_t width = 0;
        const std::vector<std::string> lines =
            convertedLines(state, sjis(c.source), c.lineType, 0, &width);
        EXPECT_EQ(width, c.width);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.size(), c.width) << utf8(line);
        }
    }
    TableMeasures twoColumns;
    twoColumns.columns = 2;
    TableForm markdown;
    markdown.markdown = true;
    EXPECT_EQ(tableWidth(tableRequest(InputFormat::csv(), 1, markdown, WidthCounting::bytes()),
                         twoColumns),
              0u);
}

std::string repeatedRecords(const std::string& heading, const std::string& record, int count) {
    std::string text = heading + "\n";
    for (int i = 0; i < count; ++i) {
        text += record + "\n";
    }
    return text;
}

struct FitCase {
    const char* name;
    std::string source;
    int lineType;
    int fitWidth;
    bool fits;
    std::size_t width;  // the table's width after fitting
};

// Every line within the width where it can be, every cell's text kept in
// order; where it cannot, as narrow as it can be made.
TEST(FitToWidthTest, ShapesOfTables) {
    const std::string remarks =
        "1,2027/01/04,ボルト,120,35,4200,佐藤,済,"
        "納品は月曜の午前中に倉庫の東側入口へお願いします。検品後に請求書を送付します";
    const std::string wideRemarks =
        repeatedRecords("番号,日付,品名,数量,単価,金額,担当,状態,備考", remarks, 3);
    const FitCase cases[] = {
        {"a wide remark column", sjis(wideRemarks), 1, 76, true, 76},
        {"a wide remark column, plain rules", sjis(wideRemarks), 4, 76, true, 76},
        {"two text columns narrowed alike",
         sjis("名前,住所,金額\n山田太郎,東京都千代田区丸の内一丁目一番一号,1200000\n"), 1, 40, true,
         40},
        {"many narrow columns", repeatedRecords(repeated("abcd,", 19) + "abcd", "", 0), 1, 76,
         false, 20 * 2 + 21 * 2},
        {"numbers only", repeatedRecords(repeated("1234567890,", 7) + "1234567890", "", 0), 4, 76,
         false, 8 * 10 + 9},
        {"fits as it is", sjis("品名,数量\nりんご,12\n"), 1, 76, true, 16},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionState state;
        std::size_t width = 0;
        const std::vector<std::string> lines =
            convertedLines(state, c.source, c.lineType, c.fitWidth, &width);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(width <= static_cast<std::size_t>(c.fitWidth), c.fits);
        for (const std::string& line : lines) {
            EXPECT_EQ(line.size(), width) << utf8(line);
        }
        EXPECT_EQ(shownCells(state, lines), sourceCells(c.source));
    }
}

// The columns wider than a common width come down to it, the rest stay;
// what is left of the width goes to the first narrowed ones, and a column
// holding a number is never narrower than the number.
TEST(FitToWidthTest, ChoosesACommonWidthForTheWidest) {
    struct Case {
        const char* name;
        int fitWidth;
        bool fits;
        std::vector<int> chosen;
    };
    const Case cases[] = {
        {"exactly", 60, true, {16, 0, 16, 0}},
        {"a glyph left over", 62, true, {18, 0, 16, 0}},
        {"down to the number", 30, true, {4, 4, 4, 8}},
        {"too narrow: every column at its narrowest", 24, false, {2, 2, 4, 8}},
        {"wide enough", 98, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableMeasures measured;
        measured.columns = 4;
        measured.widths = {40, 10, 30, 8};
        measured.numberWidths = {0, 0, 4, 8};
        const TableRequest request =
            tableRequest(InputFormat::csv(), 1, TableForm{}, WidthCounting::bytes());
        const FittedColumns fitted = fitColumns(request, measured, c.fitWidth);
        EXPECT_EQ(fitted.fits, c.fits);
        EXPECT_EQ(fitted.columnWidths, c.chosen);
    }
}

}  // namespace
}  // namespace ruleweave::test
