#pragma once

#include <functional>

#include <QImage>
#include <QObject>

namespace mw::gui {

/// A source of web map tiles.
class TileMapClientBase {
public:
    virtual ~TileMapClientBase() = default;

    /// Delivers the image of tile (x, y) at zoom z to `callback` in the context's thread, once
    /// per call while the context lives: during the call or later through the event loop. An
    /// image that stands for a failure is marked (MarkFailureImage).
    virtual void Get(int x, int y, int z, const QObject& context, const std::function<void(QImage)>& callback) const = 0;
    virtual int GetTileWidth() const = 0;
    virtual int GetTileHeight() const = 0;
    virtual int GetMinZoom() const = 0;
    virtual int GetMaxZoom() const = 0;
};

/// Marks an image that shows why a tile could not be had, so that caches keep it only briefly.
QImage MarkFailureImage(QImage image);
bool IsFailureImage(const QImage& image);

}  // namespace mw::gui

Q_DECLARE_INTERFACE(mw::gui::TileMapClientBase, "TileMapClientBase")
