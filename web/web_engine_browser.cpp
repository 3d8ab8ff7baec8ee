#include "web_engine_browser.h"

#include <QAction>
#include <QApplication>
#include <QByteArrayList>
#include <QEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineView>

#include <unistd.h>

#include "web/info_page.h"

namespace ruleweave {

namespace {

// The program runs on a closed network: Chromium should fetch nothing on its
// own, only the pages the pane asks for.
const QByteArrayList kQuietFlags = {"--disable-background-networking",
                                    "--disable-component-update"};

}  // namespace

// The program takes no arguments; Chromium's switches go through the
// environment, where a user's own switches are kept.
void prepareWebEngine(int, char**) {
    // Chromium refuses to start as root with its sandbox on.
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    const QByteArrayList given = flags.split(' ');
    for (const QByteArray& flag : kQuietFlags) {
        if (!given.contains(flag)) {
            flags += (flags.isEmpty() ? "" : " ") + flag;
        }
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

WebEngineBrowser::WebEngineBrowser(QWidget* parent)
    : BrowserControl(parent), m_pane(new QWidget(parent)), m_layers(new QStackedLayout(m_pane)) {
    m_layers->setContentsMargins(0, 0, 0, 0);
    m_pane->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &WebEngineBrowser::onFocusChanged);
}

QWidget* WebEngineBrowser::widget() {
    return m_pane;
}

// The view is made after the paint has reached the screen, not during it.
bool WebEngineBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pane && event->type() == QEvent::Paint && !m_viewScheduled) {
        m_viewScheduled = true;
        QTimer::singleShot(0, this, &WebEngineBrowser::createView);
    }
    return BrowserControl::eventFilter(watched, event);
}

void WebEngineBrowser::createView() {
    m_view = new QWebEngineView(m_pane);
    m_back = m_view->pageAction(QWebEnginePage::Back);
    m_forward = m_view->pageAction(QWebEnginePage::Forward);
    m_layers->addWidget(m_view);
    m_pane->setFocusProxy(m_view);
    connect(m_view, &QWebEngineView::loadStarted, this, &BrowserControl::DownloadBegin);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            &WebEngineBrowser::onLoadingChanged);
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        reportMoves();
        emit CommandStateChange(kGeneralUpdate, true);
        emit DownloadComplete();
    });
    // The page keeps its back and forward actions in step with its history.
    connect(m_back, &QAction::enabledChanged, this, &WebEngineBrowser::reportMoves);
    connect(m_forward, &QAction::enabledChanged, this, &WebEngineBrowser::reportMoves);
    if (!m_pendingUrl.isEmpty()) {
        m_view->load(QUrl(m_pendingUrl));
        m_pendingUrl.clear();
    }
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
    }
    m_fallback->load(QUrl(builtInPageUrl()));
    return m_fallback;
}

void WebEngineBrowser::showLayer(QWebEngineView* layer) {
    m_layers->setCurrentWidget(layer);
    m_pane->setFocusProxy(layer);
}

void WebEngineBrowser::Navigate(const QString& url) {
    if (m_view) {
        m_view->load(QUrl(url));
    } else {
        m_pendingUrl = url;
    }
}

// Without a view there is no history yet, and nothing shown to reload.
void WebEngineBrowser::GoBack() {
    if (m_view && m_view->history()->canGoBack()) {
        m_view->back();
    }
}

void WebEngineBrowser::GoForward() {
    if (m_view && m_view->history()->canGoForward()) {
        m_view->forward();
    }
}

void WebEngineBrowser::Refresh() {
    if (m_view) {
        m_view->reload();
    }
}

void WebEngineBrowser::reportMoves() {
    reportMove(kBack, m_back, m_reportedBack);
    reportMove(kForward, m_forward, m_reportedForward);
}

void WebEngineBrowser::reportMove(int command, const QAction* action,
                                  std::optional<bool>& reported) {
    const bool enable = action->isEnabled();
    if (reported != enable) {
        reported = enable;
        emit CommandStateChange(command, enable);
    }
}

// The page's own widget, which takes the focus, is created and replaced by
// Qt WebEngine as it likes; watching the focus moves of the application
// catches it wherever it sits under the pane.
void WebEngineBrowser::onFocusChanged(QWidget* old, QWidget* now) {
    // Only moves inside the pane's window count: a window losing or regaining
    // the activation, or a dialog opening, leaves the focus where it was.
    if (!old || !now || old->window() != m_pane->window() || now->window() != m_pane->window()) {
        return;
    }
    const bool wasInside = holds(old);
    const bool isInside = holds(now);
    if (!wasInside && isInside) {
        emit Enter();
    } else if (wasInside && !isInside) {
        emit Exit();
    }
}

bool WebEngineBrowser::holds(const QWidget* widget) const {
    return widget == m_pane || m_pane->isAncestorOf(widget);
}

}  // namespace ruleweave
