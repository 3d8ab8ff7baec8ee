/*
 * Filters the window's own events and swallows each close event while closing is disabled, so
 * QWidget::close() called from code is refused too.
 */
#include "close_guard.h"

#include <QCloseEvent>
#include <QWidget>

namespace ruleweave {

CloseGuard::CloseGuard(QWidget* window) : QObject(window) {
    window->installEventFilter(this);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && !m_closeEnabled) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ruleweave
