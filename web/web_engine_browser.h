#pragma once

#include <optional>

#include "web/browser_control.h"

class QAction;
class QStackedLayout;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace ruleweave {

// The browser control over Qt WebEngine, built into the browser plugin. A
// page that cannot be loaded is covered by the program's own page, so the
// history, reload and home stay the browser's own underneath.
class WebEngineBrowser : public BrowserControl {
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget* parent);

    QWidget* widget() override;
    void Navigate(const QString& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void scrollToTop() override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& loading);
    QWebEngineView* fallback();
    void showLayer(QWebEngineView* layer);
    QWebEngineView* shownLayer() const;
    void offerContextMenu(QWebEngineView* layer);
    void reportMoves();
    void reportMove(int command, const QAction* action, std::optional<bool>& reported);

    QWidget* m_pane;
    QStackedLayout* m_layers;
    QWebEngineView* m_view;
    // The built-in page over a page that failed; made on the first failure.
    QWebEngineView* m_fallback = nullptr;
    QAction* m_back;
    QAction* m_forward;
    // What CommandStateChange last told; nothing before the first report.
    std::optional<bool> m_reportedBack;
    std::optional<bool> m_reportedForward;
};

}  // namespace ruleweave
