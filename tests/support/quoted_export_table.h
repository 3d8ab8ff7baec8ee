#pragma once

// tests/data/spreadsheet_export.csv with quotes interpreted, in line type 4:
// quoted commas and doubled quotes, and a line break inside quotes making a
// record two lines tall. The desktop program and ruleweave-cli both draw it so.
namespace ruleweave::test {

inline constexpr const char* kQuotedExportTable =
    "+------------+------------+---+\n"
    "|City        |Remark      |Qty|\n"
    "+------------+------------+---+\n"
    "|Tokyo, Japan|He said \"hi\"| 12|\n"
    "+------------+------------+---+\n"
    "|大阪        |2 lines:    |  7|\n"
    "|            |second      |   |\n"
    "+------------+------------+---+\n";

}  // namespace ruleweave::test
