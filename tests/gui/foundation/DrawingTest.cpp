/*
 * Checks the drawing and geometry helpers by painting on small white images and reading the pixels
 * back, or by comparing path elements, rectangles and colours with values worked out by hand.
 * GetInkBox and GetTextBox reduce a picture to the rectangle that was painted, so position and
 * size can be tested without comparing whole pictures. The text and pixmap tests use no fixture,
 * yet Qt needs a running QGuiApplication for fonts and pixmaps, so one has to exist before they
 * start. Tolerances of a pixel or two absorb rounding and antialiasing.
 */
#include <cmath>
#include <stdexcept>

#include <QBuffer>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gui/foundation/Drawing.h"
#include "utils/Numeric.h"

namespace mw::gui {
namespace {

QImage MakeCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the fill makes white mean "nothing drawn", on which
    // GetInkBox relies.
    image.fill(Qt::white);
    return image;
}

/// The bounding box of the pixels that differ from white.
QRect GetInkBox(const QImage& image)
{
    // The box starts out null, and uniting a null rectangle with a pixel gives that pixel. An
    // untouched image therefore returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

/// The bounding box of the light pixels on the red of a text image (white text, antialiased).
QRect GetTextBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Red is 255 in the background and in white text alike, so green tells them apart: 0
            // against 255. The threshold leaves out faint edge pixels.
            if (qGreen(image.pixel(x, y)) > 40) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// A fixed family and size keep the measurements independent of the application's default font.
QFont TestFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    return font;
}

TEST(DrawingTest, DrawTextAnchorsByAlignment)
{
    // The expected anchor is a function of the reported rectangle, because its size depends on the
    // font; with flags 0 the anchor is the bottom left corner.
    struct Case {
        int flags;
        QPointF (*anchorOf)(const QRectF&);
    };
    const Case cases[] = {
        {Qt::AlignCenter, [](const QRectF& r) { return r.center(); }},
        {0, [](const QRectF& r) { return r.bottomLeft(); }},
        {Qt::AlignRight | Qt::AlignTop, [](const QRectF& r) { return r.topRight(); }},
        {Qt::AlignHCenter | Qt::AlignBottom, [](const QRectF& r) { return QPointF(r.center().x(), r.bottom()); }},
        {Qt::AlignLeft | Qt::AlignVCenter, [](const QRectF& r) { return QPointF(r.left(), r.center().y()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        QImage image = MakeCanvas(200, 200);
        QPainter painter(&image);
        painter.setFont(TestFont());
        QRectF bounds;
        DrawText(painter, 100.0, 100.0, c.flags, QStringLiteral("Station"), &bounds);
        // An empty rectangle at the anchor would pass the position checks below, so the width is
        // tested first.
        EXPECT_GT(bounds.width(), 10.0);
        const QPointF anchor = c.anchorOf(bounds);
        EXPECT_NEAR(anchor.x(), 100.0, 1.0);
        EXPECT_NEAR(anchor.y(), 100.0, 1.0);
        // Painting has to be finished before the pixels are read.
        painter.end();
        // The text is really drawn where the rectangle says.
        EXPECT_TRUE(bounds.adjusted(-1, -1, 1, 1).contains(GetInkBox(image)));
    }
}

TEST(DrawingTest, FittedTextTurnsInATallNarrowRectangle)
{
    const QString label = QStringLiteral("Embankment");
    QImage image = MakeCanvas(60, 300);
    QPainter painter(&image);
    painter.setFont(TestFont());
    painter.setPen(Qt::black);
    // The rectangle is 30 wide and 280 high, so the label has to run along the height. White as
    // the last colour leaves no ink, so it does not widen the measured box.
    DrawFittedText(painter, QRectF(10, 10, 30, 280), label, Qt::blue, Qt::white);
    painter.end();
    const QRect frame = GetInkBox(image);
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_GT(frame.height(), 2 * frame.width());
    // The box must keep 2 pixels clear on all sides: it starts at 10 + 2 and is at most 30 - 4 =
    // 26 wide and 280 - 4 = 276 high.
    EXPECT_TRUE(QRect(12, 12, 26, 276).contains(frame));
}

TEST(DrawingTest, FittedTextThatFitsKeepsTheFontSize)
{
    const QString label = QStringLiteral("Cut 12");
    const QFont font = TestFont();
    QImage image = MakeCanvas(400, 200);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Neither colour is white, so the ink covers the whole box and its size can be measured.
    DrawFittedText(painter, QRectF(0, 0, 400, 200), label, QColor(0, 0, 255), QColor(255, 255, 0));
    painter.end();
    // The box is the natural text box (never enlarged) centred in the rectangle.
    const QRect natural = GetTextRect(label, font, Qt::AlignCenter);
    const QRect box = GetInkBox(image);
    EXPECT_NEAR(box.width(), natural.width(), 2);
    EXPECT_NEAR(box.height(), natural.height(), 2);
    EXPECT_NEAR(box.center().x(), 200, 2);
    EXPECT_NEAR(box.center().y(), 100, 2);
}

TEST(DrawingTest, FittedTextDrawsNothingWithoutRoom)
{
    QImage image = MakeCanvas(50, 50);
    QPainter painter(&image);
    // Black is used for both colours, so anything painted would show. The first rectangle is too
    // narrow at 4, and the second has room but no text.
    DrawFittedText(painter, QRectF(10, 10, 4, 30), QStringLiteral("Label"), Qt::black, Qt::black);
    DrawFittedText(painter, QRectF(10, 10, 30, 30), QString(), Qt::black, Qt::black);
    painter.end();
    EXPECT_TRUE(GetInkBox(image).isEmpty());
}

TEST(DrawingTest, RoundedPathCutsCornersWithQuarterCircles)
{
    // With radius 2 the corner at (10, 0) is replaced by an arc from (8, 0) to (10, 2). The
    // element before the last is thus the end of the arc, and the last one is the end of the path.
    const QPainterPath path = MakeRoundedPath({{0, 0}, {10, 0}, {10, 10}}, 2);
    ASSERT_GE(path.elementCount(), 4);
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(8, 0));
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 2)), QPointF(10, 2));
    EXPECT_EQ(QPointF(path.elementAt(path.elementCount() - 1)), QPointF(10, 10));
    // The arc bends around the centre (8, 2): its middle lies near the corner, not away from it.
    const QPointF middle(8 + std::sqrt(2.0), 2 - std::sqrt(2.0));
    double nearest = 1e9;
    // The path is flattened to polygons so that points on the curve itself can be measured. An arc
    // bent the other way would stay more than 1 away from the middle.
    for (const QPolygonF& polygon : path.toSubpathPolygons()) {
        for (const QPointF& point : polygon) {
            nearest = std::min(nearest, QLineF(point, middle).length());
        }
    }
    EXPECT_LT(nearest, 0.3);
}

