#pragma once

#include <cstddef>
#include <string_view>

#include "east_asian_width.h"
#include "look_alikes.h"

namespace ruleweave {

// Columns a terminal takes for the UTF-8 text that code page 932 bytes are
// printed as (appendCp932AsUtf8): each character counts as codePointColumns
// says, a byte that starts no character as the U+FFFD it becomes.
std::size_t displayColumns(std::string_view cp932, AmbiguousWidth ambiguous);

// Columns a terminal takes for valid UTF-8 text: the sum of what
// codePointColumns says of its code points.
std::size_t utf8Columns(std::string_view utf8, AmbiguousWidth ambiguous);

// Columns of code page 932 text as it is printed: where the output gives
// look-alike characters back in the input's form (¢ for ￠), they count in
// that form.
std::size_t printedColumns(std::string_view cp932, const LookAlikeForms& forms,
                           AmbiguousWidth ambiguous);

}  // namespace ruleweave
