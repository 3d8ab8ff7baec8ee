#pragma once

namespace ruleweave {

// The application-wide cursor: set, not stacked, so any number of sets to
// the default leave no hourglass behind.
class ScreenCursor {
public:
    enum class Shape { Default, HourGlass };

    static void set(Shape shape);
    static Shape current();
};

}  // namespace ruleweave
