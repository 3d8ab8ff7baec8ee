#pragma once

#include <QFont>
#include <QString>

namespace ruleweave {

inline const QString kGothicFace = QStringLiteral("ＭＳ ゴシック");
inline const QString kProportionalGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

// Lets the program keep its Japanese font names: each maps to an installed
// equivalent whose full-width characters are exactly two half-widths wide.
void registerFontSubstitutions();

// A font of `face` at `points`, as the program's designed fonts are.
QFont designedFont(const QString& face, int points = 9);

}  // namespace ruleweave
