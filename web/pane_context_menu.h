#pragma once

#include <functional>

class QPoint;
class QWidget;

namespace ruleweave {

class BrowserControl;

// What the pane's context menu may offer where it was asked for.
struct PaneMenuState {
    bool canGoBack = false;
    bool canGoForward = false;
    bool hasSelection = false;
};

// The pane's context menu, the same in every viewer: 戻る, 進む and
// 再読み込み act on `browser`; コピー, there only where text is selected,
// runs `copy`. Opens at `globalPosition` over `parent` and returns at once;
// the menu deletes itself when it closes.
void popUpPaneMenu(BrowserControl& browser, const PaneMenuState& state,
                   const std::function<void()>& copy, QWidget* parent,
                   const QPoint& globalPosition);

}  // namespace ruleweave
