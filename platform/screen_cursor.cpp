#include "screen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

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

ArrowOverBox::ArrowOverBox() : m_hourGlass(QGuiApplication::overrideCursor() != nullptr) {
    if (m_hourGlass) {
        QGuiApplication::changeOverrideCursor(QCursor(Qt::ArrowCursor));
    }
}

ArrowOverBox::~ArrowOverBox() {
    if (m_hourGlass) {
        QGuiApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

}  // namespace ruleweave
