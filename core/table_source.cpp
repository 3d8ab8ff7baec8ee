/*
 * Reads the tables drawn in the source text, joins the first one's records in a string and only
 * then replaces the buffer, so that both false returns leave the state untouched.
 */
#include "table_source.h"

#include <cstring>
#include <string>
#include <vector>

#include "delimited_text.h"
#include "table_reader.h"

namespace ruleweave {

bool takeFirstTableCells(ConversionState& state) {
    if (!state.SourceText) {
        return false;
    }
    std::vector<ReadTable> tables = readTables(state.SourceText.get(), state.sourceCode);
    if (tables.empty()) {
        return false;
    }
    std::string cells;
    for (const auto& record : tables.front().records) {
        appendCsvRecord(record, "\n", cells);
    }
    // One byte more than the cells, for the terminating NUL: the text is later read as a C string.
    SourceBuffer text(new char[cells.size() + 1]);
    std::memcpy(text.get(), cells.c_str(), cells.size() + 1);
    state.SourceText = std::move(text);
    return true;
}

}  // namespace ruleweave
