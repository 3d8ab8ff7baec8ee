#pragma once

#include <optional>

#include "web/browser_control.h"

class QAction;
class QWebEngineView;

namespace ruleweave {

// Sets what the embedded browser needs before the application object exists:
// no sandbox when running as root, no background networking.
void prepareWebEngine(int argc, char** argv);

// The browser control over Qt WebEngine.
class WebEngineBrowser : public BrowserControl {
    Q_OBJECT

public:
    explicit WebEngineBrowser(QWidget* parent);

    QWidget* widget() override;
    void Navigate(const QString& url) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;

private:
    void reportMoves();
    void reportMove(int command, const QAction* action, std::optional<bool>& reported);
    void onFocusChanged(QWidget* old, QWidget* now);
    bool holds(const QWidget* widget) const;

    QWebEngineView* m_view;
    QAction* m_back;
    QAction* m_forward;
    // What CommandStateChange last told; nothing before the first report.
    std::optional<bool> m_reportedBack;
    std::optional<bool> m_reportedForward;
};

}  // namespace ruleweave
