#pragma once

// tests/data/calc_export_sjis.csv and python_csv_export.csv in line type 4:
// one sheet exported by LibreOffice Calc (Shift_JIS, fields quoted where they
// need it) and written by python3's csv module (UTF-8, CR LF). A grouped
// number and a cell with a comma in quotes, a cell of two lines, a doubled
// quote. calc_export.fods is the sheet: `soffice --headless --convert-to
// 'csv:Text - txt - csv (StarCalc):44,34,64,1,,1041,false,false,true'
// calc_export.fods` writes the first file again.
namespace ruleweave::test {

inline constexpr const char* kSpreadsheetExportsTable =
    "+--------+--------------+------+--------+\n"
    "|品名    |金額(円, 税込)|色    |備考    |\n"
    "+--------+--------------+------+--------+\n"
    "|机      |     1,200,000|赤, 青|2行の   |\n"
    "|        |              |      |備考    |\n"
    "+--------+--------------+------+--------+\n"
    "|モニター|        35,000|黒    |27\" 画面|\n"
    "+--------+--------------+------+--------+\n";

inline constexpr const char* kSpreadsheetExports[] = {"calc_export_sjis.csv",
                                                      "python_csv_export.csv"};

}  // namespace ruleweave::test
