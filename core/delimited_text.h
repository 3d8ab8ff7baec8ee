#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ruleweave {

// A record as CSV: cells between commas, each quoted where it holds a comma,
// a quote or a line break, with its quotes doubled.
void appendCsvRecord(const std::vector<std::string>& cells, std::string_view lineEnd,
                     std::string& out);

// A record as TAB text, what a spreadsheet pastes into cells: cells between
// TABs, each quoted as in CSV where it holds a TAB, a quote or a line break.
void appendTabRecord(const std::vector<std::string>& cells, std::string_view lineEnd,
                     std::string& out);

}  // namespace ruleweave
