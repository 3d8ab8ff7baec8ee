#include "toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "platform/image_list.h"

namespace ruleweave {

namespace {

using Drawing = void (*)(QPainter&);

void drawArrow(QPainter& painter, bool pointsLeft) {
    QPolygonF arrow;
    arrow << QPointF(2, 8) << QPointF(8, 2) << QPointF(8, 5.5) << QPointF(14, 5.5)
          << QPointF(14, 10.5) << QPointF(8, 10.5) << QPointF(8, 14);
    if (!pointsLeft) {
        for (QPointF& point : arrow) {
            point.setX(16 - point.x());
        }
    }
    painter.drawPolygon(arrow);
}

void drawBack(QPainter& painter) {
    drawArrow(painter, true);
}
void drawForward(QPainter& painter) {
    drawArrow(painter, false);
}

void drawReload(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    QPen pen = painter.pen();
    pen.setWidthF(2);
    painter.setPen(pen);
    const QRectF circle(3, 3, 10, 10);
    painter.drawArc(circle, 30 * 16, 150 * 16);
    painter.drawArc(circle, 210 * 16, 150 * 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pen.color());
    painter.drawPolygon(QPolygonF() << QPointF(14.5, 2) << QPointF(14.5, 7.5) << QPointF(9, 7.5));
    painter.drawPolygon(QPolygonF() << QPointF(1.5, 14) << QPointF(1.5, 8.5) << QPointF(7, 8.5));
}

void drawHome(QPainter& painter) {
    painter.drawPolygon(QPolygonF() << QPointF(8, 1.5) << QPointF(15, 8) << QPointF(1, 8));
    painter.drawRect(QRectF(3, 8, 10, 6.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(6.5, 10, 3, 4.5));
}

QPixmap picture(Drawing draw, const QColor& fill, const QColor& outline) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    draw(painter);
    return pixmap;
}

}  // namespace

void drawToolbarPictures(ImageList& images) {
    const QColor fill(0x2e, 0x7d, 0x32);
    const QColor outline(0x1b, 0x4d, 0x1f);
    const QColor grey(0xa0, 0xa0, 0xa0);
    const QColor greyOutline(0x80, 0x80, 0x80);
    for (const Drawing draw : {&drawBack, &drawForward, &drawReload, &drawHome}) {
        images.add(picture(draw, fill, outline));
        images.add(picture(draw, grey, greyOutline));
    }
}

}  // namespace ruleweave
