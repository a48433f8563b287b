/*
 * Checks how a chart scales its series vertically and when it reports that scale. Adding a series
 * makes the layout outdated; the next rendering lays the chart out, emits MaxVerticalChanged and
 * gives the series the transforms that mapToScene uses. The tests therefore render before looking
 * at either, and empty the recorded signals through TakeExtents between steps.
 */
#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QSignalSpy>

#include "ChartTestUtils.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"

namespace mw::charts {
namespace {

using test::MakeSeries;

struct ChartFixture : ::testing::Test {
    QGraphicsScene scene;
    TimeSeriesChart* chart = test::AddChart(scene);
    // Declared after `chart`, which it is built from, and connected before any rendering, so that
    // the first extent is recorded too.
    QSignalSpy extents{chart, &TimeSeriesChart::MaxVerticalChanged};

    std::vector<double> TakeExtents()
    {
        std::vector<double> values;
        for (const QList<QVariant>& arguments : extents) {
            values.push_back(arguments.at(0).toDouble());
        }
        extents.clear();
        return values;
    }
};

TEST_F(ChartFixture, TheVerticalExtentIsOneWithoutSeriesAndForFlatOnes)
{
    test::Render(scene, 50);
    EXPECT_EQ(TakeExtents(), std::vector<double>{1.0});
    test::Render(scene, 50);
    EXPECT_TRUE(TakeExtents().empty());

    TimeSeries* flat = nullptr;
    {
        auto series = MakeSeries("zero", {{0.1, 0}, {0.9, 0}}, Qt::red, false, TimeSeries::LineType::Linear, 1.0);
        flat = series.get();
        chart->AddSeries(std::move(series));
    }
    // The signal comes again after this although the extent is still 1: a new layout reports its
    // extent even when the value is the same.
    EXPECT_FALSE(chart->IsLaidOut());
    test::Render(scene, 50);
    EXPECT_EQ(TakeExtents(), std::vector<double>{1.0});
    EXPECT_EQ(flat->mapToScene(QPointF(0.5, 0.0)), QPointF(0.5, 1.0));
}

TEST_F(ChartFixture, TheTallestSeriesFillsTheSquareAndAnAddedSeriesLaysOutAgain)
{
    TimeSeries* low = nullptr;
    {
        auto series = MakeSeries("low", {{0.1, 0}, {0.5, 5}}, Qt::red, false, TimeSeries::LineType::Linear, 1.0);
        low = series.get();
        chart->AddSeries(std::move(series));
    }
    test::Render(scene, 50);
    EXPECT_EQ(TakeExtents(), std::vector<double>{5.0});
    EXPECT_EQ(low->mapToScene(QPointF(0.5, 5.0)), QPointF(0.5, 0.0));

    chart->AddSeries(MakeSeries("high", {{0.2, 0}, {0.6, 8}}, Qt::blue, false, TimeSeries::LineType::Linear, 1.0));
    test::Render(scene, 50);
    EXPECT_EQ(TakeExtents(), std::vector<double>{8.0});
    // Scene y grows downwards, so a value v lies at 1 - v / extent: 5 of 8 gives 0.375, where 5 of
    // 5 was at 0 before.
    EXPECT_DOUBLE_EQ(low->mapToScene(QPointF(0.5, 5.0)).y(), 1.0 - 5.0 / 8.0);
    EXPECT_DOUBLE_EQ(low->mapToScene(QPointF(0.5, 0.0)).y(), 1.0);
    // x is never transformed.
    EXPECT_DOUBLE_EQ(low->mapToScene(QPointF(0.3, 2.0)).x(), 0.3);
}

TEST_F(ChartFixture, FormatXUsesTheFormatterWhenSet)
{
    EXPECT_EQ(chart->FormatX(0.5), "0.5");
    chart->SetXFormatter([](double x) { return QStringLiteral("day %1").arg(x * 10); });
    EXPECT_EQ(chart->FormatX(0.5), "day 5");
}

}  // namespace
}  // namespace mw::charts
