#pragma once

#include <QLabel>

namespace ruleweave {

// A picture that sizes itself to its pixmap and reports a click on it.
class Picture : public QLabel {
    Q_OBJECT

public:
    explicit Picture(const QPixmap& pixmap, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace ruleweave
