// The toolbar's pictures stand out from the window on a light palette and
// on a dark one.
#include <QImage>
#include <QPalette>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/image_list.h"
#include "ui/toolbar_pictures.h"

namespace ruleweave::test {

namespace {

// Relative luminance and contrast ratio as accessibility guidelines define
// them: 1 for equal colours, 21 for black on white.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// How a picture stands out from `window`: the median contrast of its opaque
// pixels, so neither a stray edge pixel nor the door of the house decides.
double standsOut(const QPixmap& picture, const QColor& window) {
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<double> contrasts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255) {
                contrasts.push_back(contrast(pixel, window));
            }
        }
    }
    if (contrasts.empty()) {
        return 0;
    }
    std::nth_element(contrasts.begin(), contrasts.begin() + contrasts.size() / 2, contrasts.end());
    return contrasts[contrasts.size() / 2];
}

}  // namespace

class ToolbarPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void picturesStandOutFromTheWindow_data() {
        QTest::addColumn<QColor>("window");
        QTest::newRow("light") << QColor(0xef, 0xef, 0xef);
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("dark") << QColor(0x20, 0x22, 0x24);
        QTest::newRow("black") << QColor(Qt::black);
    }
    void picturesStandOutFromTheWindow() {
        QFETCH(QColor, window);
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        ImageList images(16, 16);

        drawToolbarPictures(images, palette);

        QCOMPARE(images.count(), 8);
        const char* const names[] = {"back", "forward", "reload", "home"};
        for (int picture = 0; picture < 4; ++picture) {
            const double normal = standsOut(images.at(2 * picture), window);
            const double greyed = standsOut(images.at(2 * picture + 1), window);
            // Graphics a user must make out: at least 3:1 against what
            // lies behind them. A greyed picture is fainter, yet still seen.
            QVERIFY2(normal >= 3.0,
                     qPrintable(QStringLiteral("%1: %2").arg(names[picture]).arg(normal)));
            QVERIFY2(greyed >= 1.5 && greyed < normal,
                     qPrintable(QStringLiteral("%1 greyed: %2").arg(names[picture]).arg(greyed)));
        }
    }
};

}  // namespace ruleweave::test

QTEST_MAIN(ruleweave::test::ToolbarPicturesTest)
#include "toolbar_pictures_test.moc"
