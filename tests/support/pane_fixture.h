#pragma once

// The main window with a scripted browser (or another), and the pane's
// geometry at hand.

#include <QSplitter>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

#include "platform/memo.h"
#include "tests/support/window_fixture.h"
#include "ui/U_ruleweave.h"

namespace ruleweave::test {

struct PaneFixture : WindowFixture {
    using WindowFixture::WindowFixture;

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

}  // namespace ruleweave::test
