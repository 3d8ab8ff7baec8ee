#pragma once

#include <QString>

#include "web/browser_control.h"

namespace ruleweave {

// Sets what the embedded browser needs before the application object exists:
// no sandbox when running as root, no background networking.
void prepareWebEngine(int argc, char** argv);

// The browser engine lives in a plugin of its own (ruleweave_browser.so):
// loading Qt WebEngine alone takes several times as long as showing the
// window. This control stands in the pane from the start, shows the pane's
// background, and loads and makes the real browser once the pane has been
// painted; a navigation asked for before then waits for it. Without the
// plugin or Qt WebEngine, the light viewer takes its place.
class DeferredBrowser : public BrowserControl {
    Q_OBJECT

public:
    // `pluginPath` empty: the plugin beside the executable, or where it is
    // installed.
    explicit DeferredBrowser(QWidget* parent, QString pluginPath = {});

    QWidget* widget() override;
    void Navigate(const QString& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void scrollToTop() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createBrowser();

    QWidget* m_pane;
    QString m_pluginPath;
    BrowserControl* m_browser = nullptr;
    bool m_scheduled = false;
    // The last navigation asked for before the browser existed.
    QString m_pendingUrl;
};

}  // namespace ruleweave
