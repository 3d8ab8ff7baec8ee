#pragma once

// Carries fixed names (see "Naming style" in docs/architecture.md):
// Navigate, GoBack, GoForward, Refresh and the events DownloadBegin,
// DownloadComplete, CommandStateChange, Enter and Exit.

#include <QObject>
#include <QString>
#include <QUrl>

class QWidget;

namespace ruleweave {

// What the web pane uses of an embedded browser, and nothing more.
class BrowserControl : public QObject {
    Q_OBJECT

public:
    // Command codes of CommandStateChange.
    static constexpr int kForward = 1;
    static constexpr int kBack = 2;
    // Any command may have changed; `enable` carries no meaning then.
    static constexpr int kGeneralUpdate = -1;

    using QObject::QObject;

    // The widget that shows the pages.
    virtual QWidget* widget() = 0;

    // Starts loading `url` and returns at once.
    virtual void Navigate(const QString& url) = 0;
    // Move through the history; with nothing in that direction, nothing happens.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    // Shows the top of the page shown.
    virtual void scrollToTop() = 0;

signals:
    void DownloadBegin();
    // Raised when a download ends, whether it succeeded or not.
    void DownloadComplete();
    // `command` is kForward, kBack or kGeneralUpdate; `enable` tells whether
    // the move is possible. Raised whenever either availability changes.
    void CommandStateChange(int command, bool enable);
    // The keyboard focus entered or left the browser within its window.
    void Enter();
    void Exit();
    // A link to a page the pane does not show was followed: the desktop's
    // browser is to open it.
    void ExternalLink(const QUrl& url);

protected:
    // Raises Enter and Exit as the focus moves into and out of `pane`, the
    // widget that shows the pages, wherever it lands among its children.
    void reportFocusMoves(QWidget* pane);
};

}  // namespace ruleweave
