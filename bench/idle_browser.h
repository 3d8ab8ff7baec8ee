#pragma once

#include <QString>
#include <QWidget>

#include "web/browser_control.h"

namespace ruleweave {

// A web pane that shows nothing and loads nothing, so that a window's timings
// leave the browser out.
class IdleBrowser : public BrowserControl {
public:
    explicit IdleBrowser(QWidget* parent) : BrowserControl(parent), m_view(new QWidget(parent)) {}
    QWidget* widget() override { return m_view; }
    void Navigate(const QString&) override {}
    void GoBack() override {}
    void GoForward() override {}
    void Refresh() override {}
    void scrollToTop() override {}

private:
    QWidget* m_view;
};

}  // namespace ruleweave
