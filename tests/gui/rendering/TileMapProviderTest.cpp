#include <array>
#include <atomic>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

#include <QBuffer>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "LoopbackServer.h"
#include "gui/foundation/Drawing.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/TileMapProvider.h"
#include "gui/rendering/WebMercator.h"
#include "gui/rendering/XyzClient.h"

namespace mw::gui {
namespace {

using test::HttpRequest;
using test::HttpResponse;
using test::MakeResponse;
using test::RunOnWorker;

constexpr double kTileHalfWorld = 20037508.342789244;

/// The whole Web Mercator square, north up, on `pixels` x `pixels`: at 512 the four tiles
/// of zoom 1 fill the four quadrants.
QRectF WorldRect()
{
    return QRectF(-kTileHalfWorld, -kTileHalfWorld, 2 * kTileHalfWorld, 2 * kTileHalfWorld);
}

QTransform WorldTransform(int pixels)
{
    const double s = pixels / (2 * kTileHalfWorld);
    return QTransform(s, 0, 0, -s, kTileHalfWorld * s, kTileHalfWorld * s);
}

/// Keeps the partial pictures it is handed.
class RecordingProvider : public TileMapProvider {
public:
    using TileMapProvider::TileMapProvider;

    void SetResult(const RenderOptions&, const QImage& image) const override
    {
        std::lock_guard lock(m_mutex);
        m_partials.push_back(image);
    }

    std::vector<QImage> GetPartials() const
    {
        std::lock_guard lock(m_mutex);
        return m_partials;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::vector<QImage> m_partials;
};

class TileMapProviderTest : public ::testing::Test {
protected:
    ~TileMapProviderTest() override
    {
        SetMapTimeLimit(10000);
        SetTileTransferLimit(10000);
    }

    std::unique_ptr<RecordingProvider> MakeProvider(const QString& path, const std::string& crs = "EPSG:3857",
                                                    int maxZoom = 19)
    {
        return std::make_unique<RecordingProvider>(
            std::make_unique<XyzClient>(path.isEmpty() ? QString() : m_server.GetUrl(path), 256, 256, 0, maxZoom,
                                        QStringList(), nullptr),
            crs);
    }

    std::set<std::tuple<int, int, int>> RequestedTiles() const
    {
        std::set<std::tuple<int, int, int>> tiles;
        for (const HttpRequest& request : m_server.GetRequests()) {
            tiles.insert(test::ParseTilePath(request.target));
        }
        return tiles;
    }

    static QImage RenderWorld(const TileMapProvider& provider)
    {
        return RunOnWorker([&] { return provider.Render(WorldRect(), WorldTransform(512)); });
    }

    /// Tiles (x, y) in `delayed` answer after 3 s, those in `failing` with 500.
    std::set<std::pair<int, int>> m_delayed;
    std::set<std::pair<int, int>> m_failing;
    std::mutex m_mutex;
    test::LoopbackServer m_server{[this](const HttpRequest& request) {
        HttpResponse response = test::ServeTile(request);
        const auto [z, x, y] = test::ParseTilePath(request.target);
        std::lock_guard lock(m_mutex);
        if (m_delayed.count({x, y})) {
            response.delayMs = 3000;
        }
        if (m_failing.count({x, y})) {
            response = MakeResponse(500, "down", "text/plain");
        }
        return response;
    }};
};

/// An opaque tile with a gradient, so that a scaled draw blends neighbouring pixels, as PNG.
QByteArray MakeGradientPng(int x, int y, int z)
{
    QImage image(256, 256, QImage::Format_ARGB32);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            line[column] = qRgb((column * 7 + x * 50) % 256, (row * 5 + y * 70) % 256, ((column ^ row) + z * 40) % 256);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void ExpectQuadrants(const QImage& image, const std::set<std::pair<int, int>>& missing)
{
    ASSERT_EQ(image.size(), QSize(512, 512));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const QColor color = image.pixelColor(128 + 256 * x, 128 + 256 * y);
            if (missing.count({x, y})) {
                EXPECT_EQ(color.alpha(), 0) << x << ", " << y;
            } else {
                EXPECT_EQ(color, test::TileColor(x, y, 1)) << x << ", " << y;
            }
        }
    }
}

TEST_F(TileMapProviderTest, ColdRenderFetchesTheViewsTilesAndWarmRenderFetchesNothing)
{
    const auto provider = MakeProvider("/tiles/{z}/{x}/{y}.png");
    const QImage cold = RenderWorld(*provider);
    ExpectQuadrants(cold, {});
    EXPECT_EQ(RequestedTiles(), (std::set<std::tuple<int, int, int>>{{1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}}));
    // Tiles were shown as they came.
    EXPECT_FALSE(provider->GetPartials().empty());

    m_server.ClearRequests();
    const QImage warm = RenderWorld(*provider);
    EXPECT_EQ(warm, cold);
    EXPECT_TRUE(m_server.GetRequests().empty());
}

TEST_F(TileMapProviderTest, RendersOnFourThreadsAtOnceGiveTheImagesOfSerialRenders)
{
    struct View {
        std::string crs;
        QRectF rect;
        QTransform transform;
    };
    // Zooms 1 and 2, a quarter of the world, and the tiles warped onto degrees.
    const std::array<View, 4> views{{
        {"EPSG:3857", WorldRect(), WorldTransform(512)},
        {"EPSG:3857", WorldRect(), WorldTransform(1024)},
        {"EPSG:3857", QRectF(0, 0, kTileHalfWorld, kTileHalfWorld),
         QTransform(512 / kTileHalfWorld, 0, 0, -512 / kTileHalfWorld, 0, 512)},
        {"EPSG:4326", QRectF(-180, -80, 360, 160), QTransform::fromScale(2, -2) * QTransform::fromTranslate(360, 160)},
    }};
    const QString path = QStringLiteral("/tiles/{z}/{x}/{y}.png");
    std::array<QImage, 4> serial;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const auto provider = MakeProvider(path, views[i].crs);
        serial[i] = RunOnWorker([&] { return provider->Render(views[i].rect, views[i].transform); });
        ASSERT_FALSE(serial[i].isNull()) << i;
        // Tiles cover the middle of every view.
        EXPECT_EQ(serial[i].pixelColor(serial[i].rect().center()).alpha(), 255) << i;
    }

