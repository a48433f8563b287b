#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include <QObject>

#include "serialization/Types.h"
#include "signals/Signal.h"

namespace mw::serialization {
class StateManager;
}
namespace mw::presentation {
class Image;
class TileMap;
class WmsMap;
}

namespace mw::gui {

class AsyncRenderer;

/// Keeps one renderer per object of type T, made on the first request, relays its
/// RenderFinished() under the object's id, and drops it (after its render) when a commit,
/// undo or redo touches the object, so the next paint renders the object's new state; a change
/// of the project (its coordinate system) drops them all.
/// Owns its renderers. GUI thread only.
template <class T>
class RenderManagerBase : public QObject, public signals::Observer {
public:
    RenderManagerBase() = default;
    ~RenderManagerBase() override;

    /// The object's renderer, made when needed; null without a document, for an id that is
    /// no T of the document, or when no renderer can draw the object. Owned by the manager.
    AsyncRenderer* GetRenderer(const serialization::ObjectIdType& id);
    /// Waits for the renderer's render, then deletes it; an id without one is ignored.
    void RemoveRenderer(const serialization::ObjectIdType& id);
    std::size_t GetRendererCount() const { return m_renderers.size(); }

protected:
    /// A new renderer owned by the caller, or null.
    virtual std::unique_ptr<AsyncRenderer> CreateRenderer(const T& object) = 0;
    /// Emits the concrete manager's RenderFinished(id).
    virtual void EmitRenderFinished(const serialization::ObjectIdType& id) = 0;
    /// Follows the history of `stateManager`; once, however often it is called.
    void ConnectToSignal(const serialization::StateManager& stateManager);

private:
    std::unordered_map<serialization::ObjectIdType, std::unique_ptr<AsyncRenderer>, serialization::ObjectIdHash>
        m_renderers;
};

extern template class RenderManagerBase<presentation::Image>;
extern template class RenderManagerBase<presentation::TileMap>;
extern template class RenderManagerBase<presentation::WmsMap>;

/// PDF documents of images, each over its own copy of the image's bytes.
class PdfRenderManager : public RenderManagerBase<presentation::Image> {
    Q_OBJECT

Q_SIGNALS:
    void RenderFinished(const serialization::ObjectIdType& objectId);

protected:
    std::unique_ptr<AsyncRenderer> CreateRenderer(const presentation::Image& image) override;
    void EmitRenderFinished(const serialization::ObjectIdType& id) override { Q_EMIT RenderFinished(id); }
};

/// Tile providers of tile maps. Only http and https addresses (or none) reach one.
class TileMapRenderManager : public RenderManagerBase<presentation::TileMap> {
    Q_OBJECT

Q_SIGNALS:
    void RenderFinished(const serialization::ObjectIdType& objectId);

protected:
    std::unique_ptr<AsyncRenderer> CreateRenderer(const presentation::TileMap& map) override;
    void EmitRenderFinished(const serialization::ObjectIdType& id) override { Q_EMIT RenderFinished(id); }
};

/// Renderers of map-service maps under the same rule: a tile provider over the service for a
/// tiled map, else one image per view.
class WmsRenderManager : public RenderManagerBase<presentation::WmsMap> {
    Q_OBJECT

Q_SIGNALS:
    void RenderFinished(const serialization::ObjectIdType& objectId);

protected:
    std::unique_ptr<AsyncRenderer> CreateRenderer(const presentation::WmsMap& map) override;
    void EmitRenderFinished(const serialization::ObjectIdType& id) override { Q_EMIT RenderFinished(id); }
};

}  // namespace mw::gui