TEST(DrawingTest, RoundedPathLimitsRadiusAndKeepsStraightRuns)
{
    // Both segments are 10 long, so the radius of 20 is cut to half of that, and the arc runs from
    // (5, 0) to (10, 5).
    const QPainterPath cut = MakeRoundedPath({{0, 0}, {10, 0}, {10, 10}}, 20);
    EXPECT_EQ(QPointF(cut.elementAt(1)), QPointF(5, 0));
    EXPECT_EQ(QPointF(cut.elementAt(cut.elementCount() - 2)), QPointF(10, 5));

    // The middle point lies on a straight run, so it stays a plain line element without an arc.
    const QPainterPath straight = MakeRoundedPath({{0, 0}, {10, 0}, {20, 0}}, 2);
    ASSERT_EQ(straight.elementCount(), 3);
    EXPECT_TRUE(straight.elementAt(1).isLineTo());
    EXPECT_EQ(QPointF(straight.elementAt(1)), QPointF(10, 0));

    EXPECT_TRUE(MakeRoundedPath({{1, 1}}, 2).isEmpty());
    // The message is checked as well as the type, so the exception is caught by hand; FAIL covers
    // the case that nothing is thrown.
    try {
        // These points lie on one slanted line. There is no corner to round, yet the slanted
        // segments are refused.
        MakeRoundedPath({{0, 0}, {10, 5}, {20, 10}}, 2);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "MakeRoundedPath: invalid points");
    }
}

