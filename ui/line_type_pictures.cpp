/*
 * Paints a miniature table in black on white. The requested size is first turned into a grid of
 * line positions, and the line type then picks solid rules or a pattern of separate strokes. Both
 * styles end in the same two helpers, which fill rectangles centred on grid positions.
 */
#include "line_type_pictures.h"

#include <QPainter>

namespace ruleweave {

namespace {

constexpr int kHeavy = 3;
constexpr int kLight = 1;
constexpr int kInset = 4;

// The table's lines: three columns of x and three rows of y, outer ones first.
struct Grid {
    int x[3];
    int y[3];
};

// The last pixel is at size - 1, so a width of 41 gives columns 4, 20 and 36.
Grid gridFor(const QSize& size) {
    const int left = kInset;
    const int right = size.width() - 1 - kInset;
    const int top = kInset;
    const int bottom = size.height() - 1 - kInset;
    return {{left, (left + right) / 2, right}, {top, (top + bottom) / 2, bottom}};
}

// Lines `thickness` pixels wide, centred on the given row or column.
void horizontal(QPainter& painter, int y, int x0, int x1, int thickness) {
    // The length grows by the thickness so that lines meeting at a corner fill it: 4 to 36 at
    // thickness 3 covers pixels 3 to 37, and at thickness 1 exactly 4 to 36.
    painter.fillRect(x0 - thickness / 2, y - thickness / 2, x1 - x0 + thickness, thickness,
                     Qt::black);
}

void vertical(QPainter& painter, int x, int y0, int y1, int thickness) {
    painter.fillRect(x - thickness / 2, y0 - thickness / 2, thickness, y1 - y0 + thickness,
                     Qt::black);
}

void drawRuled(QPainter& painter, const Grid& grid, int outer, int inner) {
    horizontal(painter, grid.y[1], grid.x[0], grid.x[2], inner);
    vertical(painter, grid.x[1], grid.y[0], grid.y[2], inner);
    for (const int y : {grid.y[0], grid.y[2]}) {
        horizontal(painter, y, grid.x[0], grid.x[2], outer);
    }
    for (const int x : {grid.x[0], grid.x[2]}) {
        vertical(painter, x, grid.y[0], grid.y[2], outer);
    }
}

// "+" at every corner and crossing, "-" dashes along the rows and "|" bars
// down the columns, as the ASCII table is drawn.
void drawAscii(QPainter& painter, const Grid& grid) {
    constexpr int arm = 3;
    constexpr int dash = 3;
    constexpr int bar = 4;
    constexpr int gap = 2;
    for (const int y : grid.y) {
        for (int i = 0; i < 2; ++i) {
            // A dash is drawn only if it fits whole, clear of the arms of both crossings. Between
            // columns 4 and 20 the first covers 9 to 11; the next, from 14, would pass the limit
            // of 15 and is dropped.
            for (int x = grid.x[i] + arm + gap; x + dash <= grid.x[i + 1] - arm - gap + 1;
                 x += dash + gap) {
                horizontal(painter, y, x, x + dash - 1, kLight);
            }
        }
    }
    for (const int x : grid.x) {
        for (int i = 0; i < 2; ++i) {
            for (int y = grid.y[i] + arm + gap; y + bar <= grid.y[i + 1] - arm - gap + 1;
                 y += bar + gap) {
                vertical(painter, x, y, y + bar - 1, kLight);
            }
        }
    }
    for (const int x : grid.x) {
        for (const int y : grid.y) {
            // The arms reach 3 pixels past the outer lines, which fits within kInset and leaves
            // one pixel of margin.
            horizontal(painter, y, x - arm, x + arm, kLight);
            vertical(painter, x, y - arm, y + arm, kLight);
        }
    }
}

}  // namespace

QPixmap drawLineTypePicture(int lineType, const QSize& size) {
    QPixmap picture(size);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const Grid grid = gridFor(size);
    switch (lineType) {
        case 1:
            drawRuled(painter, grid, kHeavy, kHeavy);
            break;
        case 2:
            drawRuled(painter, grid, kLight, kLight);
            break;
        case 3:
            drawRuled(painter, grid, kHeavy, kLight);
            break;
        // Type 4 and any value outside 1 to 3 get the ASCII picture.
        default:
            drawAscii(painter, grid);
            break;
    }
    return picture;
}

}  // namespace ruleweave
