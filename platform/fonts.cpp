#include "fonts.h"

#include <QStringList>

#include "platform/table_fonts.h"

namespace ruleweave {

void registerFontSubstitutions() {
    // The text area's face is not installed outside Windows: the family that
    // draws the most characters at their Shift_JIS widths stands in for it.
    // The best-known families are enough to choose from where one is
    // installed; looking at every family takes longer than the window.
    QStringList gothic = bestKnownTableFaces().isEmpty() ? tableFaces() : bestKnownTableFaces();
    for (const QString& known :
         {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
          QStringLiteral("Monospace")}) {
        if (!gothic.contains(known)) {
            gothic.append(known);
        }
    }
    QFont::insertSubstitutions(kGothicFace, gothic);
    QFont::insertSubstitutions(kProportionalGothicFace,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                                QStringLiteral("Sans Serif")});
}

QFont designedFont(const QString& face, int points) {
    QFont font(face, points);
    return font;
}

}  // namespace ruleweave