TEST(DrawingTest, ArrowHeadPointsAlongTheLastRealSegment)
{
    // The last segment has no length, so the direction comes from the one before it. The tip sits
    // on the end point, and the other corners lie 2 back and 2 to either side: (8, -2) and (8, 2).
    const QPainterPath head = MakeArrowHead({{0, 0}, {10, 0}, {10, 0}}, 2);
    const QPolygonF polygon = head.toFillPolygon();
    ASSERT_GE(polygon.size(), 3);
    EXPECT_EQ(polygon[0], QPointF(10, 0));
    EXPECT_EQ(polygon[1], QPointF(8, -2));
    EXPECT_EQ(polygon[2], QPointF(8, 2));

    // Here y grows downwards, so the arrow points up from (0, 0) to (0, -5), and its base lies 1
    // behind the tip at y = -4.
    const QPolygonF up = MakeArrowHead({{0, 0}, {0, -5}}, 1).toFillPolygon();
    EXPECT_NEAR(up[1].x(), -1, 1e-9);
    EXPECT_NEAR(up[1].y(), -4, 1e-9);

    // Points that all coincide give no direction, so the head is empty, as it is for a single
    // point.
    EXPECT_TRUE(MakeArrowHead({{3, 3}, {3, 3}}, 2).isEmpty());
    EXPECT_TRUE(MakeArrowHead({{3, 3}}, 2).isEmpty());
}

QImage FillSquares(const std::vector<QRectF>& squares, Qt::BrushStyle style, double lineWidth)
{
    QImage image = MakeCanvas(120, 60);
    QPainter painter(&image);
    // Without an outline, only the pattern itself marks the picture.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, style));
    for (const QRectF& square : squares) {
        // Each shape is drawn in its own coordinates, as items of a view are.
        painter.save();
        painter.translate(square.topLeft());
        QPainterPath path;
        path.addRect(QRectF(QPointF(0, 0), square.size()));
        FillPathWithPattern(painter, path, lineWidth);
        painter.restore();
    }
    return image;
}

TEST(DrawingTest, HatchesOfNeighboursLineUp)
{
    for (const Qt::BrushStyle style : {Qt::BDiagPattern, Qt::DiagCrossPattern}) {
        SCOPED_TRACE(style);
        // The same area is filled once as a whole and once as two halves that meet at x = 7 + 50 =
        // 57. The halves have different origins, so the lines meet just when the pattern does not
        // start anew at the corner of a shape.
        const QImage whole = FillSquares({QRectF(7, 5, 100, 50)}, style, 1);
        const QImage halves = FillSquares({QRectF(7, 5, 50, 50), QRectF(57, 5, 50, 50)}, style, 1);
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y) {
            for (int x = 0; x < whole.width(); ++x) {
                differing += whole.pixel(x, y) != halves.pixel(x, y) ? 1 : 0;
            }
        }
        // Only antialiased edge pixels at the seam may differ.
        EXPECT_LT(differing, 60);
        // Two blank pictures would be equal too, so there has to be some ink.
        EXPECT_FALSE(GetInkBox(whole).isEmpty());
    }
}

TEST(DrawingTest, BackwardDiagonalDrawsOnlyRisingLines)
{
    const QImage image = FillSquares({QRectF(10, 10, 40, 40)}, Qt::BDiagPattern, 1);
    // Antialiased pixels are grey; the middle of the range decides whether one counts as part of a
    // line.
    const auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    int inked = 0;
    int alongRising = 0;
    int alongFalling = 0;
    // The scan stays 5 pixels inside the square, so neither its edges nor the neighbours looked up
    // below reach past it.
    for (int y = 15; y < 45; ++y) {
        for (int x = 15; x < 45; ++x) {
            if (dark(x, y)) {
                ++inked;
                // Image rows grow downwards, so the next pixel of a rising line is one to the
                // right and one row up.
                alongRising += dark(x + 1, y - 1) ? 1 : 0;
                alongFalling += dark(x + 1, y + 1) ? 1 : 0;
            }
        }
    }
    ASSERT_GT(inked, 50);
    EXPECT_GT(alongRising, inked * 8 / 10);
    // Lines more than a pixel thick have some dark neighbours in the falling direction as well, so
    // this count is limited and not expected to be 0.
    EXPECT_LT(alongFalling, inked / 2);
}

