// Rendering hot paths of the document: a paint that misses the cache while 1,024 pictures
// are cached (it draws every stale one that meets the view), and an A1 PDF page at
// 4000 x 3000 pixels through PdfDocument against Qt PDF's render alone.

#include <memory>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include "common/GuiBenchmarkMain.h"

#include "gui/rendering/AsyncRenderer.h"
#include "gui/rendering/PdfDocument.h"

namespace {

using mw::gui::AsyncRenderer;
using mw::gui::PdfDocument;

constexpr int kTile = 256;
constexpr int kGrid = 32;  // 32 x 32 = 1,024 views side by side, as the tiles of a map
constexpr QSize kCanvas(1920, 1080);

/// A cheap picture, so that the paint itself is measured.
class FlatRenderer : public AsyncRenderer {
public:
    FlatRenderer() : AsyncRenderer(kMaxCacheCapacity) {}
    ~FlatRenderer() override { Wait(); }

    QImage Render(const QRectF& rect, const QTransform& transform) const override
    {
        QImage image(transform.mapRect(rect).toRect().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(0xff336699);
        return image;
    }
};

/// Paints the view of one grid cell, zoomed by `zoom` and panned by `shift` pixels.
void PaintView(const AsyncRenderer& renderer, QImage& canvas, int column, int row, double zoom, int shift, bool wait)
{
    QPainter painter(&canvas);
    painter.translate(shift, 0);
    painter.scale(zoom, zoom);
    painter.translate(-column * kTile, -row * kTile);
    painter.setClipRect(QRectF(column * kTile, row * kTile, kCanvas.width() / zoom, kCanvas.height() / zoom));
    renderer.RenderAsync(painter, false, 0, wait);
}

/// A renderer whose cache holds 1,024 tiles side by side.
std::unique_ptr<FlatRenderer> MakeFullRenderer()
{
    auto renderer = std::make_unique<FlatRenderer>();
    for (int row = 0; row < kGrid; ++row) {
        for (int column = 0; column < kGrid; ++column) {
            QImage small(kTile, kTile, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&small);
            painter.translate(-column * kTile, -row * kTile);
            painter.setClipRect(QRectF(column * kTile, row * kTile, kTile, kTile));
            renderer->RenderAsync(painter, false, 0, true);
        }
    }
    return renderer;
}

void BM_CacheMissPaintOver1024CachedPictures(benchmark::State& state)
{
    QImage canvas(kCanvas, QImage::Format_ARGB32_Premultiplied);
    const double zoom = state.range(0) != 0 ? 1.3 : 1.0;
    for (auto _ : state) {
        // Each paint meets exactly the 1,024 tiles, not the screens of earlier rounds.
        state.PauseTiming();
        auto renderer = MakeFullRenderer();
        state.ResumeTiming();
        // A view between the tiles: a miss that draws the stale pictures and starts a render.
        PaintView(*renderer, canvas, kGrid / 2, kGrid / 2, zoom, 17, false);
        state.PauseTiming();
        renderer.reset();
        state.ResumeTiming();
    }
}
/// Argument: 0 pans the view, 1 zooms it.
BENCHMARK(BM_CacheMissPaintOver1024CachedPictures)->ArgName("zoom")->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

/// An A1 landscape page (2384 x 1684 points) with a dense drawing: a grid and labels.
const QByteArray& A1Pdf()
{
    static const QByteArray bytes = [] {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A1));
        writer.setPageOrientation(QPageLayout::Landscape);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        for (int x = 0; x < 2384; x += 20) {
            painter.drawLine(x, 0, x, 1684);
        }
        for (int y = 0; y < 1684; y += 20) {
            painter.drawLine(0, y, 2384, y);
            painter.drawText(5, y + 15, QStringLiteral("Station %1").arg(y));
        }
        painter.end();
        return data;
    }();
    return bytes;
}

void BM_A1PageThroughPdfDocument(benchmark::State& state)
{
    const QByteArray& bytes = A1Pdf();
    const PdfDocument document(bytes.constData(), static_cast<std::size_t>(bytes.size()), 1, {});
    const QRectF page = document.GetBoundingRect();
    const QTransform transform = QTransform::fromScale(4000 / page.width(), 3000 / page.height());
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.Render(page, transform));
    }
}
BENCHMARK(BM_A1PageThroughPdfDocument)->Unit(benchmark::kMillisecond);

void BM_A1PageQtPdfAlone(benchmark::State& state)
{
    QByteArray bytes = A1Pdf();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.render(0, QSize(4000, 3000)));
    }
}
BENCHMARK(BM_A1PageQtPdfAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return mw::bench::RunGuiBenchmarks(argc, argv);
}
