#include "web_engine_browser.h"

#include <QUrl>
#include <QWebEngineView>

namespace ruleweave {

// TODO(web pane): flags, events.
void prepareWebEngine(int, char**) {}

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : BrowserControl(parent), m_view(new QWebEngineView(parent)) {}

QWidget* WebEngineBrowser::widget() {
    return m_view;
}

void WebEngineBrowser::Navigate(const QString& url) {
    m_view->load(QUrl(url));
}

void WebEngineBrowser::GoBack() {
    m_view->back();
}

void WebEngineBrowser::GoForward() {
    m_view->forward();
}

void WebEngineBrowser::Refresh() {
    m_view->reload();
}

}  // namespace ruleweave
