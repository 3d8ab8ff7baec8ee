#pragma once

#include <optional>

#include "web/browser_control.h"

class QAction;
class QStackedLayout;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace ruleweave {

// Sets what the embedded browser needs before the application object exists:
// no sandbox when running as root, no background networking.
void prepareWebEngine(int argc, char** argv);

// The browser control over Qt WebEngine. Starting the browser takes far
// longer than showing the window, so the view is made once the pane has been
// painted; until then the pane shows its background and a navigation waits.
// A page that cannot be loaded is covered by the program's own page, so the
// history, reload and home stay the browser's own.
class WebEngineBrowser : public BrowserControl {
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget* parent);

    QWidget* widget() override;
    void Navigate(const QString& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createView();
    void onLoadingChanged(const QWebEngineLoadingInfo& loading);
    QWebEngineView* fallback();
    void showLayer(QWebEngineView* layer);
    void reportMoves();
    void reportMove(int command, const QAction* action, std::optional<bool>& reported);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool holds(const QWidget* widget) const;

    QWidget* m_pane;
    QStackedLayout* m_layers;
    QWebEngineView* m_view = nullptr;
    // The built-in page over a page that failed; made on the first failure.
    QWebEngineView* m_fallback = nullptr;
    QAction* m_back = nullptr;
    QAction* m_forward = nullptr;
    bool m_viewScheduled = false;
    // The last navigation asked for before the view existed.
    QString m_pendingUrl;
    // What CommandStateChange last told; nothing before the first report.
    std::optional<bool> m_reportedBack;
    std::optional<bool> m_reportedForward;
};

}  // namespace ruleweave
