/*
 * Picks the fixed text for a parse's outcome from its failure kind alone.
 */
#include "parse_result.h"

#include "messages.h"

namespace ruleweave {

const char* ParseResult::message() const noexcept {
    switch (failure) {
        case ParseFailure::None:
            return "";
        case ParseFailure::TooManyRecords:
            return messages::kTooManyRecords;
        case ParseFailure::TooManyColumns:
            return messages::kTooManyColumns;
        // Shares the return below, which also gives any unlisted value a text.
        case ParseFailure::CannotProcess:
            break;
    }
    return messages::kCannotProcess;
}

}  // namespace ruleweave
