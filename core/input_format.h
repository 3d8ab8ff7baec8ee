#pragma once

namespace ruleweave {

// The check marks of the input-format menu items, as the parser reads them.
// Quotes are interpreted only when the CSV format is in force.
struct InputFormat {
    bool csvMarked = true;
    bool tabMarked = false;
    bool quotedMarked = false;

    static InputFormat csv() { return {true, false, false}; }
    static InputFormat tab() { return {false, true, false}; }
    static InputFormat quotedCsv() { return {true, false, true}; }

    // Quoted CSV: commas, doubled quotes and line feeds inside quotes.
    bool readsQuotes() const noexcept { return csvMarked && quotedMarked; }
};

}  // namespace ruleweave
