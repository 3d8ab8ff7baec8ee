#include "web_engine_browser.h"

#include <QAction>
#include <QApplication>
#include <QByteArrayList>
#include <QUrl>
#include <QWebEngineHistory>
#include <QWebEngineView>

#include <unistd.h>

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
    : BrowserControl(parent),
      m_view(new QWebEngineView(parent)),
      m_back(m_view->pageAction(QWebEnginePage::Back)),
      m_forward(m_view->pageAction(QWebEnginePage::Forward)) {
    connect(m_view, &QWebEngineView::loadStarted, this, &BrowserControl::DownloadBegin);
    connect(m_view, &QWebEngineView::loadFinished, this, [this] {
        reportMoves();
        emit CommandStateChange(kGeneralUpdate, true);
        emit DownloadComplete();
    });
    // The page keeps its back and forward actions in step with its history.
    connect(m_back, &QAction::enabledChanged, this, &WebEngineBrowser::reportMoves);
    connect(m_forward, &QAction::enabledChanged, this, &WebEngineBrowser::reportMoves);
    connect(qApp, &QApplication::focusChanged, this, &WebEngineBrowser::onFocusChanged);
}

QWidget* WebEngineBrowser::widget() {
    return m_view;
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
// catches it wherever it sits under the view.
void WebEngineBrowser::onFocusChanged(QWidget* old, QWidget* now) {
    // Only moves inside the pane's window count: a window losing or regaining
    // the activation, or a dialog opening, leaves the focus where it was.
    if (!old || !now || old->window() != m_view->window() || now->window() != m_view->window()) {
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
    return widget == m_view || m_view->isAncestorOf(widget);
}

}  // namespace ruleweave
