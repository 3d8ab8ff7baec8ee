#pragma once

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QRect>

#include <optional>

class QWidget;

namespace ruleweave {

// The outer bounds the settings ask for, limited to lie within `area`, the
// available area of a screen, so that the frame and its title bar are within
// reach whatever the scale: the size at least `minimum` and at most the
// area's, the position moved only as far as it must. A window whose least
// size is larger than the area starts at the area's top left corner.
// Whatever the integers, nothing overflows.
QRect limitedOuterBounds(int left, int top, int width, int height, const QSize& minimum,
                         const QRect& area);

// The available area of the screen that holds `point`, or of the screen
// nearest to it when none does.
QRect availableAreaNear(const QPoint& point);

// A top-level window's placement by its outer bounds, frame included, as the
// settings file keeps it.
//
// The window system frames a window only once it is shown, so the client
// size set beforehand leaves the frame out; it is corrected as soon as the
// frame is known and the window is in its normal state. The frame last seen
// also gives the outer bounds once the window is hidden again.
class WindowPlacement : public QObject {
    Q_OBJECT

public:
    explicit WindowPlacement(QWidget* window);

    // Puts the window's frame at `outerBounds`; with `maximised` the window
    // shows maximised and returns to those bounds.
    void place(const QRect& outerBounds, bool maximised);

    // The outer bounds now: the maximised bounds while maximised.
    QRect outerBounds() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameNow() const;
    void keepMaximised(QEvent::Type type);
    // Once the frame is known, makes the outer size the one placed.
    void fitToFrame(QEvent::Type type);

    QWidget* m_window;
    // The frame last seen while the window was visible.
    QMargins m_frame;
    // The frame the client size was last made to fit, and the outer size it
    // was made for, until a frame is known.
    QMargins m_fittedFrame;
    std::optional<QSize> m_wantedOuterSize;
    // Set while a maximised window's window system window has been made anew,
    // until the window is active.
    bool m_keepMaximised = false;
};

}  // namespace ruleweave
