#include "gui/rendering/TileMapProvider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>

#include "geometry/CoordinateSystemManager.h"
#include "gui/foundation/Drawing.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Preferences.h"
#include "gui/rendering/MapNetworkSettings.h"
#include "gui/rendering/TileMapClientBase.h"
#include "gui/rendering/WebMercator.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// Beyond this a view is refused: a zoom range forced far above the view's density would
/// otherwise ask for millions of tiles.
constexpr long long kMaxTilesPerRender = 4096;
/// The deepest zoom whose tile numbers an int holds with room to spare.
constexpr int kMaxZoom = 30;
/// Partial pictures are copies of the whole view: hand one over at most this often.
constexpr qint64 kPartialIntervalMs = 50;

std::size_t ToCapacity(int preference)
{
    return static_cast<std::size_t>(std::max(preference, 0));
}

/// True for a 32-bit ARGB image whose every pixel is opaque.
bool IsOpaqueArgb32(const QImage& image)
{
    if (image.format() != QImage::Format_ARGB32) {
        return false;
    }
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (!std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 255; })) {
            return false;
        }
    }
    return true;
}

/// Draws the tile onto its quadrilateral. An opaque ARGB32 tile on an upright rectangle is
/// drawn through a premultiplied view of the same bytes: Qt scales that form several times
/// faster and, scaled only, to the same pixels; warped, the two forms differ in the last bits.
void DrawTile(QPainter& painter, const QPolygonF& quad, const QImage& image, bool opaque)
{
    QTransform transform;
    if (opaque && QTransform::squareToQuad(quad, transform) && transform.type() <= QTransform::TxScale) {
        DrawQuadImage(painter, quad,
                      QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                             QImage::Format_ARGB32_Premultiplied));
    } else {
        DrawQuadImage(painter, quad, image);
    }
}

}  // namespace

TileMapProvider::TileMapProvider(std::unique_ptr<TileMapClientBase> client, std::string coordinateSystem)
    : AsyncRenderer(ToCapacity(GetPreferences().rendererCacheSize)),
      m_client(std::move(client)),
      m_coordinateSystem(std::move(coordinateSystem)),
      m_tileCache(ToCapacity(GetPreferences().tileCacheSize))
{
    ASSERT(m_client);
}

TileMapProvider::~TileMapProvider()
{
    Wait();
}

QImage TileMapProvider::Render(const QRectF& rect, const QTransform& transform) const
{
    if (!(rect.width() > 0) || !(rect.height() > 0)) {
        return QImage();
    }
    const QRect device = transform.mapRect(rect).toRect();
    if (!device.isValid()) {
        return QImage();
    }
    if (m_coordinateSystem.empty()) {
        return MakeTextImage(device.size(), tr("No project coordinate system defined"));
    }
    const geometry::Box box(rect.left(), rect.top(), rect.right(), rect.bottom(), true);
    const std::optional<geometry::Box> bounds =
        geometry::CoordinateSystemManager::GetInstance().TryBoundsToGeographic(m_coordinateSystem, box);
    if (!bounds) {
        // The manager has logged why; there is nothing to place tiles on.
        return QImage();
    }
    const double west = std::min(bounds->GetMin().x, bounds->GetMax().x);
    const double east = std::max(bounds->GetMin().x, bounds->GetMax().x);
    const double south = std::min(bounds->GetMin().y, bounds->GetMax().y);
    const double north = std::max(bounds->GetMin().y, bounds->GetMax().y);

    int zoom = GetTileZoomLevel(east, north, west, south, device.width(), device.height(), m_client->GetTileWidth(),
                                m_client->GetTileHeight());
    if (zoom > m_client->GetMaxZoom()) {
        zoom = m_client->GetMaxZoom();
    } else if (zoom < m_client->GetMinZoom()) {
        zoom = m_client->GetMinZoom();
    }
    zoom = std::clamp(zoom, 0, kMaxZoom);

    QImage image(device.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    ASSERT(!IsGuiThread());

    const int last = (1 << zoom) - 1;
    const int firstX = std::clamp(LongitudeToTileX(west, zoom), 0, last);
    const int lastX = std::clamp(LongitudeToTileX(east, zoom), 0, last);
    const int firstY = std::clamp(LatitudeToTileY(north, zoom), 0, last);
    const int lastY = std::clamp(LatitudeToTileY(south, zoom), 0, last);
    if (static_cast<long long>(lastX - firstX + 1) * (lastY - firstY + 1) > kMaxTilesPerRender) {
        painter.end();
        return MakeTextImage(device.size(), tr("Too many tiles for this view"));
    }

    // Neighbouring tiles share their corners: each is converted once, in device pixels.
    const int columns = lastX - firstX + 2;
    std::vector<std::optional<std::optional<QPointF>>> corners(static_cast<std::size_t>(columns) * (lastY - firstY + 2));
    const auto corner = [&](int x, int y) -> const std::optional<QPointF>& {
        auto& entry = corners[static_cast<std::size_t>(y - firstY) * columns + (x - firstX)];
        if (!entry) {
            const std::optional<QPointF> point = MakeTileCorner(x, y, zoom, m_coordinateSystem);
            entry = point ? std::optional<QPointF>(transform.map(*point)) : std::nullopt;
        }
        return *entry;
    };
    const auto draw = [&](int x, int y, const Tile& tile) {
        QPolygonF quad;
        for (const QPoint p : {QPoint(x, y), QPoint(x + 1, y), QPoint(x + 1, y + 1), QPoint(x, y + 1)}) {
            const std::optional<QPointF>& point = corner(p.x(), p.y());
            if (!point) {
                return;
            }
            quad << *point;
        }
        DrawTile(painter, quad, tile.image, tile.opaque);
    };

    // Made at the first missing tile: a render from the cache needs neither.
    std::optional<QEventLoop> loop;
    std::optional<QTimer> timer;
    int pending = 0;
    QElapsedTimer sincePartial;
    const RenderOptions options{rect, transform};

    for (int y = firstY; y <= lastY; ++y) {
        for (int x = firstX; x <= lastX; ++x) {
            const TileKey key(zoom, x, y);
            if (m_tileCache.Contains(key)) {
                const Tile& tile = m_tileCache.Get(key);
                if (!tile.failedAt || Clock::now() - *tile.failedAt < m_failureLifetime) {
                    draw(x, y, tile);
                    continue;
                }
            }
            if (!loop) {
                loop.emplace();
                timer.emplace();
                timer->setSingleShot(true);
                QObject::connect(&*timer, &QTimer::timeout, &*loop, &QEventLoop::quit);
                timer->start(GetMapTimeLimit());
            }
            // Bound to the loop: a tile that comes after the render has returned is dropped.
            m_client->Get(x, y, zoom, *loop, [&, x, y, key](const QImage& tile) {
                Tile entry{tile, std::nullopt, false};
                if (IsFailureImage(tile)) {
                    entry.failedAt = Clock::now();
                } else {
                    entry.opaque = IsOpaqueArgb32(tile);
                }
                m_tileCache.Put(key, entry);
                draw(x, y, entry);
                if (!sincePartial.isValid() || sincePartial.elapsed() >= kPartialIntervalMs) {
                    // A copy: the painter goes on drawing into the image.
                    SetResult(options, image.copy());
                    sincePartial.start();
                }
                if (--pending == 0) {
                    loop->quit();
                }
            });
            // Raised after the call: a client that answers at once has lowered it already.
            ++pending;
        }
    }
    if (pending > 0) {
        loop->exec(QEventLoop::ExcludeUserInputEvents);
    }
    painter.end();
    return image;
}

}  // namespace mw::gui
