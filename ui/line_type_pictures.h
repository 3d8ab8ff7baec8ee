#pragma once

#include <QPixmap>
#include <QSize>

namespace ruleweave {

// A small two-by-two table framed in `lineType` (1 heavy lines, 2 light lines,
// 3 heavy frame with light inner lines, 4 "+", "-" and "|"), black on white.
QPixmap drawLineTypePicture(int lineType, const QSize& size);

}  // namespace ruleweave
