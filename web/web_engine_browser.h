#pragma once

#include "web/browser_control.h"

class QWebEngineView;

namespace ruleweave {

// Sets what the embedded browser needs before the application object exists.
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
    QWebEngineView* m_view;
};

}  // namespace ruleweave
