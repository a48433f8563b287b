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

/// How the staircases look.
struct Looks {
    double width = 5.0;
    double fillOpacity = 0.8;
    TimeSeries::LineType type = TimeSeries::LineType::StepAfter;
    /// The points' spacing, 0.004 being 1.2 pixels of the whole square.
    double step = 0.004;
    /// The series' own opacity.
    double opacity = 1.0;
};

/// Stacked staircases of many points with a thick line on a translucent fill, as the resource
/// graph draws them: long enough that a curve is drawn piece by piece.
void AddStaircases(TimeSeriesChart& chart, const Looks& looks = {})
{
    const QColor colors[] = {Qt::red, Qt::darkGreen, Qt::blue, QColor(200, 120, 0)};
    for (int s = 0; s < 4; ++s) {
        auto series = std::make_unique<TimeSeries>();
        series->SetColor(colors[s]);
        series->SetWidth(looks.width);
        series->SetFillOpacity(looks.fillOpacity);
        series->SetLineType(looks.type);
        series->SetDataFill(utils::Fill::Step);
        series->SetStacked(true);
        series->setOpacity(looks.opacity);
        for (int i = 0; i <= 200; ++i) {
            series->AddPoint(QPointF(0.1 + i * looks.step, 1.0 + ((i * (s + 3)) % 7) * 0.5));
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
        painter.setOpacity(series->opacity());
        painter.fillPath(transform.map(series->GetFillPath()), series->GetBrush());
        painter.strokePath(transform.map(series->GetLinePath()), series->GetLinePen());
    }
    return image;
}

/// How the kept picture differs from the paths drawn directly.
struct Difference {
    /// The largest difference of a colour channel, and where.
    int largest = 0;
    QPoint where;
    /// The pixels that differ a little and those that differ much.
    int some = 0;
    int much = 0;
};

Difference Compare(const QImage& a, const QImage& b)
{
    Difference difference;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            const int channel = std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                          std::abs(p.blue() - q.blue())});
            if (channel > difference.largest) {
                difference.largest = channel;
                difference.where = QPoint(x, y);
            }
            difference.some += channel > 16 ? 1 : 0;
            difference.much += channel > 48 ? 1 : 0;
        }
    }
    return difference;
}

/// Whether the kept picture shows the paths. It gives every pixel the share of its area that
/// a curve covers; Qt's antialiasing adds up the coverage of outlines that overlap in an edge
/// pixel, such as the circles of round joins over the lines they join, and so darkens some
/// edge pixels near the joins. Inside the shapes the two are the same up to the rounding of
/// blending onto the kept picture first.
void ExpectSame(const QImage& shown, const QImage& paths, const char* name)
{
    const Difference difference = Compare(shown, paths);
    const int pixels = kSize.width() * kSize.height();
    EXPECT_LE(difference.some, pixels / 25) << name;
    EXPECT_LE(difference.much, pixels / 50)
        << name << ", the largest " << difference.largest << " at " << difference.where.x() << ", "
        << difference.where.y();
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
        ExpectSame(shown, RenderPaths(*chart, c.sources.back()), c.name);
    }
}

TEST(ChartPictureTest, TheKeptPictureShowsThePathsInEveryLook)
{
    const struct {
        const char* name;
        Looks looks;
    } cases[] = {
        {"thin lines", {1.0, 0.8}},
        {"thick lines", {9.0, 0.8}},
        {"opaque fills", {5.0, 1.0}},
        {"faint fills", {5.0, 0.2}},
        {"steps narrower than a pixel", {5.0, 0.8, TimeSeries::LineType::StepAfter, 0.001}},
        {"steps before", {5.0, 0.8, TimeSeries::LineType::StepBefore}},
        {"half transparent series", {3.0, 0.8, TimeSeries::LineType::StepAfter, 0.004, 0.5}},
    };
    const QRectF source(0.05, -0.05, 0.9, 1.1);
    for (const auto& c : cases) {
        QGraphicsScene scene;
        TimeSeriesChart* chart = test::AddChart(scene);
        AddStaircases(*chart, c.looks);
        // Painted first: the paths exist from the chart's first layout pass on.
        const QImage shown = RenderScene(scene, source);
        ExpectSame(shown, RenderPaths(*chart, source), c.name);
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

TEST(ChartPictureTest, ADashedLineDrawnInStripsSideBySideIsTheSameEveryTime)
{
    // Wide enough for a strip per thread; each round with a pen whose dash pattern is new.
    constexpr int kSize = 1200;
    QImage first;
    for (int round = 0; round < 150; ++round) {
        QGraphicsScene scene;
        TimeSeriesChart* chart = test::AddChart(scene);
        auto series = test::MakeSeries("hauls", {{0.05, 0.5}, {0.3, 2.0}, {0.6, 1.0}, {0.95, 2.5}}, Qt::blue,
                                       false, TimeSeries::LineType::Linear, 3.0);
        series->SetPen(QPen(QBrush(Qt::blue), 3.0, Qt::DashLine));
        chart->AddSeries(std::move(series));
        const QImage image = test::Render(scene, kSize);
        if (round == 0) {
            first = image;
            QImage blank(first.size(), first.format());
            blank.fill(Qt::white);
            ASSERT_NE(first, blank);
            continue;
        }
        ASSERT_EQ(image, first) << round;
    }
}

}  // namespace
}  // namespace mw::charts
