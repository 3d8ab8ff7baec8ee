#pragma once

namespace ruleweave {

// The bytes a loaded source text is held in. Code page 932 is what the
// desktop layout measures and what the desktop program shows and saves.
// UTF-8 is a Unicode source kept as it came, every character of it, where
// nothing needs it in Shift_JIS: the terminal layout and Markdown, written
// out in UTF-8.
enum class TextCode { Cp932, Utf8 };

}  // namespace ruleweave
