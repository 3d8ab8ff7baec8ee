#pragma once

#include <cstddef>
#include <new>
#include <stdexcept>

namespace ruleweave {

// The most one table may hold. A text past any of them is refused: too many
// records with the records text, too many fields in a record with the columns
// text, too many raw bytes in a field with the general text.
struct TableLimits {
    int records = 4999;
    int fields = 255;
    // At most 255: a scanner gathers a field in a buffer of 256 bytes.
    std::size_t fieldBytes = 255;
};

enum class ParseFailure { None, TooManyRecords, TooManyColumns, CannotProcess };

struct ParseResult {
    ParseFailure failure = ParseFailure::None;
    // Where the text was refused: the record and its field, from 0.
    int record = 0;
    int field = 0;

    bool ok() const noexcept { return failure == ParseFailure::None; }
    // The text shown right after FileName; empty when the parse succeeded.
    const char* message() const noexcept;
};

// Runs a step of a parse (a callable returning ParseFailure); the exhausted
// memory it may meet comes back as ParseFailure::CannotProcess.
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

}  // namespace ruleweave
