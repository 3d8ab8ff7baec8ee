#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion_request.h"
#include "look_alikes.h"
#include "text_code.h"

namespace ruleweave {

// A table's lines are encoded and written out this many bytes at a time, by
// the one pass and by the threads alike: every slice ends with a line end.
inline constexpr std::size_t kOutputSlice = 16 * 1024;

// How the table's code page 932 bytes are written out.
struct OutputForm {
    OutputEncoding encoding;
    // Where the source text was decoded from Unicode, each of its characters
    // is already as encoding writes it, and the round trip of Shift_JIS
    // output through Unicode gives every byte back unchanged: it is skipped.
    bool decodedFromUnicode;
    // The look-alike forms that UTF-8 output gives back.
    const LookAlikeForms& sourceForms;
};

// Appends the table's text, in `code`, to `out` in the output form. Text
// kept in UTF-8 is only ever written out in UTF-8.
void encodeOutput(std::string_view text, TextCode code, const OutputForm& form, std::string& out);

}  // namespace ruleweave
