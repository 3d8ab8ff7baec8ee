#pragma once

#include <string>
#include <string_view>

#include "look_alikes.h"
#include "text_code.h"

namespace ruleweave {

// Appends one cell of a Markdown pipe table, as UTF-8 (code page 932 text
// converted, with the look-alike forms `forms` gives back): "| " and the
// text. Its line feeds become "<br>". A character takes a backslash only
// where a CommonMark or GitHub renderer could read it as markup there: "|"
// always; "\" before ASCII punctuation; runs of "*", "_" and "~" that could
// open or close emphasis or strikethrough (not "_" inside a word); backticks
// where there are two runs of them; brackets where "](" makes a link; "<" that starts
// a tag or an autolink; "&" that starts a reference. An address GitHub would
// link by itself is left as it is, unless a backslash falls in it: then its
// ":" (or the "." after "www") is escaped too, so that it is not linked. So a
// renderer shows the cell as it stands, with autolinks or without. With
// `showControls`, control characters are written in their caret forms.
void appendMarkdownCell(std::string_view text, TextCode code, const LookAlikeForms& forms,
                        bool showControls, std::string& out);

}  // namespace ruleweave
