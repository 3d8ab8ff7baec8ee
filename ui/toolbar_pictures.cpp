#include "toolbar_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QtMath>

#include "platform/image_list.h"

namespace ruleweave {

namespace {

// Draws with the painter's pen and brush; `window` is the colour behind
// the picture.
using Drawing = void (*)(QPainter&, const QColor& window);

// Straight edges run through pixel centres (x.5), so that a one-pixel
// outline stays sharp at 16 x 16.
void drawArrow(QPainter& painter, bool pointsLeft) {
    QPolygonF arrow;
    arrow << QPointF(1.5, 8) << QPointF(7.5, 2.5) << QPointF(7.5, 5.5) << QPointF(14.5, 5.5)
          << QPointF(14.5, 10.5) << QPointF(7.5, 10.5) << QPointF(7.5, 13.5);
    if (!pointsLeft) {
        for (QPointF& point : arrow) {
            point.setX(16 - point.x());
        }
    }
    painter.drawPolygon(arrow);
}

void drawBack(QPainter& painter, const QColor&) {
    drawArrow(painter, true);
}
void drawForward(QPainter& painter, const QColor&) {
    drawArrow(painter, false);
}

// A third of a circle running clockwise from `fromDegrees`,
// ending in a head that points on along the circle.
void drawCircularArrow(QPainter& painter, const QColor& colour, qreal fromDegrees) {
    const QPointF centre(8, 8);
    const qreal radius = 4.5;
    const qreal sweep = 120;

    QPen stroke(colour, 2.2, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(stroke);
    painter.setBrush(Qt::NoBrush);
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt counts angles anticlockwise; a negative span runs clockwise.
    painter.drawArc(circle, qRound(fromDegrees * 16), qRound(-sweep * 16));

    const qreal end = qDegreesToRadians(fromDegrees - sweep);
    // On screen, y grows downwards.
    const QPointF tip(centre.x() + radius * qCos(end), centre.y() - radius * qSin(end));
    const QPointF outward(qCos(end), -qSin(end));
    const QPointF along(qSin(end), qCos(end));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF()
                        << tip + along * 3.5 << tip + outward * 3.2 << tip - outward * 3.2);
}

void drawReload(QPainter& painter, const QColor&) {
    const QColor colour = painter.pen().color();
    drawCircularArrow(painter, colour, 160);
    drawCircularArrow(painter, colour, 340);
}

// The door shows what lies behind the house.
void drawHome(QPainter& painter, const QColor& window) {
    painter.drawPolygon(QPolygonF() << QPointF(8, 1) << QPointF(15.5, 8.5) << QPointF(0.5, 8.5));
    painter.drawRect(QRectF(2.5, 8.5, 11, 6));
    painter.setBrush(window);
    painter.drawRect(QRectF(6.5, 10.5, 3, 4));
}

// A fill and the outline around it; the reload picture is drawn in the
// outline's colour alone.
struct Colours {
    QColor fill;
    QColor outline;
};

QPixmap picture(Drawing draw, const Colours& colours, const QColor& window) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours.outline, 1));
    painter.setBrush(colours.fill);
    draw(painter, window);
    return pixmap;
}

}  // namespace

// Green on a light window, a lighter green with a still lighter outline on a
// dark one; the greyed pictures stand out less in either.
void drawToolbarPictures(ImageList& images, const QPalette& palette) {
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const bool dark = window.lightness() < 128;
    const Colours normal = dark ? Colours{QColor(0x66, 0xbb, 0x6a), QColor(0xa5, 0xd6, 0xa7)}
                                : Colours{QColor(0x2e, 0x7d, 0x32), QColor(0x1b, 0x4d, 0x1f)};
    const Colours greyed = dark ? Colours{QColor(0x60, 0x60, 0x60), QColor(0x80, 0x80, 0x80)}
                                : Colours{QColor(0xa0, 0xa0, 0xa0), QColor(0x80, 0x80, 0x80)};
    for (const Drawing draw : {&drawBack, &drawForward, &drawReload, &drawHome}) {
        images.add(picture(draw, normal, window));
        images.add(picture(draw, greyed, window));
    }
}

}  // namespace ruleweave
