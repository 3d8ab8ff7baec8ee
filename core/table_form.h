#pragma once

#include <vector>

#include "number_rule.h"

namespace ruleweave {

// What a table looks like beyond its line type: which rules run between the
// records, how wide a column may grow, and whether it is written as a
// Markdown table or as its cells alone. The defaults give the table as it always was.
struct TableForm {
    enum class Rules {
        All,          // a rule between every two records
        HeadingOnly,  // one rule, under the first record
    };
    Rules rules = Rules::All;
    // The widest a cell other than a number may be before it wraps onto
    // further lines, in the layout's units; 0 for no limit.
    int maxColumnWidth = 0;
    // The widest each column's text may be, from the first, in place of
    // maxColumnWidth for the columns it gives one (0: maxColumnWidth's).
    std::vector<int> columnWidths;
    // The widest a line of the table may be: each conversion chooses the
    // columns' widths so that the lines fit, where they can; 0 for no fitting.
    int fitWidth = 0;
    // A Markdown pipe table in place of the ruled one: no rules, no widths.
    bool markdown = false;
    // Which cells are numbers, aligned right (and in Markdown's alignment row).
    NumberRule numbers = NumberRule::Plain;
    // The cells alone, as CSV or as TAB text, in place of a table.
    enum class Cells { Table, Csv, Tab };
    Cells cells = Cells::Table;

    // Whether the form is drawn in a line type: neither Markdown nor cells.
    bool drawsRules() const noexcept { return !markdown && cells == Cells::Table; }
};

}  // namespace ruleweave
