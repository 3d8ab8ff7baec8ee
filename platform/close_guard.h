#pragma once

#include <QObject>

namespace ruleweave {

// The Close item of a window's system menu: while disabled, the close button
// and the window manager's close do nothing.
class CloseGuard : public QObject {
    Q_OBJECT

public:
    explicit CloseGuard(QWidget* window);

    void setCloseEnabled(bool enabled) { m_closeEnabled = enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_closeEnabled = true;
};

}  // namespace ruleweave
