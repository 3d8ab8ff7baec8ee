#pragma once

#include <QColor>
#include <QFont>

namespace ruleweave {

// What the font dialog shows and gives back: a font and its colour.
struct DialogFont {
    QFont font;
    QColor color;
};

}  // namespace ruleweave
