#include "window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ruleweave {

namespace {

QSize frameSize(const QMargins& frame) {
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

bool isNormal(const QWidget& window) {
    return !(window.windowState() &
             (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// One side of limitedOuterBounds(): the start and the length.
struct Span {
    int start;
    int length;
};

Span spanWithin(int start, int length, int areaStart, int areaLength, int least) {
    const int limited = std::max(std::min(length, areaLength), least);
    return {std::max(areaStart, std::min(start, areaStart + areaLength - limited)), limited};
}

// How far `point` lies from `area`, across plus down: 0 within it.
long long distance(const QPoint& point, const QRect& area) {
    const long long x = point.x();
    const long long y = point.y();
    return std::max({0LL, area.left() - x, x - area.right()}) +
           std::max({0LL, area.top() - y, y - area.bottom()});
}

}  // namespace

QRect limitedOuterBounds(int left, int top, int width, int height, const QSize& minimum,
                         const QRect& area) {
    const Span across = spanWithin(left, width, area.left(), area.width(), minimum.width());
    const Span down = spanWithin(top, height, area.top(), area.height(), minimum.height());
    return {across.start, down.start, across.length, down.length};
}

QRect availableAreaNear(const QPoint& point) {
    const QScreen* nearest = QGuiApplication::primaryScreen();
    long long nearestDistance = distance(point, nearest->geometry());
    for (const QScreen* screen : QGuiApplication::screens()) {
        const long long away = distance(point, screen->geometry());
        if (away < nearestDistance) {
            nearest = screen;
            nearestDistance = away;
        }
    }
    return nearest->availableGeometry();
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
