/*
 * Stacks two engine views in one pane: the main view, which holds the history and takes the
 * navigations, and a cover with the built-in page. The main view's load signals choose the layer
 * on top and are passed on as download and command-state signals. Back, forward and reload go to
 * the main view even while it is covered; scrolling and copying go to the layer shown.
 */
#include "web_engine_browser.h"

#include <QAction>
#include <QStackedLayout>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include "web/info_page.h"
#include "web/pane_context_menu.h"

namespace ruleweave {

// Members are initialised in the header's order: m_layers needs m_pane, and the two actions need
// m_view, so the declarations must stay in that order.
WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : BrowserControl(parent),
      m_pane(new QWidget(parent)),
      m_layers(new QStackedLayout(m_pane)),
      m_view(new QWebEngineView(m_pane)),
      m_back(m_view->pageAction(QWebEnginePage::Back)),
      m_forward(m_view->pageAction(QWebEnginePage::Forward)) {
    m_layers->setContentsMargins(0, 0, 0, 0);
    m_layers->addWidget(m_view);
    m_pane->setFocusProxy(m_view);
    offerContextMenu(m_view);
    connect(m_view, &QWebEngineView::loadStarted, this, &BrowserControl::DownloadBegin);
    // loadFinished gives only a bool; this signal's status tells a failed load from a stopped one.
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            &WebEngineBrowser::onLoadingChanged);
    // The moves go out before DownloadComplete, so whoever handles that signal has already been
    // told the current back and forward states.
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        reportMoves();
        emit CommandStateChange(kGeneralUpdate, true);
        emit DownloadComplete();
    });
    // The page keeps its back and forward actions in step with its history.
    connect(m_back, &QAction::enabledChanged, this, &WebEngineBrowser::reportMoves);
    connect(m_forward, &QAction::enabledChanged, this, &WebEngineBrowser::reportMoves);
    reportFocusMoves(m_pane);
}

QWidget* WebEngineBrowser::widget() {
    return m_pane;
}

// A page that failed is covered until the next page starts loading; a load
// the user stopped is no failure.
void WebEngineBrowser::onLoadingChanged(const QWebEngineLoadingInfo& loading) {
    if (loading.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
        !isBuiltInPage(loading.url())) {
        showLayer(fallback());
    } else if (loading.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        showLayer(m_view);
    }
}

QWebEngineView* WebEngineBrowser::fallback() {
    if (!m_fallback) {
        m_fallback = new QWebEngineView(m_pane);
        m_layers->addWidget(m_fallback);
        offerContextMenu(m_fallback);
    }
    // Set again on each failure, so the page takes the palette's colours of that moment.
    m_fallback->setHtml(builtInPageHtml(), QUrl(builtInPageUrl()));
    return m_fallback;
}

void WebEngineBrowser::showLayer(QWebEngineView* layer) {
    m_layers->setCurrentWidget(layer);
    // The proxy moves with the layer; otherwise focus given to the pane would go to the hidden
    // view.
    m_pane->setFocusProxy(layer);
}

QWebEngineView* WebEngineBrowser::shownLayer() const {
    // The cast holds because only m_view and m_fallback are added to m_layers.
    return static_cast<QWebEngineView*>(m_layers->currentWidget());
}

// The pane's own menu in place of the engine's: back, forward and reload
// move through the browser's history whichever layer is shown; copy takes
// the layer's selection.
void WebEngineBrowser::offerContextMenu(QWebEngineView* layer) {
    layer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(layer, &QWidget::customContextMenuRequested, this, [this, layer](const QPoint& at) {
        PaneMenuState state;
        state.canGoBack = m_view->history()->canGoBack();
        state.canGoForward = m_view->history()->canGoForward();
        state.hasSelection = layer->hasSelection();
        popUpPaneMenu(
            *this, state, [layer] { layer->triggerPageAction(QWebEnginePage::Copy); }, layer,
            layer->mapToGlobal(at));
    });
}

void WebEngineBrowser::Navigate(const QString& url) {
    m_view->load(QUrl(url));
}

void WebEngineBrowser::GoBack() {
    if (m_view->history()->canGoBack()) {
        m_view->back();
    }
}

void WebEngineBrowser::GoForward() {
    if (m_view->history()->canGoForward()) {
        m_view->forward();
    }
}

void WebEngineBrowser::Refresh() {
    m_view->reload();
}

void WebEngineBrowser::scrollToTop() {
    shownLayer()->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 0)"));
}

void WebEngineBrowser::reportMoves() {
    reportMove(kBack, m_back, m_reportedBack);
    reportMove(kForward, m_forward, m_reportedForward);
}

// Emits only on a change. An empty optional equals neither true nor false, so the first call
// emits; states false, false, true emit on the first and third.
void WebEngineBrowser::reportMove(int command, const QAction* action,
                                  std::optional<bool>& reported) {
    const bool enable = action->isEnabled();
    if (reported != enable) {
        // Stored before the signal, so a handler that leads back here does not cause a second
        // report.
        reported = enable;
        emit CommandStateChange(command, enable);
    }
}

}  // namespace ruleweave

// The plugin's entry point, looked up by name when the pane has been painted.
extern "C" Q_DECL_EXPORT ruleweave::BrowserControl* ruleweave_create_browser(QWidget* parent) {
    return new ruleweave::WebEngineBrowser(parent);
}
