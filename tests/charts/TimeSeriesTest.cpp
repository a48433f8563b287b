/*
 * Checks how a time series stores its points, turns them into line and fill paths, and paints
 * itself in a chart. Some tests question a bare series; the others hand it to a chart in a scene,
 * render an image and probe single pixels. The scene spans 0 to 1 both ways, so an x pixel is the
 * x value times the image size, while y pixels count down from the top edge.
 */
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ChartTestUtils.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"
#include "utils/Series.h"

namespace mw::charts {
namespace {

using test::MakeSeries;

// Keeps the coordinates of the path's elements and drops their types, so a move-to and a line-to
// at the same place compare equal.
std::vector<QPointF> GetPathPoints(const QPainterPath& path)
{
    std::vector<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
    }
    return points;
}

TEST(TimeSeriesTest, PointsStaySortedAndAnEqualXReplacesTheValue)
{
    TimeSeries series;
    // The points arrive unsorted, and the last x differs from 2 by 1e-12 only. It has to count as
    // the x already stored, so its 7 replaces the 3 and three points remain.
    for (const QPointF& point : {QPointF(3, 1), QPointF(1, 5), QPointF(2, 3), QPointF(2 + 1e-12, 7)}) {
        series.AddPoint(point);
    }
    const utils::Series::Container expected = {{1, 5}, {2, 7}, {3, 1}};
    EXPECT_EQ(series.GetData().GetData(), expected);
}

TEST(TimeSeriesTest, TheLineTypeJoinsThePoints)
{
    const std::vector<QPointF> input = {{0.05, 0}, {0.1, 4}, {0.3, 0}};
    // Both step types add a corner per segment, so three points give five elements. From (0.05, 0)
    // to (0.1, 4), StepAfter goes sideways first, through (0.1, 0), and StepBefore goes up first,
    // through (0.05, 4).
    const struct {
        TimeSeries::LineType type;
        std::vector<QPointF> path;
    } cases[] = {
        {TimeSeries::LineType::StepAfter, {{0.05, 0}, {0.1, 0}, {0.1, 4}, {0.3, 4}, {0.3, 0}}},
        {TimeSeries::LineType::StepBefore, {{0.05, 0}, {0.05, 4}, {0.1, 4}, {0.1, 0}, {0.3, 0}}},
        {TimeSeries::LineType::Linear, {{0.05, 0}, {0.1, 4}, {0.3, 0}}},
    };
    for (const auto& c : cases) {
        auto series = MakeSeries("s", input, Qt::red, false, c.type, 1.0);
        utils::Series stack;
        QPainterPath outline;
        series->UpdatePaths(stack, &outline);
        EXPECT_EQ(GetPathPoints(series->GetLinePath()), c.path) << static_cast<int>(c.type);
        // No brush: no area; the bounds are the line's.
        EXPECT_TRUE(series->GetFillPath().isEmpty());
        EXPECT_EQ(series->boundingRect(), QRectF(0.05, 0, 0.25, 4));
    }
}

TEST(TimeSeriesTest, OnePointDrawsNoLineButAMarker)
{
    QGraphicsScene scene;
    TimeSeriesChart* chart = test::AddChart(scene);
    auto series = MakeSeries("s", {{0.5, 0}}, Qt::blue, false, TimeSeries::LineType::Linear, 2.0);
    series->SetFlags(TimeSeries::MarkerFlag | TimeSeries::LineFlag);
    // Taken before the move, because `series` can't be used to reach the item afterwards.
    TimeSeries& item = *series;
    chart->AddSeries(std::move(series));
    const QImage image = test::Render(scene, 100);
    EXPECT_EQ(item.GetLinePath().elementCount(), 1);
    EXPECT_EQ(item.GetMarkers().size(), 1);
    // A marker of diameter 10 device pixels on the bottom edge at x 50.
    EXPECT_EQ(image.pixelColor(50, 97), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(50, 85), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(40, 97), QColor(Qt::white));
}

TEST(TimeSeriesTest, StackedBandsLieOnEachOtherWithoutCoveringTheOneBelow)
{
    QGraphicsScene scene;
    TimeSeriesChart* chart = test::AddChart(scene);
    double extent = 0.0;
    QObject::connect(chart, &TimeSeriesChart::MaxVerticalChanged, [&extent](double h) { extent = h; });
    // The upper band is half transparent: where it covered the lower one, the two would mix.
    chart->AddSeries(MakeSeries("a", {{0.2, 2}, {0.6, 0}}, Qt::red, true));
    chart->AddSeries(MakeSeries("b", {{0.2, 3}, {0.6, 0}}, QColor(0, 0, 255, 128), true));
    const QImage image = test::Render(scene, 100);
    // The bands add up to 2 + 3 = 5 at x 0.2. That sum fills the height of 100 pixels, so one unit
    // is 20 pixels.
    EXPECT_DOUBLE_EQ(extent, 5.0);
    // Red from 0 to 2 (pixels 60 to 100), blue from 2 to 5 (pixels 0 to 60), between x 20 and 60.
    EXPECT_EQ(image.pixelColor(40, 90), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(40, 62), QColor(Qt::red));
    // Alpha 128 over white leaves 255 - 128 = 127 of red and the full 255 of blue. Over the red
    // band blue would be 128, so the two checks together show that nothing red lies beneath.
    EXPECT_EQ(image.pixelColor(40, 57).red(), 127);
    EXPECT_EQ(image.pixelColor(40, 57).blue(), 255);
    EXPECT_EQ(image.pixelColor(40, 3).blue(), 255);
    EXPECT_EQ(image.pixelColor(18, 50), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(62, 80), QColor(Qt::white));
    // Zoomed into x 0.5 to 0.7, where only part of each curve shows and the bands end at 0.6.
    QImage zoomed(100, 100, QImage::Format_ARGB32);
    zoomed.fill(Qt::white);
    {
        QPainter painter(&zoomed);
        scene.render(&painter, QRectF(0, 0, 100, 100), QRectF(0.5, 0.0, 0.2, 1.0), Qt::IgnoreAspectRatio);
    }
    // A width of 0.2 fills 100 pixels here: pixel 25 is x 0.55, inside the bands, and pixel 75 is
    // x 0.65, past their end.
    EXPECT_EQ(zoomed.pixelColor(25, 90), QColor(Qt::red));
    EXPECT_EQ(zoomed.pixelColor(25, 57).red(), 127);
    EXPECT_EQ(zoomed.pixelColor(25, 3).blue(), 255);
    EXPECT_EQ(zoomed.pixelColor(75, 90), QColor(Qt::white));
    EXPECT_EQ(zoomed.pixelColor(75, 30), QColor(Qt::white));
    // With true the value includes the series below, 2 + 3; with false it is the series' own 3.
    EXPECT_EQ(chart->GetSeries()[1]->GetValueAt(0.3, true), 5.0);
    EXPECT_EQ(chart->GetSeries()[1]->GetValueAt(0.3, false), 3.0);
}

TEST(TimeSeriesTest, PensBrushAndOpacity)
{
    TimeSeries series;
    // The opacity is set before the colour and has to survive the colour change. rgb() leaves the
    // alpha out of the comparison.
    series.SetFillOpacity(0.8);
    series.SetColor(Qt::green);
    EXPECT_EQ(series.GetBrush().color().rgb(), QColor(Qt::green).rgb());
    EXPECT_NEAR(series.GetFillOpacity(), 0.8, 0.5 / 255);
    EXPECT_EQ(series.GetMarkerPen().color(), QColor(Qt::green));
    series.SetPen(QPen(QBrush(Qt::red), 2.0));
    EXPECT_EQ(series.GetWidth(), 2.0);
    EXPECT_EQ(series.GetMarkerWidth(), 10.0);
    EXPECT_EQ(series.GetMarkerPen().color(), QColor(Qt::red));

    // A fresh series: a one-pixel line and an invisible fill.
    TimeSeries fresh;
    EXPECT_EQ(fresh.GetWidth(), 1.0);
    EXPECT_EQ(fresh.GetMarkerWidth(), 5.0);
    EXPECT_EQ(fresh.GetFillOpacity(), 0.0);
    EXPECT_EQ(fresh.GetBrush().style(), Qt::SolidPattern);
    EXPECT_EQ(fresh.FormatValue(2.5), "2.5");
}

TEST(TimeSeriesTest, TheHighlightIsACircleOfTheMarkerWidthWhereTheSeriesHasAValue)
{
    const struct {
        double x;
        bool drawn;
    } cases[] = {{0.5, true}, {0.95, false}};
    for (const auto& c : cases) {
        QGraphicsScene scene;
        TimeSeriesChart* chart = test::AddChart(scene);
        // Linear between 0.1 and 0.9, nothing outside; pen width 2 gives a radius of 10 pixels.
        auto series =
            MakeSeries("s", {{0.1, 0}, {0.5, 2}, {0.9, 0}}, Qt::red, false, TimeSeries::LineType::Linear, 2.0);
        series->SetHighlight(c.x);
        chart->AddSeries(std::move(series));
        // The line is too thin to reach (100, 8), so colour there comes from the highlight alone.
        // No highlight appears for x 0.95, which lies past the last point.
        const QImage image = test::Render(scene, 200);
        // The peak lies on the top edge at x 100: a circle of radius 10 about (100, 0), or none.
        EXPECT_EQ(image.pixelColor(100, 8) != QColor(Qt::white), c.drawn) << c.x;
        EXPECT_EQ(image.pixelColor(100, 14), QColor(Qt::white)) << c.x;
    }
}

}  // namespace
}  // namespace mw::charts
