#pragma once

#include <QString>

class QFont;

namespace ruleweave {

// `text` as HTML that keeps its shape where rich text is taken first (an
// HTML mail composer, a word processor): one preformatted block that never
// wraps, in `font`'s family with monospaced CJK faces after it, at `font`'s
// size. A ruled table drawn in a proportional font falls apart.
QString preformattedHtml(const QString& text, const QFont& font);

}  // namespace ruleweave
