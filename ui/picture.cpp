#include "picture.h"

#include <QMouseEvent>

namespace ruleweave {

Picture::Picture(const QPixmap& pixmap, QWidget* parent) : QLabel(parent) {
    setPixmap(pixmap);
    setFixedSize(pixmap.size());
}

void Picture::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

// A click is a press and a release of the left button on the picture.
void Picture::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    event->accept();
}

}  // namespace ruleweave
