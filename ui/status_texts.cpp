/*
 * Maps a line type to fixed panel text with one switch, whose default branch keeps the result
 * non-empty for any other number.
 */
#include "status_texts.h"

namespace ruleweave {

QString lineTypePanelText(int lineType) {
    switch (lineType) {
        case 1:
            return QStringLiteral("罫線ﾀｲﾌﾟ１");
        case 2:
            return QStringLiteral("罫線ﾀｲﾌﾟ２");
        case 3:
            return QStringLiteral("罫線ﾀｲﾌﾟ３");
        case 4:
            return QStringLiteral("罫線ﾀｲﾌﾟ４");
        default:
            return QStringLiteral("　");
    }
}

}  // namespace ruleweave
