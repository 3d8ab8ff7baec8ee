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

// While the screen cursor is the hourglass, a message box shows the arrow:
// the box asks the user to act. Lives as long as the box is shown; the
// hourglass comes back after it.
class ArrowOverBox {
public:
    ArrowOverBox();
    ~ArrowOverBox();
    ArrowOverBox(const ArrowOverBox&) = delete;
    ArrowOverBox& operator=(const ArrowOverBox&) = delete;

private:
    bool m_hourGlass;
};

}  // namespace ruleweave
