/*
 * Compares text drawn at an angle by RotatedTextCache with the same text written straight by
 * QPainter. The first test paints every case three times on identical backgrounds, once straight
 * and twice through one shared cache, and uses the picture count to show that the first cached
 * drawing adds a picture and the second reuses it. The second test covers CanDraw, the static
 * question whether a painter can be served at all, for which the first test also asks before it
 * calls Draw.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include "gui/graphics/RotatedTextCache.h"

namespace mw::gui {
namespace {

/// A background that blending errors show on: a gradient through colours, half transparent
/// at one end.
QImage MakeBackground()
{
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient gradient(0.0, 0.0, 160.0, 160.0);
    gradient.setColorAt(0.0, QColor(255, 255, 255));
    gradient.setColorAt(0.5, QColor(40, 160, 90));
    gradient.setColorAt(1.0, QColor(20, 40, 200, 128));
    painter.fillRect(image.rect(), gradient);
    return image;
}

/// The largest difference of one channel of one pixel.
int LargestDifference(const QImage& a, const QImage& b)
{
    // Reads the scan lines as QRgb, which needs two images of one size in a 32-bit format, as
    // MakeBackground makes them. The channels are compared as stored, premultiplied by alpha.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
        }
    }
    return largest;
}

class RotatedTextCacheTest : public ::testing::Test {};

/// A text from the cache paints what writing it straight onto the image paints, at any
/// angle, phase, font, colour and antialiasing; the same text drawn again at the same angle
/// and phase takes the kept picture.
TEST_F(RotatedTextCacheTest, DrawsWhatWritingTheTextStraightDraws)
{
    QFont plain = QApplication::font();
    plain.setHintingPreference(QFont::PreferNoHinting);
    QFont large(plain);
    large.setPointSizeF(15.0);
    large.setBold(true);
    QFont hinted = QApplication::font();
    hinted.setHintingPreference(QFont::PreferDefaultHinting);
    // The fraction of `origin` is the phase within a pixel, so 80.25 and 80.75 are quarter phases.
    // Angles are in degrees and turn clockwise on the screen, because y points down: 33.333 makes
    // the text fall and -47.5 makes it rise.
    const struct {
        const char* name;
        QPointF origin;
        double angle;
        QString text;
        QFont font;
        QColor color;
        bool antialiased;
    } cases[] = {
        {"level, on whole pixels", {80.0, 80.0}, 0.0, QStringLiteral("Cut 12"), plain, Qt::black, true},
        {"falling, quarter phases", {80.25, 80.75}, 33.333, QStringLiteral("Cut 12"), plain, Qt::black, true},
        {"rising, half phases", {80.5, 79.5}, -47.5, QStringLiteral("Fill 7 gy"), plain, QColor(200, 0, 0, 140), true},
        {"steep, large bold", {60.75, 100.25}, -89.999, QStringLiteral("Paving"), large, QColor(10, 90, 250), true},
        {"upright", {100.0, 80.5}, 90.0, QStringLiteral("Ditch Ä"), hinted, Qt::darkGreen, true},
        {"without antialiasing", {80.25, 80.25}, 21.125, QStringLiteral("Cut 12"), plain, Qt::black, false},
    };
    // One cache for all cases, so the count is taken anew before each. "Cut 12" comes three times
    // in the same font and colour and must still get its own picture each time, as the angle
    // differs.
    RotatedTextCache cache(8 * 1024 * 1024);
    for (const auto& c : cases) {
        QFontMetrics metrics(c.font);
        const QRect bounds = metrics.boundingRect(QRect(), 0, c.text);
        // Lies in the turned coordinates around the origin, centred on it and ending 2 above it.
        // For bounds of 40 by 15 it runs from -20 to 20 across and from -17 to -2 down.
        const QRectF box(-bounds.width() * 0.5, -bounds.height() - 2.0, bounds.width(), bounds.height());
        const auto paint = [&](bool cached) {
            QImage image = MakeBackground();
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, c.antialiased);
            painter.setRenderHint(QPainter::TextAntialiasing, c.antialiased);
            // A world transform of the caller's that the cache must neither use nor change.
            painter.scale(3.0, 0.5);
            if (cached) {
                EXPECT_TRUE(RotatedTextCache::CanDraw(painter)) << c.name;
                cache.Draw(painter, c.origin, c.angle, box, c.text, c.font, c.color);
                // Draw takes its origin in pixels of the device, so it has to put aside the
                // caller's scale and then restore it exactly.
                EXPECT_EQ(painter.transform(), QTransform::fromScale(3.0, 0.5)) << c.name;
            } else {
                // Turns about the text's own origin first and then moves it into place.
                // setTransform replaces the scale set above, so the straight text too is placed in
                // device pixels.
                QTransform placement;
                placement.translate(c.origin.x(), c.origin.y());
                placement.rotate(c.angle);
                painter.setTransform(placement);
                painter.setFont(c.font);
                painter.setPen(c.color);
                painter.drawText(box, Qt::AlignLeft, c.text);
            }
            // Painting has to be finished before the image is handed out, while the painter is
            // still in scope.
            painter.end();
            return image;
        };
        const QImage straight = paint(false);
        // Guards the comparisons below: if the text left no mark, for instance by falling outside
        // the image, blank pictures would match as well.
        ASSERT_NE(straight, MakeBackground()) << c.name;
        const qsizetype before = cache.GetPictureCount();
        const QImage first = paint(true);
        EXPECT_EQ(cache.GetPictureCount(), before + 1) << c.name;
        const QImage again = paint(true);
        EXPECT_EQ(cache.GetPictureCount(), before + 1) << c.name;
        // The picture holds the colour premultiplied by each pixel's coverage, rounded to
        // 8 bits, before it is blended: one step per channel.
        EXPECT_LE(LargestDifference(first, straight), 1) << c.name;
        // Exactly equal, with no tolerance: both drawings blend the same kept picture at the same
        // place, so no new rounding comes in.
        EXPECT_TRUE(again == first) << c.name;
    }
}

TEST_F(RotatedTextCacheTest, ServesOnlyRasterDevicesDrawnOverAtOnePixelPerPixel)
{
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    QImage dense(20, 20, QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2 one unit of the painter covers two pixels of the image, so a picture kept
    // at one pixel per unit would not fit.
    dense.setDevicePixelRatio(2.0);
    QPicture picture;
    // Each refused case differs from the accepted first one in a single respect: the composition
    // mode, the pixel ratio or the kind of device. A QPicture records drawing commands and has no
    // pixels to blend onto.
    const struct {
        const char* name;
        QPaintDevice* device;
        QPainter::CompositionMode mode;
        bool served;
    } cases[] = {
        {"image", &image, QPainter::CompositionMode_SourceOver, true},
        {"image replaced", &image, QPainter::CompositionMode_Source, false},
        {"image of two pixels per pixel", &dense, QPainter::CompositionMode_SourceOver, false},
        {"recorded picture", &picture, QPainter::CompositionMode_SourceOver, false},
    };
    for (const auto& c : cases) {
        QPainter painter(c.device);
        painter.setCompositionMode(c.mode);
        EXPECT_EQ(RotatedTextCache::CanDraw(painter), c.served) << c.name;
    }
}

}  // namespace
}  // namespace mw::gui