TEST(DrawingTest, SolidBrushFillsAndOtherHatchesAreRefused)
{
    const QImage solid = FillSquares({QRectF(10, 10, 20, 20)}, Qt::SolidPattern, 1);
    EXPECT_EQ(solid.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(solid.pixel(5, 5), qRgb(255, 255, 255));
    // Brush styles that FillPathWithPattern does not support raise an error instead of leaving the
    // shape blank.
    EXPECT_THROW(FillSquares({QRectF(10, 10, 20, 20)}, Qt::CrossPattern, 1), std::runtime_error);
    EXPECT_THROW(FillSquares({QRectF(10, 10, 20, 20)}, Qt::Dense4Pattern, 1), std::runtime_error);
}

TEST(DrawingTest, QuadImageCornersLandOnTheQuad)
{
    // Four different colours show where each corner of the image ends up, so a turned or mirrored
    // result cannot pass by chance.
    QImage source(2, 2, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 255, 0));
    source.setPixel(1, 1, qRgb(0, 0, 255));
    source.setPixel(0, 1, qRgb(255, 255, 0));
    QImage image = MakeCanvas(100, 100);
    QPainter painter(&image);
    // The quad turns the image by a quarter: its top-left corner lands at the right top.
    DrawQuadImage(painter, QPolygonF({QPointF(90, 10), QPointF(90, 90), QPointF(10, 90), QPointF(10, 10)}), source);
    painter.end();
    // Each source pixel covers a field of about 40 by 40; the samples lie well inside these
    // fields, away from the borders where colours could blend.
    EXPECT_EQ(image.pixel(80, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(80, 80), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(20, 80), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 255, 0));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));

    QPainter other(&image);
    try {
        // A quad needs exactly four points; three make the check fail, and the error carries the
        // text of the condition.
        DrawQuadImage(other, QPolygonF({QPointF(0, 0), QPointF(1, 0), QPointF(1, 1)}), source);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "quad.size() == 4");
    }
}

TEST(DrawingTest, ClosestPathPercentage)
{
    // The path is 20 long. The point (5, 3) is nearest to (5, 0), 5 along the path, so 5 / 20 =
    // 0.25; (13, 5) is nearest to (10, 5), 15 along, so 0.75. Points beyond the ends give 0 and 1.
    QPainterPath path(QPointF(0, 0));
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    EXPECT_DOUBLE_EQ(ClosestPathPercentage(path, QPointF(-5, 1)), 0.0);
    EXPECT_DOUBLE_EQ(ClosestPathPercentage(path, QPointF(12, 15)), 1.0);
    EXPECT_DOUBLE_EQ(ClosestPathPercentage(path, QPointF(5, 3)), 0.25);
    EXPECT_DOUBLE_EQ(ClosestPathPercentage(path, QPointF(13, 5)), 0.75);

    // The function works on straight segments; a curve in the path is refused, not approximated.
    QPainterPath curved(QPointF(0, 0));
    curved.cubicTo(1, 1, 2, 1, 3, 0);
    try {
        ClosestPathPercentage(curved, QPointF(1, 1));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "!element.isCurveTo()");
    }
    // A path without length has no position but its start (rather than NaN).
    QPainterPath point(QPointF(4, 4));
    point.lineTo(4, 4);
    EXPECT_EQ(ClosestPathPercentage(point, QPointF(0, 0)), 0.0);
}

TEST(DrawingTest, LineCrossingsWithARectangle)
{
    const QRectF rect(0, 0, 10, 10);
    // The line runs from right to left, and the crossings are expected in that direction, so the
    // right edge comes first.
    const std::vector<QPointF> twice = IntersectLineWithRect(QLineF(15, 5, -5, 5), rect);
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_EQ(twice[0], QPointF(10, 5));
    EXPECT_EQ(twice[1], QPointF(0, 5));

    // The line enters through the corner, where two edges meet, but the shared point is reported
    // once. It ends inside, so there is no second crossing.
    const std::vector<QPointF> corner = IntersectLineWithRect(QLineF(-5, -5, 5, 5), rect);
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0], QPointF(0, 0));

    // A line wholly inside touches no edge, so there is no crossing even though it overlaps the
    // rectangle.
    EXPECT_EQ(IntersectLineWithRect(QLineF(2, 2, 8, 8), rect).size(), 0u);
    EXPECT_TRUE(IntersectLineWithRect(QLineF(5, 5, 5, 5), rect).empty());
    // A rectangle without width gives no crossings, although the line passes over it.
    EXPECT_TRUE(IntersectLineWithRect(QLineF(-5, 5, 15, 5), QRectF(0, 0, 0, 10)).empty());
}

