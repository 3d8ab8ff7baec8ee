#pragma once

#include <string_view>

#include "input_format.h"

namespace ruleweave {

// The format to read `source` in when the format is recognised: TAB-separated
// when its first record holds a TAB and no comma other than one between two
// digits, as in "1,200" (a spreadsheet's range on the clipboard), otherwise
// `checked`. No TAB, comma or digit is ever the second byte of a double-byte
// character, so the Shift_JIS text is read byte by byte.
InputFormat recogniseFormat(std::string_view source, InputFormat checked);

}  // namespace ruleweave
