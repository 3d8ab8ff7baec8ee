/*
 * Builds a new menu for each request from the state passed in, its moves tied straight to the
 * browser's own slots.
 */
#include "pane_context_menu.h"

#include <QMenu>

#include "web/browser_control.h"

namespace ruleweave {

void popUpPaneMenu(BrowserControl& browser, const PaneMenuState& state,
                   const std::function<void()>& copy, QWidget* parent,
                   const QPoint& globalPosition) {
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* back = menu->addAction(QStringLiteral("戻る"), &browser, &BrowserControl::GoBack);
    back->setEnabled(state.canGoBack);
    QAction* forward =
        menu->addAction(QStringLiteral("進む"), &browser, &BrowserControl::GoForward);
    forward->setEnabled(state.canGoForward);
    menu->addAction(QStringLiteral("再読み込み"), &browser, &BrowserControl::Refresh);
    if (state.hasSelection) {
        menu->addSeparator();
        // The connection keeps its own copy of `copy`, so the caller's function may go out of
        // scope while the menu is open.
        menu->addAction(QStringLiteral("コピー"), menu, copy);
    }
    menu->popup(globalPosition);
}

}  // namespace ruleweave
