#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace ruleweave {

// The most one table may hold. A text past any of them is refused: too many
// records with the records text, too many fields in a record with the columns
// text, too many raw bytes in a field with the general text.
struct TableLimits {
    int records = 4999;
    int fields = 255;
    std::size_t fieldBytes = 255;

    // Whether a record whose field `fieldIndex` (from 0) has ended holds
    // more fields than the limit: the scanners ask it at each separator,
    // the measure at each record's end.
    bool pastFields(int fieldIndex) const noexcept { return fieldIndex + 1 > fields; }

    // As far as the table's own counts reach: a table's rows (2 records + 1)
    // and its widths (a byte may count two columns) stay within an int.
    static constexpr TableLimits none() noexcept {
        return {(INT_MAX - 1) / 2, INT_MAX - 1, (std::size_t{1} << 30) - 1};
    }
};

enum class ParseFailure { None, TooManyRecords, TooManyColumns, CannotProcess };

// What broke a limit, or else why a text was refused.
enum class RefusalCause {
    None,
    Records,     // one record more than the limit
    Fields,      // one field more than the limit, in `field`
    FieldBytes,  // a field of `fieldLength` raw bytes, past the limit
    OpenQuote,   // a quote opened in `field` and never closed
    StreamText,  // a stream of more text than it may bring
    Memory,      // more than memory holds
};

struct ParseResult {
    ParseFailure failure = ParseFailure::None;
    // Where the text was refused: the record and its field, from 0.
    int record = 0;
    int field = 0;
    RefusalCause cause = RefusalCause::None;
    // The text line the refused record or field starts on, from 1; 0 where
    // no place is known.
    std::uint64_t line = 0;
    // A field past the limit: its raw bytes, all of them.
    std::uint64_t fieldLength = 0;

    bool ok() const noexcept { return failure == ParseFailure::None; }
    // The text shown right after FileName; empty when the parse succeeded.
    const char* message() const noexcept;
};

// Runs a step of a parse (a callable returning ParseFailure or ParseResult); the exhausted
// memory it may meet comes back as ParseFailure::CannotProcess.
template <typename Step>
ParseResult guardedStep(Step step) {
    const ParseResult outOfMemory{ParseFailure::CannotProcess, 0, 0, RefusalCause::Memory};
    try {
        return {step()};
    } catch (const std::bad_alloc&) {
        return outOfMemory;
    } catch (const std::length_error&) {
        return outOfMemory;
    } catch (const std::out_of_range&) {
        return outOfMemory;
    }
}

}  // namespace ruleweave
