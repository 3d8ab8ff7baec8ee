#pragma once

// What the program and its browser plugin agree on. The plugin takes
// BrowserControl, the built-in page and the pane's context menu from the
// program that loads it, which exports them.

class QWidget;

namespace ruleweave {

class BrowserControl;

constexpr const char* kBrowserPluginFile = "ruleweave_browser.so";
constexpr const char* kCreateBrowser = "ruleweave_create_browser";

// Makes the browser control in `parent`; the caller owns it through Qt.
using CreateBrowserFunction = BrowserControl* (*)(QWidget* parent);

}  // namespace ruleweave
