#pragma once

#include <cstddef>
#include <vector>

#include "table_measures.h"
#include "table_request.h"

// A table's width beside the width a mail's lines wrap at, and the column
// widths that make it fit.
namespace ruleweave {

// The mail width most mailers wrap plain text at, in half-width columns.
inline constexpr int kUsualMailWidth = 76;

// The widest line of a measured ruled table, in the layout's units: its
// columns and its verticals. 0 for a table of no columns or no line type.
std::size_t tableWidth(const TableRequest& request, const TableMeasures& table);

struct FittedColumns {
    // The wrap width of each column, for TableForm::columnWidths; empty where
    // the table fits as it is.
    std::vector<int> columnWidths;
    // False where even the narrowest choice is wider than asked.
    bool fits = true;
};

// Chooses each column's wrap width, from the natural widths of a measured
// table (its widths, its numberWidths), so that the table is at most
// `width` wide: the widest columns are narrowed first, all of them to one
// common width where they must, never below one rule glyph nor below a
// number the column holds (a number never wraps); the room left over goes to
// the narrowed columns from the left, a glyph each. Where no choice fits,
// every column is made as narrow as it can be.
FittedColumns fitColumns(const TableRequest& request, const TableMeasures& measured, int width);

}  // namespace ruleweave