    // New providers, so that the cold renders fetch side by side too; then warm ones.
    std::array<QImage, 4> cold;
    std::array<QImage, 4> warm;
    std::latch start(static_cast<std::ptrdiff_t>(views.size()));
    std::vector<std::unique_ptr<QThread>> threads;
    for (std::size_t i = 0; i < views.size(); ++i) {
        threads.emplace_back(QThread::create([&, i] {
            const auto provider = MakeProvider(path, views[i].crs);
            start.arrive_and_wait();
            cold[i] = provider->Render(views[i].rect, views[i].transform);
            warm[i] = provider->Render(views[i].rect, views[i].transform);
        }));
        threads.back()->start();
    }
    for (const std::unique_ptr<QThread>& thread : threads) {
        thread->wait();
    }
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(cold[i], serial[i]) << i;
        EXPECT_EQ(warm[i], serial[i]) << i;
    }
}

TEST_F(TileMapProviderTest, OpaqueTilesGiveThePixelsOfTheirPlainDrawUprightAndTurned)
{
    test::LoopbackServer server{[](const HttpRequest& request) {
        const auto [z, x, y] = test::ParseTilePath(request.target);
        return z < 0 ? MakeResponse(404, "missing") : MakeResponse(200, MakeGradientPng(x, y, z), "image/png");
    }};
    // 250 pixels a tile: every tile is scaled, upright or turned by 10 degrees.
    const QTransform upright = WorldTransform(500);
    const QTransform turned = upright * QTransform().rotate(10.0);
    for (const QTransform& transform : {upright, turned}) {
        server.ClearRequests();
        const TileMapProvider provider(
            std::make_unique<XyzClient>(server.GetUrl("/tiles/{z}/{x}/{y}.png"), 256, 256, 0, 19, QStringList(), nullptr),
            "EPSG:3857");
        const QImage cold = RunOnWorker([&] { return provider.Render(WorldRect(), transform); });
        const QImage warm = RunOnWorker([&] { return provider.Render(WorldRect(), transform); });

        // Each tile decoded and drawn onto its converted corners as it comes.
        QImage expected(cold.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const std::vector<HttpRequest> requests = server.GetRequests();
        // Zoom 1 upright; the turned view is larger and takes zoom 2.
        ASSERT_EQ(requests.size(), transform.isRotating() ? 16u : 4u);
        for (const HttpRequest& request : requests) {
            const auto [z, x, y] = test::ParseTilePath(request.target);
            QPolygonF quad;
            for (const QPoint corner : {QPoint(x, y), QPoint(x + 1, y), QPoint(x + 1, y + 1), QPoint(x, y + 1)}) {
                quad << transform.map(MakeTileCorner(corner.x(), corner.y(), z, "EPSG:3857").value());
            }
            // Upright tiles are only scaled: the quick draw of opaque tiles takes those.
            QTransform placement;
            ASSERT_TRUE(QTransform::squareToQuad(quad, placement));
            EXPECT_EQ(placement.type() <= QTransform::TxScale, !transform.isRotating());
            const QImage tile = QImage::fromData(MakeGradientPng(x, y, z));
            ASSERT_EQ(tile.format(), QImage::Format_ARGB32);
            DrawQuadImage(painter, quad, tile);
        }
        painter.end();
        EXPECT_EQ(cold, expected) << transform.type();
        EXPECT_EQ(warm, expected) << transform.type();
    }
}

TEST_F(TileMapProviderTest, TimedOutRenderKeepsTheTilesThatArrivedAndDropsLateOnes)
{
    SetMapTimeLimit(800);
    m_delayed = {{1, 1}};
    const auto provider = MakeProvider("/tiles/{z}/{x}/{y}.png");
    ExpectQuadrants(RenderWorld(*provider), {{1, 1}});
    EXPECT_EQ(provider->GetTileCacheSize(), 3u);

    // The late tile finds its render gone: it is neither cached nor drawn later.
    QTest::qWait(3000);
    EXPECT_EQ(provider->GetTileCacheSize(), 3u);
    {
        std::lock_guard lock(m_mutex);
        m_delayed.clear();
    }
    m_server.ClearRequests();
    SetMapTimeLimit(10000);
    ExpectQuadrants(RenderWorld(*provider), {});
    EXPECT_EQ(RequestedTiles(), (std::set<std::tuple<int, int, int>>{{1, 1, 1}}));
}

TEST_F(TileMapProviderTest, FailureTilesShowTheReasonAndAreAskedForAgainWhenTheyExpire)
{
    m_failing = {{0, 0}};
    const auto provider = MakeProvider("/tiles/{z}/{x}/{y}.png");
    const QImage first = RenderWorld(*provider);
    EXPECT_EQ(first.copy(0, 0, 256, 256), MakeTextImage(256, 256, "Unable to fetch image").convertToFormat(first.format()));
    {
        std::lock_guard lock(m_mutex);
        m_failing.clear();
    }
    // Within its lifetime the failure is drawn from the cache.
    m_server.ClearRequests();
    EXPECT_EQ(RenderWorld(*provider), first);
    EXPECT_TRUE(m_server.GetRequests().empty());

    provider->SetFailureLifetime(std::chrono::milliseconds(0));
    m_server.ClearRequests();
    ExpectQuadrants(RenderWorld(*provider), {});
    EXPECT_EQ(RequestedTiles(), (std::set<std::tuple<int, int, int>>{{1, 0, 0}}));
}

TEST_F(TileMapProviderTest, WithoutATemplateEveryTileSaysSoAndIsCached)
{
    const auto provider = MakeProvider(QString());
    const QImage image = RenderWorld(*provider);
    const QImage text = MakeTextImage(256, 256, "No tile map URL defined").convertToFormat(image.format());
    for (const QPoint corner : {QPoint(0, 0), QPoint(256, 0), QPoint(0, 256), QPoint(256, 256)}) {
        EXPECT_EQ(image.copy(QRect(corner, QSize(256, 256))), text);
    }
    EXPECT_EQ(provider->GetTileCacheSize(), 4u);
    EXPECT_TRUE(m_server.GetRequests().empty());
}

TEST_F(TileMapProviderTest, RowsAndColumnsStayInsideTheWorldNearThePole)
{
    // Degrees: north of the last Web Mercator row and across the antimeridian's edge.
    const auto provider = MakeProvider("/tiles/{z}/{x}/{y}.png", "EPSG:4326", 6);
    const QRectF rect(170, 86, 10, 3.9);
    const QTransform transform = QTransform::fromScale(25.6, -25.6) * QTransform::fromTranslate(-170 * 25.6, 89.9 * 25.6);
    const QImage image = RunOnWorker([&] { return provider->Render(rect, transform); });
    EXPECT_FALSE(image.isNull());
    const std::set<std::tuple<int, int, int>> tiles = RequestedTiles();
    ASSERT_FALSE(tiles.empty());
    for (const auto& [z, x, y] : tiles) {
        EXPECT_EQ(z, 6);
        EXPECT_EQ(y, 0);
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 63);
    }
}

