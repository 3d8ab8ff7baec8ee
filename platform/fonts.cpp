#include "fonts.h"

#include <QStringList>

namespace ruleweave {

void registerFontSubstitutions() {
    QFont::insertSubstitutions(
        kGothicFace, {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("Monospace")});
    QFont::insertSubstitutions(kProportionalGothicFace,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("Sans Serif")});
}

QFont designedFont(const QString& face, int points) {
    QFont font(face, points);
    return font;
}

}  // namespace ruleweave
