#pragma once

#include <QString>

#include <cstddef>

namespace ruleweave {

// Status panel 1's text for a line type: "罫線ﾀｲﾌﾟ１" to "罫線ﾀｲﾌﾟ４", or one
// full-width space for a line type outside 1 to 4.
QString lineTypePanelText(int lineType);

// Status panel 2's text for a table `width` half-width columns wide beside a
// mail's `mailWidth` (0: no check): "幅 64", or "幅 82 > 76" where wider,
// with "収まりません" where the table was to be fitted.
QString tableWidthPanelText(std::size_t width, int mailWidth, bool fitting);

}  // namespace ruleweave
