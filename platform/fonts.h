#pragma once

#include <QFont>
#include <QString>

namespace ruleweave {

inline const QString kGothicFace = QStringLiteral("ＭＳ ゴシック");
inline const QString kProportionalGothicFace = QStringLiteral("ＭＳ Ｐゴシック");

// Lets the program keep its Japanese font names: each maps to an installed
// equivalent, the monospaced one to the installed family that lines tables
// up best (tableFaces()). The settings keep the names as they are.
void registerFontSubstitutions();

// A font of `face` at `points`, as the program's designed fonts are.
QFont designedFont(const QString& face, int points = 9);

}  // namespace ruleweave
