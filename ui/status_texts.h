#pragma once

#include <QString>

namespace ruleweave {

// Status panel 1's text for a line type: "罫線ﾀｲﾌﾟ１" to "罫線ﾀｲﾌﾟ４", or one
// full-width space for a line type outside 1 to 4.
QString lineTypePanelText(int lineType);

}  // namespace ruleweave
