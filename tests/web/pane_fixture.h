#pragma once

// A main window whose browser is scripted by the test: it records what the
// pane asks of it, and the test raises its events by emitting its signals.

#include <QSplitter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include "platform/memo.h"
#include "ui/U_ruleweave.h"
#include "web/browser_control.h"

namespace ruleweave::testing {

class ScriptedBrowser : public BrowserControl {
public:
    explicit ScriptedBrowser(QWidget* parent)
        : BrowserControl(parent), m_view(new QWidget(parent)) {
        m_view->setFocusPolicy(Qt::StrongFocus);
    }

    QWidget* widget() override { return m_view; }
    void Navigate(const QString& url) override { calls.append(QStringLiteral("Navigate ") + url); }
    void GoBack() override { calls.append(QStringLiteral("GoBack")); }
    void GoForward() override { calls.append(QStringLiteral("GoForward")); }
    void Refresh() override { calls.append(QStringLiteral("Refresh")); }

    QStringList calls;

private:
    QWidget* m_view;
};

struct PaneFixture {
    QTemporaryDir folder;
    ScriptedBrowser* browser = nullptr;
    std::unique_ptr<TF_Main> window;

    PaneFixture() {
        TF_Main::Options options;
        options.makeBrowser = [this](QWidget* parent) {
            browser = new ScriptedBrowser(parent);
            return browser;
        };
        options.settingsPath = folder.filePath(QStringLiteral("ruleweave.INI"));
        window = std::make_unique<TF_Main>(options);
        F_Main = window.get();
    }

    ~PaneFixture() {
        window.reset();
        F_Main = nullptr;
    }

    // Shows the window and waits for its activation, which navigates.
    [[nodiscard]] bool showActive() {
        window->show();
        return QTest::qWaitForWindowActive(window.get());
    }

    int textHeight() const { return window->Memo1->height(); }

    // Sizes the window so that the pane and the text area get these heights.
    [[nodiscard]] bool layOut(int pane, int text) {
        const QList<int> sizes = window->Splitter1->sizes();
        const int missing = pane + text - (sizes.value(0) + sizes.value(1));
        window->resize(window->width(), window->height() + missing);
        const bool resized = QTest::qWaitFor([this, pane, text] {
            const QList<int> now = window->Splitter1->sizes();
            return now.value(0) + now.value(1) == pane + text;
        });
        window->setPaneHeight(pane);
        return resized && window->paneHeight() == pane && textHeight() == text;
    }
};

}  // namespace ruleweave::testing
