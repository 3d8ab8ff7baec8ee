#pragma once

#include <cstddef>
#include <string_view>

#include "input_format.h"

namespace ruleweave {

// The format to read `source` in when the format is recognised, from the
// shape of its first records (kShapeRecords of them at most, within its
// first kShapeBytes; line breaks inside quotes kept within their record):
//
// - TAB when its records hold TABs and splitting them at TABs gives every
//   record the same number of fields, at least 2, while splitting them at
//   commas does not, or gives fewer; a comma between two digits, as in
//   "1,200", groups a number's digits and splits nothing. Where the shapes
//   tell nothing, TAB when the first record holds a TAB and no comma but
//   between digits.
// - Otherwise `checked`; where that is CSV, quoted CSV when a field opens
//   with a double quote and its closing quote comes after a comma, a doubled
//   quote or a line break, as spreadsheets write such fields.
//
// No TAB, comma, quote or digit is ever the second byte of a double-byte
// character, so the Shift_JIS text is read byte by byte.
InputFormat recogniseFormat(std::string_view source, InputFormat checked);

// The most records whose shape is looked at, and the most bytes they lie in.
inline constexpr int kShapeRecords = 50;
inline constexpr std::size_t kShapeBytes = 64 * 1024;

}  // namespace ruleweave