TEST(DrawingTest, RectangleHelpers)
{
    EXPECT_EQ(ExtendRect(QRectF(0, 0, 10, 10), QPointF(15, -5)), QRectF(0, -5, 15, 15));
    EXPECT_EQ(ExtendRect(QRectF(0, 0, 10, 10), QPointF(5, 5)), QRectF(0, 0, 10, 10));

    struct FitCase {
        QRectF rect;
        QRectF bounds;
        bool keep;
        QRectF expected;
    };
    // With keep, both sides shrink by one factor around the old centre, and the result is then
    // moved inside the bounds: 200 x 100 in 100 x 100 becomes 100 x 50, its centre height 50 gives
    // y = 25, and x moves from 50 to 0. Without keep, each side is cut on its own. A rectangle
    // that fits is moved but not resized, and bounds without area give an empty one.
    const FitCase fits[] = {
        {{0, 0, 200, 100}, {0, 0, 100, 100}, true, {0, 25, 100, 50}},
        {{0, 0, 200, 100}, {0, 0, 100, 100}, false, {0, 0, 100, 100}},
        {{0, 0, 100, 400}, {0, 0, 100, 100}, true, {37.5, 0, 25, 100}},
        {{0, 0, 300, 300}, {0, 0, 200, 100}, true, {100, 0, 100, 100}},
        {{150, 150, 20, 20}, {0, 0, 100, 100}, true, {80, 80, 20, 20}},
        {{-50, 10, 20, 20}, {0, 0, 100, 100}, false, {0, 10, 20, 20}},
        {{0, 0, 20, 20}, {0, 0, 0, 100}, true, {0, 0, 0, 0}},
    };
    for (const FitCase& fit : fits) {
        SCOPED_TRACE(testing::Message() << fit.rect.x() << "," << fit.rect.width() << " keep " << fit.keep);
        EXPECT_EQ(FitRect(fit.rect, fit.bounds, fit.keep), fit.expected);
        // Both functions have to agree on all these cases.
        EXPECT_EQ(ConstrainRect(fit.rect, fit.bounds, fit.keep), fit.expected);
    }

    const QRectF square(0, 0, 30, 40);
    // The diagonal and the centre are kept while the ratio changes: 30 x 40 has a diagonal of 50
    // and its centre at (15, 20).
    const QRectF resized = ResizeToAspectRatio(square, 2, 1);
    EXPECT_NEAR(resized.width() / resized.height(), 2.0, 1e-6);
    EXPECT_NEAR(std::hypot(resized.width(), resized.height()), 50.0, 1e-4);
    EXPECT_NEAR(resized.center().x(), 15.0, 1e-9);
    EXPECT_NEAR(resized.center().y(), 20.0, 1e-9);
    // A ratio with a zero side cannot be met, so the rectangle comes back unchanged.
    EXPECT_EQ(ResizeToAspectRatio(square, 0, 1), square);
    EXPECT_EQ(AdjustToAspectRatio(square, 2, 1), resized);

    // The rectangle only grows here: 30 x 40 becomes 40 x 40 around the centre x = 15, so the left
    // edge moves to 15 - 20 = -5.
    EXPECT_EQ(ExpandToAspectRatio(QRectF(0, 0, 30, 40), 1, 1), QRectF(-5, 0, 40, 40));
    EXPECT_EQ(ExpandToAspectRatio(QRectF(0, 0, 30, 40), -1, 1), QRectF(0, 0, 30, 40));
}

