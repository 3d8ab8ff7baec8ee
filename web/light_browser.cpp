#include "light_browser.h"

#include <QContextMenuEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>

#include "web/info_page.h"
#include "web/pane_context_menu.h"

namespace ruleweave {

namespace {

// Qt's viewer, loading the built-in page in the palette's colours and
// reporting each load as the engine reports a download.
class PageView : public QTextBrowser {
public:
    PageView(LightBrowser& browser, QWidget* parent) : QTextBrowser(parent), m_browser(browser) {
        // Links are followed here: the built-in page's own, and any other
        // handed to the window for the desktop's browser.
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, &browser, [this, &browser](const QUrl& link) {
            const QUrl target = source().resolved(link);
            if (isBuiltInPage(target)) {
                setSource(target);
            } else {
                emit browser.ExternalLink(target);
            }
        });
        setFrameShape(QFrame::NoFrame);
        viewport()->setBackgroundRole(QPalette::Window);
        connect(this, &QTextBrowser::backwardAvailable, &browser, [&browser](bool enable) {
            emit browser.CommandStateChange(BrowserControl::kBack, enable);
        });
        connect(this, &QTextBrowser::forwardAvailable, &browser, [&browser](bool enable) {
            emit browser.CommandStateChange(BrowserControl::kForward, enable);
        });
    }

    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::HtmlResource && isBuiltInPage(name)) {
            return builtInPageHtml();
        }
        return QTextBrowser::loadResource(type, name);
    }

protected:
    // Every load, reload and move through the history passes here.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        emit m_browser.DownloadBegin();
        QTextBrowser::doSetSource(name, type);
        emit m_browser.DownloadComplete();
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        PaneMenuState state;
        state.canGoBack = isBackwardAvailable();
        state.canGoForward = isForwardAvailable();
        state.hasSelection = textCursor().hasSelection();
        popUpPaneMenu(
            m_browser, state, [this] { copy(); }, this, event->globalPos());
    }

private:
    LightBrowser& m_browser;
};

}  // namespace

// The page is read and laid out before the window first shows, not after.
LightBrowser::LightBrowser(QWidget* parent)
    : BrowserControl(parent), m_view(new PageView(*this, parent)) {
    m_view->setSource(QUrl(builtInPageUrl()));
    reportFocusMoves(m_view);
}

QWidget* LightBrowser::widget() {
    return m_view;
}

// Only the built-in page can be shown here; it stands in for any other.
void LightBrowser::Navigate(const QString& url) {
    const QUrl page(isBuiltInPage(QUrl(url)) ? url : builtInPageUrl());
    if (m_view->source() == page) {
        showAgain();
    } else {
        m_view->setSource(page);
    }
}

// Navigating to the page shown, which cannot have changed, shows its top
// again and reports a load and the moves possible, as loading it would,
// without reading it again.
void LightBrowser::showAgain() {
    emit DownloadBegin();
    scrollToTop();
    emit CommandStateChange(kBack, m_view->isBackwardAvailable());
    emit CommandStateChange(kForward, m_view->isForwardAvailable());
    emit DownloadComplete();
}

void LightBrowser::GoBack() {
    m_view->backward();
}

void LightBrowser::GoForward() {
    m_view->forward();
}

void LightBrowser::Refresh() {
    m_view->reload();
}

void LightBrowser::scrollToTop() {
    m_view->verticalScrollBar()->setValue(0);
}

}  // namespace ruleweave
