#pragma once

#include <cstdint>

#include "input_format.h"
#include "text_pieces.h"

namespace ruleweave {

// Where a byte of a loaded text lies, as a person looks for it: its text
// line, from 1, and the field of the record it falls in, from 0.
struct TextPlace {
    std::uint64_t line = 1;
    int field = 0;
};

// The place of the byte `offset` bytes into `text`, read as the scanner of
// `format` reads it (a quoted field may hold line feeds). Reads the text from
// its start again, no further than that byte.
TextPlace placeOf(TextPieces& text, InputFormat format, std::uint64_t offset);

}  // namespace ruleweave