TEST(DrawingTest, ColourHelpers)
{
    // The factor is the share of the first colour: red 200 * 0.25 = 50, green 100 * 0.75 = 75,
    // blue 25 + 37.5 = 62.5, rounded to 63.
    EXPECT_EQ(MixColors(QColor(200, 0, 100), QColor(0, 100, 50), 0.25), QColor(50, 75, 63));
    // The result is opaque even when both inputs are nearly transparent.
    EXPECT_EQ(MixColors(QColor(10, 20, 30, 5), QColor(10, 20, 30, 5), 0.5).alpha(), 255);
    EXPECT_EQ(WithAlpha(QColor(1, 2, 3), 0.5).alpha(), 128);

    // The seed makes the random colours the same in each run, so a failure can be repeated.
    utils::SetRandomSeed(7);
    for (int i = 0; i < 50; ++i) {
        const QColor color = GetRandomColor(0.2, 0.4);
        const double luminance = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
        EXPECT_GE(luminance, 0.2);
        EXPECT_LE(luminance, 0.4);
        EXPECT_EQ(color.alpha(), 255);
    }
    // Black is the only named colour of luminance 0; a range beyond every colour is refused.
    EXPECT_EQ(GetRandomColor(0.0, 0.0), QColor(Qt::black));
    try {
        // The three weights above add up to 1, so white has the highest luminance, 1.0, and
        // nothing lies in this range.
        GetRandomColor(1.5, 2.0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "reachable");
    }
}

TEST(DrawingTest, GrayscaleKeepsAlpha)
{
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 255, 255, 255));
    // Green turns into 127 and red below into 87, in line with qGray's weights: 255 * 16 / 32 and
    // 255 * 11 / 32, cut to whole numbers. The alpha of 128 must come through unchanged.
    image.setPixel(1, 0, qRgba(0, 255, 0, 128));
    image.setPixel(2, 0, qRgba(255, 0, 0, 255));
    const QImage grey = ToGrayscale(image);
    EXPECT_EQ(grey.format(), QImage::Format_ARGB32);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(grey.pixel(1, 0), qRgba(127, 127, 127, 128));
    EXPECT_EQ(grey.pixel(2, 0), qRgba(87, 87, 87, 255));
}

TEST(DrawingTest, TextImageScalesTheMessageToTheWidth)
{
    const QString message = QStringLiteral("Tile request failed: connection refused by host");
    const QImage small = MakeTextImage(60, 80, message);
    ASSERT_EQ(small.size(), QSize(60, 80));
    // The corners show the plain red background, which also tells that the text does not reach
    // them.
    EXPECT_EQ(small.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(small.pixel(59, 79), qRgb(255, 0, 0));
    const QRect white = GetTextBox(small);
    ASSERT_FALSE(white.isEmpty());
    EXPECT_LE(white.width(), 60);

    // The same message in a wide picture stays on one line with a larger font.
    const QImage wide = MakeTextImage(QSize(600, 80), message);
    const QRect wideWhite = GetTextBox(wide);
    // Text filling most of the 600 pixels shows that the font grows with the picture; the low
    // height below shows that the message was not wrapped.
    EXPECT_GT(wideWhite.width(), 400);
    EXPECT_LT(wideWhite.height(), 40);
    // The small picture got the smaller font.
    EXPECT_LT(white.height(), wideWhite.height());
}

TEST(DrawingTest, DataUrls)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Width and height differ, so swapped sides would be noticed after decoding.
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(Qt::green);
    const QString fileName = dir.filePath(QStringLiteral("swatch.png"));
    ASSERT_TRUE(image.save(fileName, "PNG"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    const QString url = ToDataUrl(fileName);
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(url.startsWith(prefix)) << url.left(40).toStdString();
    // The URL carries the bytes of the file as they are, without encoding the picture again.
    EXPECT_EQ(QByteArray::fromBase64(url.mid(prefix.size()).toLatin1()), bytes);
    // A file that cannot be read gives an empty string and no exception.
    EXPECT_EQ(ToDataUrl(dir.filePath(QStringLiteral("missing.png"))), QString());

    const QString pixmapUrl = ToDataUrl(QPixmap::fromImage(image));
    ASSERT_TRUE(pixmapUrl.startsWith(prefix));
    QImage decoded;
    // A pixmap has no file behind it and is encoded afresh, so the picture is decoded and its size
    // and colour compared, not its bytes.
    ASSERT_TRUE(decoded.loadFromData(QByteArray::fromBase64(pixmapUrl.mid(prefix.size()).toLatin1()), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(3, 2));
    EXPECT_EQ(decoded.pixel(1, 1), QColor(Qt::green).rgb());
}

}  // namespace
}  // namespace mw::gui
