#pragma once

#include <QString>

class QFont;

namespace ruleweave {

// `text` as HTML in which each whole table it holds is an HTML table: a
// word processor or an HTML mail keeps a table's shape whatever its fonts,
// where a ruled text needs a font of exact half and full widths. The frame
// and the lines are drawn as the table's line type draws them (heavy 2px,
// light 1px), the rules between the records only where the text has them;
// numbers go right, other text left, a tall cell's lines apart by <br>. The
// text around the tables is preformatted, in `font`'s families. Empty where
// `text` holds no whole table.
QString tablesHtml(const QString& text, const QFont& font);

}  // namespace ruleweave
