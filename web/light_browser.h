#pragma once

#include "web/browser_control.h"

class QTextBrowser;

namespace ruleweave {

// The browser control for the program's own page: Qt's rich-text viewer, with
// no browser engine and no process of its own. It shows the built-in page for
// any address, as the engine does for a page that cannot be loaded; a link to
// the web is handed on (ExternalLink) for the desktop's browser.
class LightBrowser : public BrowserControl {
    Q_OBJECT

public:
    explicit LightBrowser(QWidget* parent);

    QWidget* widget() override;
    void Navigate(const QString& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void scrollToTop() override;

private:
    void showAgain();

    QTextBrowser* m_view;
};

}  // namespace ruleweave
