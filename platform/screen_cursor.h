#pragma once

#include <QCursor>
#include <QPointer>
#include <QWindow>

#include <optional>

class QWidget;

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
// the box asks the user to act. The busy window behind it keeps the
// hourglass. Lives as long as the box is shown; the hourglass comes back
// over every window after it.
class ArrowOverBox : public QObject {
public:
    explicit ArrowOverBox(QWidget* behind);
    ~ArrowOverBox() override;
    ArrowOverBox(const ArrowOverBox&) = delete;
    ArrowOverBox& operator=(const ArrowOverBox&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_hourGlass;
    QPointer<QWindow> m_behind;
    std::optional<QCursor> m_behindCursor;
};

}  // namespace ruleweave
