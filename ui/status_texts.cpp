/*
 * Builds the wording of two status panels from the arguments alone, keeping no state between
 * calls.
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

QString tableWidthPanelText(std::size_t width, int mailWidth, bool fitting) {
    const QString shown = QStringLiteral("幅 %1").arg(width);
    // A table exactly as wide as the limit still fits: 76 against 76 gives "幅 76", while 77 gives
    // "幅 77 > 76".
    if (mailWidth <= 0 || width <= static_cast<std::size_t>(mailWidth)) {
        return shown;
    }
    const QString wider = shown + QStringLiteral(" > %1").arg(mailWidth);
    return fitting ? wider + QStringLiteral(" 収まりません") : wider;
}

}  // namespace ruleweave
