#pragma once

#include <QString>

class QFont;

namespace ruleweave {

// `text` as HTML that keeps its shape where rich text is taken first (an
// HTML mail composer, a word processor): one preformatted block that never
// wraps, in `font`'s family with monospaced CJK faces after it, at `font`'s
// size. A ruled table drawn in a proportional font falls apart.
QString preformattedHtml(const QString& text, const QFont& font);

// The same block alone, for a document that holds more than it.
QString preformattedBlock(const QString& text, const QFont& font);
// An HTML document in UTF-8 whose body is `body`.
QString htmlDocument(const QString& body);
// `font`'s family and the monospaced CJK faces after it, as a CSS font
// list, and its size.
QString cssFontFamilies(const QFont& font);
QString cssFontSize(const QFont& font);

}  // namespace ruleweave
