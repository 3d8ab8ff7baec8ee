#include "window_placement.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ruleweave {

namespace {

// X11 keeps a window's position in 16 bits: a coordinate beyond them would
// wrap around to the other side.
constexpr int kFarthestCoordinate = 32767;

QSize frameSize(const QMargins& frame) {
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

bool isNormal(const QWidget& window) {
    return !(window.windowState() &
             (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

}  // namespace

QRect limitedOuterBounds(int left, int top, int width, int height, const QSize& minimum,
                         const QSize& desktop) {
    const QSize largest = desktop.expandedTo(minimum);
    return {std::clamp(left, -kFarthestCoordinate - 1, kFarthestCoordinate),
            std::clamp(top, -kFarthestCoordinate - 1, kFarthestCoordinate),
            std::clamp(width, minimum.width(), largest.width()),
            std::clamp(height, minimum.height(), largest.height())};
}

WindowPlacement::WindowPlacement(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

void WindowPlacement::place(const QRect& outerBounds, bool maximised) {
    // A top-level window's position is the position of its frame.
    m_window->move(outerBounds.topLeft());
    m_window->resize(outerBounds.size() - frameSize(m_frame));
    m_fittedFrame = m_frame;
    m_wantedOuterSize = outerBounds.size();
    Qt::WindowStates state = m_window->windowState() & ~Qt::WindowMaximized;
    if (maximised) {
        state |= Qt::WindowMaximized;
    }
    m_window->setWindowState(state);
}

QRect WindowPlacement::outerBounds() const {
    // A hidden window may have lost its frame; the one last seen still holds.
    const QMargins frame = m_window->isVisible() || m_frame.isNull() ? frameNow() : m_frame;
    return m_window->geometry().marginsAdded(frame);
}

QMargins WindowPlacement::frameNow() const {
    // While the window shows, the frame the window system reports now: the
    // widget renews its own copy only when the window moves or is resized,
    // and a window manager may report a new frame after that (one maximising
    // a window does).
    const QWindow* handle = m_window->windowHandle();
    if (m_window->isVisible() && handle != nullptr) {
        return handle->frameMargins();
    }
    const QRect outer = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        keepMaximised(event->type());
        fitToFrame(event->type());
        // The frame as the window closes is the one it keeps once hidden.
        if (event->type() == QEvent::Close && m_window->isVisible()) {
            m_frame = frameNow();
        }
    }
    return false;
}

// The embedded browser has the window system window made anew once it first
// draws, and the new one comes up unmaximised: the state change that follows
// is undone, unless the window has become active in between.
void WindowPlacement::keepMaximised(QEvent::Type type) {
    switch (type) {
        case QEvent::WinIdChange:
            m_keepMaximised = m_window->isMaximized();
            break;
        case QEvent::WindowActivate:
            m_keepMaximised = false;
            break;
        case QEvent::WindowStateChange:
            if (m_keepMaximised && !m_window->isMaximized()) {
                m_keepMaximised = false;
                m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
            }
            break;
        default:
            break;
    }
}

// Only a window the window system has placed tells its frame: a state change
// alone still reports the frame of the state before.
void WindowPlacement::fitToFrame(QEvent::Type type) {
    switch (type) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            break;
        default:
            return;
    }
    if (!m_window->isVisible()) {
        return;
    }
    m_frame = frameNow();
    if (m_wantedOuterSize && isNormal(*m_window) && m_frame != m_fittedFrame) {
        m_window->resize(*m_wantedOuterSize - frameSize(m_frame));
        m_fittedFrame = m_frame;
        if (!m_frame.isNull()) {
            m_wantedOuterSize.reset();
        }
    }
}

}  // namespace ruleweave
