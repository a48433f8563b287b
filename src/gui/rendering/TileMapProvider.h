#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include <boost/container_hash/hash.hpp>

#include "gui/rendering/AsyncRenderer.h"
#include "utils/LruCache.h"

namespace mw::gui {

class TileMapClientBase;

/// Renders a tile layer: picks the zoom for the view, draws the cached tiles, fetches the
/// missing ones through its client and draws every tile warped onto its quadrilateral in
/// the project's coordinate system, handing over partial pictures as tiles arrive.
class TileMapProvider : public AsyncRenderer {
    Q_OBJECT

public:
    /// How long a tile that stands for a failure stays cached by default, so that a server
    /// that was down is asked again.
    static constexpr std::chrono::seconds kFailureLifetime{60};

    /// Takes the client. `coordinateSystem` is the project's, fixed for the provider's life
    /// (the render manager builds a new provider when it changes). Cache capacities come
    /// from the preferences, a negative one counting as 0.
    TileMapProvider(std::unique_ptr<TileMapClientBase> client, std::string coordinateSystem);
    ~TileMapProvider() override;

    /// Pool thread only (internal check "!IsGuiThread()"). When the time limit ends the wait,
    /// the picture of the tiles that arrived.
    QImage Render(const QRectF& rect, const QTransform& transform) const override;

    const TileMapClientBase& GetClient() const { return *m_client; }
    /// Not while rendering.
    void SetFailureLifetime(std::chrono::milliseconds lifetime) { m_failureLifetime = lifetime; }
    std::size_t GetTileCacheSize() const { return m_tileCache.GetSize(); }

private:
    using Clock = std::chrono::steady_clock;
    using TileKey = std::tuple<int, int, int>;
    struct Tile {
        QImage image;
        /// When a failure image came; none for a real tile.
        std::optional<Clock::time_point> failedAt;
        /// 32-bit ARGB without a pixel that is not opaque: its bytes read the same premultiplied.
        bool opaque = false;
    };

    std::unique_ptr<TileMapClientBase> m_client;
    std::string m_coordinateSystem;
    std::chrono::milliseconds m_failureLifetime = kFailureLifetime;
    /// Key (zoom, x, y). Used by one render at a time (the renderer starts no second one).
    mutable utils::LruCache<TileKey, Tile, boost::hash<TileKey>> m_tileCache;
};

}  // namespace mw::gui
