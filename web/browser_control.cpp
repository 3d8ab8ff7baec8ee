#include "browser_control.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ruleweave {

// A browser may make and replace the widgets that take the focus as it
// likes; watching the focus moves of the application catches them wherever
// they sit under the pane.
void BrowserControl::reportFocusMoves(QWidget* pane) {
    const QPointer<QWidget> watched(pane);
    connect(qApp, &QApplication::focusChanged, this, [this, watched](QWidget* old, QWidget* now) {
        // Only moves inside the pane's window count: a window losing or
        // regaining the activation, a menu or a dialog opening, leaves the
        // focus where it was.
        if (!watched || !old || !now || old->window() != watched->window() ||
            now->window() != watched->window()) {
            return;
        }
        const auto holds = [&watched](const QWidget* widget) {
            return widget == watched || watched->isAncestorOf(widget);
        };
        const bool wasInside = holds(old);
        const bool isInside = holds(now);
        if (!wasInside && isInside) {
            emit Enter();
        } else if (wasInside && !isInside) {
            emit Exit();
        }
    });
}

}  // namespace ruleweave