TEST_F(TileMapProviderTest, RefusesWhatCannotBeRendered)
{
    const auto provider = MakeProvider("/tiles/{z}/{x}/{y}.png");
    EXPECT_TRUE(RunOnWorker([&] { return provider->Render(QRectF(0, 0, 0, 10), WorldTransform(512)); }).isNull());
    EXPECT_TRUE(RunOnWorker([&] { return provider->Render(QRectF(0, 0, -5, 10), WorldTransform(512)); }).isNull());

    const auto noSystem = MakeProvider("/tiles/{z}/{x}/{y}.png", "");
    EXPECT_EQ(RenderWorld(*noSystem), MakeTextImage(512, 512, "No project coordinate system defined"));
    const auto unknownSystem = MakeProvider("/tiles/{z}/{x}/{y}.png", "EPSG:0");
    EXPECT_TRUE(RenderWorld(*unknownSystem).isNull());
    // A source that serves only deep levels would need 4^18 tiles for the world.
    const TileMapProvider deepOnly(std::make_unique<XyzClient>(m_server.GetUrl("/tiles/{z}/{x}/{y}.png"), 256, 256, 18,
                                                               19, QStringList(), nullptr),
                                   "EPSG:3857");
    EXPECT_EQ(RenderWorld(deepOnly), MakeTextImage(512, 512, "Too many tiles for this view"));

    try {
        provider->Render(WorldRect(), WorldTransform(512));
        ADD_FAILURE() << "rendered on the GUI thread";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "!IsGuiThread()");
    }
    EXPECT_TRUE(m_server.GetRequests().empty());
}

}  // namespace
}  // namespace mw::gui
