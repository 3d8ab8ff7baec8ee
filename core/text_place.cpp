/*
 * Finds the place of a byte by running the format's own scanner over the text before it and
 * throwing the cells away. Line feeds in those bytes give the line, and the scanner's field index
 * where it stops gives the field.
 */
#include "text_place.h"

#include <algorithm>
#include <string_view>

#include "parse_result.h"
#include "plain_scanner.h"
#include "quoted_scanner.h"

namespace ruleweave {

namespace {

// Takes nothing: only the scanner's own count of fields matters.
struct IgnoredCells {
    void endField(int, std::string_view) {}
    ParseFailure endRecord(int) { return ParseFailure::None; }
};

template <typename Scanner>
TextPlace scanUpTo(Scanner& scanner, TextPieces& text, std::uint64_t offset) {
    TextPlace place;
    std::uint64_t read = 0;
    text.rewind();
    // An offset beyond the text ends at the empty piece, giving the place where the text ends.
    for (std::string_view piece = text.next(); !piece.empty() && read < offset;
         piece = text.next()) {
        piece = piece.substr(
            0, static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), offset - read)));
        read += piece.size();
        place.line += static_cast<std::uint64_t>(std::count(piece.begin(), piece.end(), '\n'));
        scanner.continueIn(piece);
        scanner.scan();
    }
    place.field = scanner.fieldIndex();
    return place;
}

}  // namespace

TextPlace placeOf(TextPieces& text, InputFormat format, std::uint64_t offset) {
    IgnoredCells cells;
    // No limit stops the reading before the byte.
    const TableLimits limits = TableLimits::none();
    if (format.readsQuotes()) {
        // Starts on an empty view, as scanUpTo feeds the pieces through continueIn.
        QuotedScanner<IgnoredCells> scanner(std::string_view(), cells, limits);
        return scanUpTo(scanner, text, offset);
    }
    PlainScanner<IgnoredCells> scanner(format, std::string_view(), cells, limits);
    return scanUpTo(scanner, text, offset);
}

}  // namespace ruleweave
