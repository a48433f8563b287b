/*
 * Checks that StepRaster covers pixels as Qt's painter does, by drawing each case twice over the
 * same background and comparing the pictures. The reference comes from QPainter at 32 times the
 * size, averaged down by RenderSupersampled, so that a pixel holds the share of its area that the
 * shape covers; StepRaster draws directly at the final size. One test strokes staircases from
 * MakeStairs, the other fills bands of pieces. CompareRasters yields the worst channel, which must
 * stay within kTolerance, and a pixel count that only serves the failure message.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ChartTestUtils.h"
#include "charts/StepRaster.h"

namespace mw::charts {
namespace {

constexpr QSize kRasterSize(120, 80);
/// The largest difference of a channel from the reference drawing.
constexpr int kTolerance = 8;

/// A staircase in device pixels: horizontal to each x, then vertical to its y.
std::vector<QPointF> MakeStairs(double x0, double step, const std::vector<double>& ys)
{
    // `ys` must not be empty, as its first height gives the start. n heights yield 2n - 1 corners:
    // x0 5.3, step 12.4 and heights 40.3 and 22.7 give (5.3, 40.3), (17.7, 40.3) and (17.7, 22.7).
    std::vector<QPointF> corners{{x0, ys.front()}};
    for (std::size_t i = 1; i < ys.size(); ++i) {
        const double x = x0 + static_cast<double>(i) * step;
        corners.emplace_back(x, ys[i - 1]);
        corners.emplace_back(x, ys[i]);
    }
    return corners;
}

// Opaque, with a different value in each channel, so that swapped channels or a wrong blend of a
// translucent colour change the result.
const QColor kBackground(250, 240, 200);

QImage MakeBackground()
{
    // The same format as the reference from RenderSupersampled, and the one that the premultiplied
    // colours handed to StepRaster fit.
    QImage image(kRasterSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    return image;
}

QPainterPath MakePath(const std::vector<QPointF>& corners)
{
    QPainterPath path;
    path.moveTo(corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i) {
        path.lineTo(corners[i]);
    }
    return path;
}

/// The largest difference of a channel between the images, and how many pixels differ by more
/// than `small`.
std::pair<int, int> CompareRasters(const QImage& a, const QImage& b, int small)
{
    int largest = 0;
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            // Alpha counts as well: over an opaque background it has to stay 255, even under a
            // translucent pen or fill.
            const int difference = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                             std::abs(p.blue() - q.blue()), std::abs(p.alpha() - q.alpha())});
            largest = std::max(largest, difference);
            count += difference > small ? 1 : 0;
        }
    }
    return {largest, count};
}

TEST(StepRasterTest, AStaircaseStrokeCoversWhatQtsRoundJoinedStrokeCovers)
{
    const std::vector<double> ys = {40.3, 22.7, 22.7, 61.2, 35.5, 36.1, 10.4, 70.9, 50.0};
    const struct {
        const char* name;
        std::vector<QPointF> corners;
        double width;
        QColor color;
    } cases[] = {
        {"thin pen", MakeStairs(5.3, 12.4, ys), 1.0, Qt::darkBlue},
        {"thick pen", MakeStairs(5.3, 12.4, ys), 5.0, Qt::darkBlue},
        {"very thick pen", MakeStairs(9.6, 11.7, ys), 11.0, QColor(200, 30, 30)},
        {"steps narrower than a pixel", MakeStairs(30.2, 0.37, ys), 5.0, Qt::darkGreen},
        {"steps narrower than the pen", MakeStairs(20.5, 3.1, ys), 5.0, Qt::darkGreen},
        {"translucent pen", MakeStairs(5.3, 12.4, ys), 5.0, QColor(0, 0, 255, 100)},
        {"past the edges", MakeStairs(-30.5, 20.2, {-5.0, 30.0, 90.0, 20.0, 20.0, 85.0, 3.0, 40.0}), 5.0,
         Qt::black},
    };
    for (const auto& c : cases) {
        const QPen pen(QBrush(c.color), c.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        const QPainterPath path = MakePath(c.corners);
        const QImage expected = test::RenderSupersampled(kRasterSize, kBackground, 32, [&](QPainter& painter, double scale) {
            QPen large = pen;
            // Only the path is mapped to the large image, the painter itself has no transform, so
            // the pen must be widened by hand: 5 pixels become 160 at scale 32.
            large.setWidthF(pen.widthF() * scale);
            painter.strokePath(QTransform::fromScale(scale, scale).map(path), large);
        });
        QImage drawn = MakeBackground();
        // StrokeSteps takes half the pen's width, 2.5 for a pen of 5, and a premultiplied colour:
        // blue 255 at alpha 100 goes in as blue 100.
        StepRaster(drawn).StrokeSteps(c.corners, c.width / 2.0, qPremultiply(c.color.rgba()));
        const auto [largest, count] = CompareRasters(drawn, expected, 2);
        EXPECT_LE(largest, kTolerance) << c.name << ", " << count << " pixels differ by more than 2";
    }
}

TEST(StepRasterTest, PiecesSharingEdgesFillTheirUnionOnce)
{
    // Pieces side by side, as the band between two staircases: their shared edges inside a
    // pixel neither show a seam nor blend twice.
    const auto makeBand = [](double x0, double step, int count) {
        std::vector<StepRaster::Piece> pieces;
        for (int i = 0; i < count; ++i) {
            const double x = x0 + i * step;
            // The remainders make both edges jump from piece to piece without crossing: y0 stays
            // within 10.3 to 33.8 and y1 within 59.2 to 70.6. Piece 1, for example, runs from
            // 26.75 to 61.1.
            pieces.push_back({x, x + step, 10.3 + (i * 7 % 11) * 2.35, 70.6 - (i * 5 % 7) * 1.9});
        }
        return pieces;
    };
    const struct {
        const char* name;
        std::vector<StepRaster::Piece> pieces;
        QColor color;
    } cases[] = {
        {"opaque", makeBand(3.4, 9.7, 11), QColor(30, 90, 200)},
        {"translucent", makeBand(3.4, 9.7, 11), QColor(30, 90, 200, 204)},
        {"pieces narrower than a pixel", makeBand(20.15, 0.3, 200), QColor(200, 20, 90, 204)},
        {"upside down and past the edges", {{-10.0, 50.2, 90.0, 33.3}, {50.2, 130.0, 60.1, -4.0}},
         QColor(0, 0, 0, 128)},
    };
    for (const auto& c : cases) {
        QPainterPath path;
        // With the winding rule, rectangles that overlap by a rounding error still count as
        // filled; the odd-even rule would leave a gap there.
        path.setFillRule(Qt::WindingFill);
        for (const StepRaster::Piece& piece : c.pieces) {
            // A piece may have y0 below y1, as 90.0 to 33.3 does. Normalizing gives all rectangles
            // the same direction, while FillPieces gets the pieces as they are.
            path.addRect(QRectF(QPointF(piece.x0, piece.y0), QPointF(piece.x1, piece.y1)).normalized());
        }
        const QImage expected = test::RenderSupersampled(kRasterSize, kBackground, 32, [&](QPainter& painter, double scale) {
            painter.fillPath(QTransform::fromScale(scale, scale).map(path), c.color);
        });
        QImage drawn = MakeBackground();
        StepRaster(drawn).FillPieces(c.pieces, qPremultiply(c.color.rgba()));
        const auto [largest, count] = CompareRasters(drawn, expected, 2);
        EXPECT_LE(largest, kTolerance) << c.name << ", " << count << " pixels differ by more than 2";
    }
}

}  // namespace
}  // namespace mw::charts
