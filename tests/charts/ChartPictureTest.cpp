#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "ChartTestUtils.h"
#include "charts/TimeSeries.h"
#include "charts/TimeSeriesChart.h"

namespace mw::charts {
namespace {

constexpr QSize kSize(300, 120);

/// Stacked staircases of many points with a thick line on a translucent fill, as the resource
/// graph draws them: long enough that a curve is drawn piece by piece.
void AddStaircases(TimeSeriesChart& chart)
{
    const QColor colors[] = {Qt::red, Qt::darkGreen, Qt::blue, QColor(200, 120, 0)};
    for (int s = 0; s < 4; ++s) {
        auto series = std::make_unique<TimeSeries>();
        series->SetColor(colors[s]);
        series->SetWidth(5.0);
        series->SetFillOpacity(0.8);
        series->SetLineType(TimeSeries::LineType::StepAfter);
        series->SetDataFill(utils::Fill::Step);
        series->SetStacked(true);
        for (int i = 0; i <= 200; ++i) {
            series->AddPoint(QPointF(0.1 + i * 0.004, 1.0 + ((i * (s + 3)) % 7) * 0.5));
        }
        chart.AddSeries(std::move(series));
    }
}

/// The part `source` of the scene over white.
QImage RenderScene(QGraphicsScene& scene, const QRectF& source)
{
    QImage image(kSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(), kSize), source, Qt::IgnoreAspectRatio);
    return image;
}

/// The series drawn directly from their whole paths, each fill then its line, over white.
QImage RenderPaths(const TimeSeriesChart& chart, const QRectF& source)
{
    QImage image(kSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QTransform view = QTransform::fromTranslate(-source.left(), -source.top()) *
                            QTransform::fromScale(kSize.width() / source.width(), kSize.height() / source.height());
    for (const TimeSeries* series : chart.GetSeries()) {
        const QTransform transform = series->sceneTransform() * view;
        painter.fillPath(transform.map(series->GetFillPath()), series->GetBrush());
        painter.strokePath(transform.map(series->GetLinePath()), series->GetLinePen());
    }
    return image;
}

/// The largest difference of a colour channel between the two images, and where.
std::pair<int, QPoint> GetLargestDifference(const QImage& a, const QImage& b)
{
    std::pair<int, QPoint> largest{0, QPoint()};
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int difference = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                             std::abs(p.blue() - q.blue())});
            if (difference > largest.first) {
                largest = {difference, QPoint(x, y)};
            }
        }
    }
    return largest;
}

TEST(ChartPictureTest, TheKeptPictureShowsWhatTheWholePathsDraw)
{
    const struct {
        const char* name;
        std::vector<QRectF> sources;  ///< painted in turn; the last one is compared
    } cases[] = {
        {"whole square", {QRectF(0.0, 0.0, 1.0, 1.0)}},
        {"zoomed into the steps", {QRectF(0.3, -0.05, 0.2, 1.1)}},
        // 1/300 of the width is one pixel: a scroll by whole pixels blits the picture kept
        // from the first paint.
        {"scrolled by 37 pixels", {QRectF(0.3, 0.0, 0.3, 1.0), QRectF(0.3 + 37 * 0.001, 0.0, 0.3, 1.0)}},
        {"scrolled back past the start", {QRectF(0.3, 0.0, 0.3, 1.0), QRectF(0.3 - 0.25, 0.0, 0.3, 1.0)}},
        {"scrolled by part of a pixel", {QRectF(0.3, 0.0, 0.3, 1.0), QRectF(0.3 + 0.0004, 0.0, 0.3, 1.0)}},
        {"zoomed after a paint", {QRectF(0.0, 0.0, 1.0, 1.0), QRectF(0.4, 0.2, 0.1, 0.5)}},
    };
    for (const auto& c : cases) {
        QGraphicsScene scene;
        TimeSeriesChart* chart = test::AddChart(scene);
        AddStaircases(*chart);
        QImage shown;
        for (const QRectF& source : c.sources) {
            shown = RenderScene(scene, source);
        }
        const auto [difference, where] = GetLargestDifference(shown, RenderPaths(*chart, c.sources.back()));
        // Blending onto the kept picture first and the picture onto the background rounds
        // once more than blending onto the background.
        EXPECT_LE(difference, 3) << c.name << " at " << where.x() << ", " << where.y();
    }
}

TEST(ChartPictureTest, AChangedLookAfterAPaintIsDrawn)
{
    const struct {
        const char* name;
        std::function<void(TimeSeries&)> change;
        QColor expected;
    } cases[] = {
        {"colour", [](TimeSeries& s) { s.SetColor(Qt::green); }, Qt::green},
        {"brush", [](TimeSeries& s) { s.SetBrush(QBrush(Qt::magenta)); }, Qt::magenta},
        {"hidden", [](TimeSeries& s) { s.setVisible(false); }, Qt::white},
        {"transparent", [](TimeSeries& s) { s.setOpacity(0.0); }, Qt::white},
    };
    for (const auto& c : cases) {
        QGraphicsScene scene;
        TimeSeriesChart* chart = test::AddChart(scene);
        auto series = test::MakeSeries("a", {{0.2, 2}, {0.6, 0}}, Qt::red, true);
        TimeSeries& item = *series;
        chart->AddSeries(std::move(series));
        EXPECT_EQ(test::Render(scene, 100).pixelColor(40, 50), QColor(Qt::red)) << c.name;
        c.change(item);
        EXPECT_EQ(test::Render(scene, 100).pixelColor(40, 50), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace mw::charts
