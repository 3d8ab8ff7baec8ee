#pragma once

#include <string>
#include <string_view>

#include "look_alikes.h"
#include "text_code.h"

namespace ruleweave {

// Appends one cell of a Markdown pipe table, as UTF-8 (code page 932 text
// converted, with the look-alike forms `forms` gives back): "| " and the text. Its line feeds
// become "<br>", and the characters Markdown would read as markup ('|', '\', '*', '_', '`',
// '[', ']', '<', '>', '&', '~') are escaped with a backslash, so that a
// renderer shows the cell as it stands.
void appendMarkdownCell(std::string_view text, TextCode code, const LookAlikeForms& forms,
                        std::string& out);

}  // namespace ruleweave
