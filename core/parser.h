#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "conversion_state.h"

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
};

enum class ParseFailure { None, TooManyRecords, TooManyColumns, CannotProcess };

struct ParseResult {
    ParseFailure failure = ParseFailure::None;

    bool ok() const noexcept { return failure == ParseFailure::None; }
    // The text shown right after FileName; empty when the parse succeeded.
    const char* message() const noexcept;
};

// Splits SourceText into the padded data cells of the grid. Expects ClearCells
// to have run; on failure the grid keeps what was stored up to it. Quoted CSV
// goes to ParseQuotedCsv.
ParseResult ParseSource(ConversionState& state, InputFormat format);

// ParseSource's scan alone: the data cells hold their texts unpadded and
// ColWidth the longest text of each column in bytes. A layout that counts
// widths otherwise evens and pads the cells itself.
ParseResult ScanSource(ConversionState& state, InputFormat format);

// Runs a step of a parse (a callable returning ParseFailure); the exhausted
// memory or grid it may meet comes back as ParseFailure::CannotProcess.
template <typename Step>
ParseResult guardedStep(Step step) {
    try {
        return {step()};
    } catch (const std::bad_alloc&) {
        return {ParseFailure::CannotProcess};
    } catch (const std::length_error&) {
        return {ParseFailure::CannotProcess};
    } catch (const std::out_of_range&) {
        return {ParseFailure::CannotProcess};
    }
}

// CSV cleaning: trims bytes up to 0x20 at both ends, then drops one enclosing
// pair of double quotes.
std::string_view StripQuotes(std::string_view field) noexcept;

// True when every byte is a digit, ',', '.', '+' or '-' (and for empty text).
bool IsNumericText(std::string_view text) noexcept;

}  // namespace ruleweave
