// Painting through the device must reach the target as a picture recorded and played there
// would: the same pixels, at the screen's resolution and at higher ones.

#include <functional>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPixmap>

#include <gtest/gtest.h>

#include "gui/foundation/PlayThroughDevice.h"

namespace mw::gui::test {
namespace {

using Drawing = std::function<void(QPainter&)>;

/// The target: white, at `scale` times the picture's resolution, with a transform and a clip
/// of its own that the drawing starts from.
QImage MakeTarget(int scale)
{
    // An empty picture is made just to ask for its logical resolution, the base that the scale
    // multiplies. At 96 dpi and scale 3 the image is 720 by 480 with 288 / 0.0254 = 11338.58, set
    // as 11339 dots per metre.
    const QPicture picture;
    QImage image(240 * scale, 160 * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(qRound(picture.logicalDpiX() * scale / 0.0254));
    image.setDotsPerMeterY(qRound(picture.logicalDpiY() * scale / 0.0254));
    // A new QImage has undefined pixels, so without the fill two equal drawings could compare
    // unequal.
    image.fill(Qt::white);
    return image;
}

// Both ways must start from exactly this state, or the images differ for reasons outside the
// device. The offset of 7.5 falls between pixels at scale 1, so a lost or rounded translation
// shows in the result. The magenta pen marks the line drawn at the end.
void PrepareTarget(QPainter& target, int scale)
{
    target.translate(7.5 * scale, 5.0 * scale);
    target.setClipRect(QRectF(0, 0, 220.0 * scale, 140.0 * scale), Qt::IntersectClip);
    target.setPen(Qt::magenta);
}

QImage ThroughPicture(const Drawing& draw, int scale)
{
    QPicture picture;
    {
        // The painter's end finishes the recording; the picture must not be played before that.
        QPainter painter(&picture);
        draw(painter);
    }
    QImage image = MakeTarget(scale);
    QPainter target(&image);
    PrepareTarget(target, scale);
    target.drawPicture(0, 0, picture);
    // What follows the playing sees the target's own state again.
    target.drawLine(0, 0, 30, 0);
    return image;
}

// Mirrors ThroughPicture step by step, with the device in place of recording and playing. A change
// to one of the two functions has to be made in the other as well.
QImage ThroughDevice(const Drawing& draw, int scale)
{
    QImage image = MakeTarget(scale);
    QPainter target(&image);
    PrepareTarget(target, scale);
    {
        // The inner painter is declared after the device, so it ends first and the device goes
        // next, both before the target paints again. The closing line then shows a pen, transform
        // or clip left behind by the drawing.
        PlayThroughDevice device(target);
        QPainter painter(&device);
        draw(painter);
    }
    target.drawLine(0, 0, 30, 0);
    return image;
}

// Colour and alpha vary over columns and rows, so a shifted, mirrored or wrongly cropped copy
// changes pixels. Alpha runs from 40 to 40 + 13 * 15 = 235, which stays below 255 and keeps every
// pixel translucent.
QImage MakeTranslucentImage()
{
    QImage image(16, 12, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, QColor(17 * x % 256, 29 * y % 256, 200, 40 + 13 * x));
        }
    }
    return image;
}

// The drawing is called several times for each scale, so it must paint the same on every call and
// keep no state between calls.
struct Case {
    const char* name;
    Drawing draw;
};

TEST(PlayThroughDeviceTest, DrawsThePixelsOfAPlayedPicture)
{
    const Case cases[] = {
        {"lines and rectangles",
         [](QPainter& p) {
             p.setPen(QPen(Qt::darkGreen, 2.5, Qt::DashLine));
             p.drawLine(QPointF(3.25, 4), QPointF(150, 90.5));
             p.setBrush(QColor(200, 30, 30, 128));
             p.drawRect(QRectF(10.5, 20.25, 60, 33.3));
             // The temporary vector lives until the end of the whole statement, so its data stays
             // valid during the call.
             p.drawRects(std::vector<QRect>{{80, 10, 20, 20}, {110, 12, 5, 40}}.data(), 2);
             // Width 0 makes the pen cosmetic: the point stays one pixel wide where the pen of 2.5
             // grows with the scale.
             p.setPen(QPen(Qt::black, 0));
             p.drawPoint(200, 100);
         }},
        {"ellipses, polygons and paths with antialiasing",
         [](QPainter& p) {
             p.setRenderHint(QPainter::Antialiasing);
             p.setBrush(Qt::blue);
             p.drawEllipse(QRectF(5, 5, 70.5, 40));
             // The star's edges cross each other, so the two fill rules differ: odd-even leaves
             // the middle empty and winding fills it. The shift by 90 sets the second star apart
             // from the first.
             const QPointF star[] = {{100, 10}, {130, 90}, {60, 40}, {140, 40}, {70, 90}};
             p.drawPolygon(star, 5, Qt::OddEvenFill);
             p.translate(90, 0);
             p.drawPolygon(star, 5, Qt::WindingFill);
             p.drawPolyline(star, 5);
             QPainterPath path;
             path.moveTo(0, 100);
             path.cubicTo(30, 60, 60, 140, 100, 100);
             path.closeSubpath();
             p.setBrush(QBrush(Qt::red, Qt::Dense4Pattern));
             p.drawPath(path);
         }},
        {"texts in fonts and transforms",
         [](QPainter& p) {
             // Where this font is not installed Qt substitutes another, the same for both images,
             // so the comparison still holds.
             QFont font(QStringLiteral("DejaVu Sans"));
             font.setPointSizeF(9.5);
             p.setFont(font);
             p.drawText(QPointF(4.5, 14), QStringLiteral("Task 12 \u2013 3 Mar 2024"));
             font.setBold(true);
             font.setUnderline(true);
             p.setFont(font);
             p.drawText(QRectF(0, 20, 120, 40), Qt::AlignCenter, QStringLiteral("Section 1\ntwo lines"));
             // Opaque mode paints the background behind the text, so the extent of the text counts
             // as well as its glyphs. The string mixes writing directions.
             p.setBackgroundMode(Qt::OpaqueMode);
             p.setBackground(Qt::yellow);
             font.setUnderline(false);
             // A size in pixels replaces the one in points, so both ways of giving a font size
             // pass through the device.
             font.setPixelSize(13);
             p.setFont(font);
             p.drawText(10, 80, QStringLiteral("opaque \u05e2\u05d1\u05e8\u05d9\u05ea mixed"));
             p.setBackgroundMode(Qt::TransparentMode);
             p.rotate(-20);
             p.scale(1.3, 0.9);
             p.drawText(20, 130, QStringLiteral("turned"));
         }},
        {"images and pixmaps",
         [](QPainter& p) {
             const QImage image = MakeTranslucentImage();
             p.drawImage(QPointF(3, 3), image);
             // Part of the image, 10 by 8, is stretched by 5 across and 4.625 down. This happens
             // before smooth scaling is turned on, so both kinds of scaling are compared.
             p.drawImage(QRectF(30, 5, 50, 37), image, QRectF(2, 2, 10, 8));
             p.setRenderHint(QPainter::SmoothPixmapTransform);
             p.drawPixmap(QRectF(90, 5, 40, 30), QPixmap::fromImage(image), QRectF(0, 0, 16, 12));
             // The tiles start at an offset inside the image, so the first column and row are cut.
             p.drawTiledPixmap(QRectF(10, 60, 100, 50), QPixmap::fromImage(image), QPointF(3, 1));
         }},
        {"clips, opacity and composition",
         [](QPainter& p) {
             p.setClipRect(QRect(10, 10, 100, 60));
             p.fillRect(QRect(0, 0, 240, 160), QColor(0, 128, 0));
             QPainterPath round;
             round.addEllipse(QRectF(40, 20, 120, 100));
             p.translate(5.5, 3);
             // The path replaces the rectangle instead of narrowing it, and it is set after the
             // translation, so it must be placed by the transform in force at that moment.
             p.setClipPath(round, Qt::ReplaceClip);
             p.setOpacity(0.4);
             p.fillRect(QRectF(0, 0, 240, 160), Qt::red);
             p.setClipRegion(QRegion(150, 90, 40, 40), Qt::ReplaceClip);
             p.setOpacity(1.0);
             // Multiplying by cyan removes red and keeps green and blue, so the result depends on
             // what the target already holds.
             p.setCompositionMode(QPainter::CompositionMode_Multiply);
             p.fillRect(QRect(140, 80, 60, 60), Qt::cyan);
             // The last rectangle lies outside the clips set before and appears only if the
             // clipping is really turned off.
             p.setClipping(false);
             p.setCompositionMode(QPainter::CompositionMode_SourceOver);
             p.fillRect(QRect(200, 0, 30, 30), Qt::darkYellow);
         }},
    };
    for (const Case& test : cases) {
        for (const int scale : {1, 3}) {
            // Each call paints a fresh target, so nothing carries over between drawings or scales.
            // The pixels must match exactly, without a tolerance.
            const QImage expected = ThroughPicture(test.draw, scale);
            const QImage actual = ThroughDevice(test.draw, scale);
            EXPECT_TRUE(actual == expected) << test.name << " at " << scale << " times the resolution";
            // A drawing that reached neither would compare equal too.
            EXPECT_FALSE(expected == ThroughPicture([](QPainter&) {}, scale)) << test.name;
        }
    }
}

}  // namespace
}  // namespace mw::gui::test
