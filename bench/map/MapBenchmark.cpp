// The hot paths of the map's network side:
//   TileMapRenderWarm      TileMapProvider::Render of a 1920 x 1080 view at zoom 16 in
//                          Web Mercator with every tile in the tile cache (limit 100 ms);
//                          with 4 threads, each with a provider of its own, the throughput
//                          shows what the renders share (limit: at least 2.5x one thread);
//   TileMapRenderCold      the same view by a new provider, its tiles from a loopback server
//                          (limit 1 s);
//   ReadCapabilities       a capabilities document of about 20 MB, against BareXmlReader
//                          (the same bytes read token by token; limit 2x).
// Settings and caches go to a temporary home. Renders run on threads of the global thread
// pool, as the renderer runs them: on any other thread Qt's raster engine cuts every draw of
// a tile into bands that it hands to that pool and waits for, so that one render would keep
// several of the pool's threads busy and the threads of a benchmark would queue for them.

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include "LoopbackServer.h"
#include "geometry/CoordinateSystemManager.h"
#include "gui/rendering/TileMapProvider.h"
#include "gui/rendering/WmsClient.h"
#include "gui/rendering/XyzClient.h"

namespace mw::gui {
namespace {

/// Metres per pixel a little coarser than the 2.39 of zoom 16's tiles, so that zoom 16 is chosen.
constexpr double kMetresPerPixel = 2.45;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

test::LoopbackServer& Server()
{
    static test::LoopbackServer server(test::ServeTile);
    return server;
}

std::unique_ptr<TileMapProvider> MakeProvider()
{
    return std::make_unique<TileMapProvider>(
        std::make_unique<XyzClient>(Server().GetUrl("/tiles/{z}/{x}/{y}.png"), 256, 256, 0, 19, QStringList(), nullptr),
        "EPSG:3857");
}

/// Around Helsinki, north up, on a pool thread.
void Render(const TileMapProvider& provider)
{
    const QRectF rect(2776000, 8437000, kWidth * kMetresPerPixel, kHeight * kMetresPerPixel);
    const double s = 1 / kMetresPerPixel;
    const QTransform transform(s, 0, 0, -s, -rect.left() * s, (rect.top() + rect.height()) * s);
    // Not through a future: a wait on one may run a task that has not started yet on the
    // waiting thread itself.
    QImage image;
    QSemaphore done;
    QThreadPool::globalInstance()->start([&] {
        image = provider.Render(rect, transform);
        done.release();
    });
    done.acquire();
    if (image.isNull()) {
        std::abort();
    }
    benchmark::DoNotOptimize(image.constBits());
}

void TileMapRenderWarm(benchmark::State& state)
{
    const std::unique_ptr<TileMapProvider> provider = MakeProvider();
    Render(*provider);
    for (auto _ : state) {
        Render(*provider);
    }
    state.counters["tiles_cached"] = static_cast<double>(provider->GetTileCacheSize());
}
BENCHMARK(TileMapRenderWarm)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(1)->Threads(4);

void TileMapRenderCold(benchmark::State& state)
{
    for (auto _ : state) {
        const std::unique_ptr<TileMapProvider> provider = MakeProvider();
        Render(*provider);
        state.PauseTiming();
        state.counters["tiles"] = static_cast<double>(provider->GetTileCacheSize());
        state.ResumeTiming();
    }
}
BENCHMARK(TileMapRenderCold)->Unit(benchmark::kMillisecond)->UseRealTime();

const QByteArray& GetCapabilitiesDocument()
{
    static const QByteArray document = [] {
        QByteArray text = "<?xml version=\"1.0\"?><WMS_Capabilities version=\"1.3.0\"><Capability><Request><GetMap>"
                          "<Format>image/png</Format></GetMap></Request><Layer><Title>Root</Title>";
        for (int i = 0; text.size() < 20'000'000; ++i) {
            const QByteArray n = QByteArray::number(i);
            text += "<Layer><Name>layer" + n + "</Name><Title>Layer " + n + "</Title><Abstract>Abstract of layer " + n +
                    " with some words</Abstract><KeywordList><Keyword>roads</Keyword><Keyword>k" + n +
                    "</Keyword></KeywordList><CRS>EPSG:4326</CRS><CRS>EPSG:3857</CRS><CRS>EPSG:3067</CRS>"
                    "<EX_GeographicBoundingBox><westBoundLongitude>19.1</westBoundLongitude><eastBoundLongitude>31.6"
                    "</eastBoundLongitude><southBoundLatitude>59.7</southBoundLatitude><northBoundLatitude>70.1"
                    "</northBoundLatitude></EX_GeographicBoundingBox><Style><Name>default</Name></Style></Layer>";
        }
        return text + "</Layer></Capability></WMS_Capabilities>";
    }();
    return document;
}

void ReadCapabilities(benchmark::State& state)
{
    const QByteArray& document = GetCapabilitiesDocument();
    for (auto _ : state) {
        std::size_t layers = 0;
        WmsClient::ReadCapabilities(document, [&](WmsClient::Capabilities c) { layers = c.layers.at(0).layers.size(); });
        benchmark::DoNotOptimize(layers);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * document.size());
}
BENCHMARK(ReadCapabilities)->Unit(benchmark::kMillisecond);

void BareXmlReader(benchmark::State& state)
{
    const QByteArray& document = GetCapabilitiesDocument();
    for (auto _ : state) {
        QXmlStreamReader reader(document);
        std::size_t tokens = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * document.size());
}
BENCHMARK(BareXmlReader)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tellvarin Oy Ab"));
    QCoreApplication::setApplicationName(QStringLiteral("Marlowen"));
    mw::geometry::CoordinateSystemManager::SetDataFilePath(MW_PROJ_DATABASE);
    benchmark::Initialize(&argc, argv);
    mw::gui::Server();
    // Renders refuse the GUI thread; the runner hands them to the pool.
    std::unique_ptr<QThread> runner(QThread::create([] { benchmark::RunSpecifiedBenchmarks(); }));
    runner->start();
    runner->wait();
    benchmark::Shutdown();
    return 0;
}
