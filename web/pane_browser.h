#pragma once

class QWidget;

namespace ruleweave {

class BrowserControl;

// The pane's browser as the program makes it: for the built-in page (no host
// set) the light viewer; for a page on a host the browser engine, loaded once
// the window has been painted. The caller owns it through Qt.
BrowserControl* makePaneBrowser(QWidget* parent);

}  // namespace ruleweave
