#pragma once

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QRect>

#include <optional>

class QWidget;

namespace ruleweave {

// The outer bounds the settings ask for, limited as a window system limits a
// top-level window: the size at least `minimum` and at most the whole virtual
// desktop, the position within the coordinates a window can have. Whatever
// the integers, nothing overflows.
QRect limitedOuterBounds(int left, int top, int width, int height, const QSize& minimum,
                         const QSize& desktop);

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
