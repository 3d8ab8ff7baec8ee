#include "screen_cursor.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace ruleweave {

void ScreenCursor::set(Shape shape) {
    while (QGuiApplication::overrideCursor() != nullptr) {
        QGuiApplication::restoreOverrideCursor();
    }
    if (shape == Shape::HourGlass) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

ScreenCursor::Shape ScreenCursor::current() {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor ? Shape::HourGlass
                                                                  : Shape::Default;
}

// The application-wide hourglass would cover the box too, so it goes, and
// the window behind takes the hourglass as its own cursor once the box
// blocks it: showing the box resets the cursor of the widget the pointer
// leaves, and a blocked window gets no pointer events that would set it again.
ArrowOverBox::ArrowOverBox(QWidget* behind)
    : m_hourGlass(ScreenCursor::current() == ScreenCursor::Shape::HourGlass) {
    if (!m_hourGlass) {
        return;
    }
    ScreenCursor::set(ScreenCursor::Shape::Default);
    if (behind != nullptr && behind->window()->windowHandle() != nullptr) {
        m_behind = behind->window()->windowHandle();
        m_behind->installEventFilter(this);
    }
}

ArrowOverBox::~ArrowOverBox() {
    if (!m_hourGlass) {
        return;
    }
    if (m_behind != nullptr && m_behindCursor) {
        m_behind->setCursor(*m_behindCursor);
    }
    ScreenCursor::set(ScreenCursor::Shape::HourGlass);
}

bool ArrowOverBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_behind && event->type() == QEvent::WindowBlocked && !m_behindCursor) {
        m_behindCursor = m_behind->cursor();
        m_behind->setCursor(QCursor(Qt::WaitCursor));
    }
    return false;
}

}  // namespace ruleweave
