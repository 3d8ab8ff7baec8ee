#include "deferred_browser.h"

#include <QApplication>
#include <QByteArrayList>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <QtGui/private/qopenglcontext_p.h>

#include <unistd.h>

#include "web/browser_plugin.h"
#include "web/light_browser.h"

namespace ruleweave {

namespace {

// The program runs on a closed network: Chromium should fetch nothing on its
// own, only the pages the pane asks for.
const QByteArrayList kQuietFlags = {"--disable-background-networking",
                                    "--disable-component-update"};

QString installedPlugin() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString beside = programFolder.filePath(QString::fromLatin1(kBrowserPluginFile));
    if (QFileInfo::exists(beside)) {
        return beside;
    }
    return programFolder.filePath(QStringLiteral(RULEWEAVE_BROWSER_PLUGIN_DIR "/") +
                                  QString::fromLatin1(kBrowserPluginFile));
}

}  // namespace

// The program's arguments name its files; Chromium's switches go through the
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
}

DeferredBrowser::DeferredBrowser(QWidget* parent, QString pluginPath)
    : BrowserControl(parent),
      m_pane(new QWidget(parent)),
      m_pluginPath(pluginPath.isEmpty() ? installedPlugin() : std::move(pluginPath)) {
    auto* layout = new QVBoxLayout(m_pane);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pane->installEventFilter(this);
}

QWidget* DeferredBrowser::widget() {
    return m_pane;
}

// The browser is made after the paint has reached the screen, not during it.
bool DeferredBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pane && event->type() == QEvent::Paint && !m_scheduled) {
        m_scheduled = true;
        QTimer::singleShot(0, this, &DeferredBrowser::createBrowser);
    }
    return BrowserControl::eventFilter(watched, event);
}

// Qt WebEngine draws through an OpenGL context shared with the application,
// which it would make at start-up where it costs as much as the whole window.
// Made here, the moment the browser is wanted, as Qt WebEngine makes it.
void shareOpenGlContexts() {
    if (qt_gl_global_share_context()) {
        return;
    }
    auto* context = new QOpenGLContext(qApp);
    context->create();
    qt_gl_set_global_share_context(context);
}

void DeferredBrowser::createBrowser() {
    shareOpenGlContexts();
    // The library stays loaded for the program's life.
    QLibrary plugin(m_pluginPath);
    const auto make = reinterpret_cast<CreateBrowserFunction>(plugin.resolve(kCreateBrowser));
    if (make) {
        m_browser = make(m_pane);
    } else {
        // The built-in page, as for a page that cannot be loaded.
        qWarning("ruleweave: no browser engine: %s", qPrintable(plugin.errorString()));
        m_browser = new LightBrowser(m_pane);
    }
    m_pane->layout()->addWidget(m_browser->widget());
    m_pane->setFocusProxy(m_browser->widget());
    connect(m_browser, &BrowserControl::DownloadBegin, this, &BrowserControl::DownloadBegin);
    connect(m_browser, &BrowserControl::DownloadComplete, this, &BrowserControl::DownloadComplete);
    connect(m_browser, &BrowserControl::CommandStateChange, this,
            &BrowserControl::CommandStateChange);
    connect(m_browser, &BrowserControl::Enter, this, &BrowserControl::Enter);
    connect(m_browser, &BrowserControl::Exit, this, &BrowserControl::Exit);
    if (!m_pendingUrl.isEmpty()) {
        m_browser->Navigate(m_pendingUrl);
        m_pendingUrl.clear();
    }
}

void DeferredBrowser::Navigate(const QString& url) {
    if (m_browser) {
        m_browser->Navigate(url);
    } else {
        m_pendingUrl = url;
    }
}

// Without the browser there is no history yet, and nothing shown to reload.
void DeferredBrowser::GoBack() {
    if (m_browser) {
        m_browser->GoBack();
    }
}

void DeferredBrowser::GoForward() {
    if (m_browser) {
        m_browser->GoForward();
    }
}

void DeferredBrowser::Refresh() {
    if (m_browser) {
        m_browser->Refresh();
    }
}

void DeferredBrowser::scrollToTop() {
    if (m_browser) {
        m_browser->scrollToTop();
    }
}

}  // namespace ruleweave
