/*
 * Paints the same path twice over a striped background through PaintFadedPath, with its last flag
 * on and off, and demands identical pixels. The cases vary pen, fill, opacity and the three
 * factors, so that the shortcut for flat fills is held to the result of the gradients. Each
 * picture starts from a fresh background, which makes the two comparable.
 */
#include <string>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "gui/schedule/TimeLocationTask.h"

namespace mw::gui {
namespace {

/// A background of stripes in several colours, so that a translucent fill shows what it
/// blends with.
QImage MakeBackground()
{
    QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QColor stripes[] = {QColor(200, 30, 40), QColor(20, 120, 220, 128), QColor(250, 250, 10)};
    // Stripes are 3 pixels wide with 3 white pixels between them. The colour changes with each
    // stripe: x = 0, 6 and 12 take the three colours in turn and x = 18 starts again.
    for (int x = 0; x < image.width(); x += 6) {
        painter.fillRect(QRect(x, 0, 3, image.height()), stripes[(x / 6) % 3]);
    }
    return image;
}

QImage Paint(const QPainterPath& path, const QPen& pen, const QColor& color, const double (&factors)[3],
             double opacity, bool solidWhereFlat)
{
    QImage image = MakeBackground();
    QPainter painter(&image);
    painter.setOpacity(opacity);
    // The limits 3.25 and 41.5 are the top and bottom of the first two rectangles in Ranges(), as
    // 3.25 + 38.25 = 41.5.
    PaintFadedPath(painter, path, pen, color, factors, 3.25, 41.5, solidWhereFlat);
    return image;
}

QPainterPath Ranges()
{
    QPainterPath path;
    path.addRect(QRectF(4.0, 3.25, 20.0, 38.25));
    path.addRect(QRectF(30.5, 3.25, 12.25, 38.25));
    // Lies strictly inside those limits, from 10.6 to 30.8, and has fractional edges on every
    // side.
    path.addRect(QRectF(47.3, 10.6, 9.4, 20.2));
    return path;
}

QPainterPath Slant()
{
    // A closed four-sided shape with no horizontal or vertical edge, so each side is drawn
    // slanted.
    QPainterPath path;
    path.moveTo(5.0, 4.0);
    path.lineTo(58.7, 9.2);
    path.lineTo(40.1, 44.9);
    path.lineTo(3.3, 30.0);
    path.closeSubpath();
    return path;
}

// The plain brush and pen of an unfaded item paint exactly the pixels of the gradients they
// stand for, and a fade is painted as before whatever is asked.
TEST(TimeLocationFadeTest, APlainBrushAndPenPaintWhatTheFlatGradientsPaint)
{
    struct Case {
        std::string name;
        QPainterPath path;
        QPen pen;
        QColor color;
        double factors[3];
        double opacity;
    };
    QPen dashed(QColor(10, 80, 30), 2.0, Qt::DashLine);
    QPen wide(QColor(120, 20, 160), 3.5);
    wide.setJoinStyle(Qt::RoundJoin);
    // The first eight cases have equal factors, where the flag may choose a plain brush; the last
    // two have unequal ones, where it must make no difference.
    const Case cases[] = {
        {"opaque, thin pen", Ranges(), QPen(QColor(30, 30, 30)), QColor(90, 160, 200), {1.0, 1.0, 1.0}, 1.0},
        {"opaque, cosmetic pen", Ranges(), QPen(QColor(200, 0, 0), 0.0), QColor(255, 200, 0), {1.0, 1.0, 1.0}, 1.0},
        {"opaque, dashed pen", Slant(), dashed, QColor(40, 40, 200), {1.0, 1.0, 1.0}, 1.0},
        {"opaque, wide pen", Slant(), wide, QColor(0, 200, 120), {1.0, 1.0, 1.0}, 1.0},
        {"translucent pen colour", Ranges(), QPen(QColor(30, 30, 30, 90)), QColor(90, 160, 200), {1.0, 1.0, 1.0}, 1.0},
        {"no pen", Ranges(), QPen(Qt::NoPen), QColor(90, 160, 200), {1.0, 1.0, 1.0}, 1.0},
        {"translucent fill", Ranges(), QPen(QColor(30, 30, 30)), QColor(90, 160, 200, 100), {1.0, 1.0, 1.0}, 1.0},
        {"painter opacity", Slant(), wide, QColor(0, 200, 120), {1.0, 1.0, 1.0}, 0.6},
        {"start only", Ranges(), QPen(QColor(30, 30, 30)), QColor(90, 160, 200), {1.0, 0.5, 0.0}, 1.0},
        {"duration only", Slant(), dashed, QColor(40, 40, 200), {0.0, 1.0, 0.0}, 1.0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QImage plain = Paint(test.path, test.pen, test.color, test.factors, test.opacity, true);
        const QImage faded = Paint(test.path, test.pen, test.color, test.factors, test.opacity, false);
        // Guards against a hollow match: two pictures on which nothing was painted would also be
        // equal.
        EXPECT_NE(plain, MakeBackground());
        EXPECT_EQ(plain, faded);
    }
}

}  // namespace
}  // namespace mw::gui
