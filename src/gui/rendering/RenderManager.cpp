/*
 * Makes a background renderer for an object of the project at its first request and keeps it under
 * the object's id. A request tries the map first, then looks the object up and lets the concrete
 * manager build the renderer, whose finished signal is queued back to this thread. The same
 * request subscribes to the project's history, so later changes take out the renderers they touch
 * and the next request builds from the new state. Destructor and change callback both remove
 * through RemoveRenderer, which waits for a running render before it deletes.
 */
#include "gui/rendering/RenderManager.h"

#include <string>

#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ModelWorkGuard.h"
#include "gui/rendering/AsyncRenderer.h"
#include "gui/rendering/PdfDocument.h"
#include "gui/rendering/TileMapProvider.h"
#include "gui/rendering/TiledWmsClient.h"
#include "gui/rendering/WmsProvider.h"
#include "gui/rendering/XyzClient.h"
#include "presentation/graphics/Image.h"
#include "presentation/graphics/Map.h"
#include "presentation/graphics/TileMap.h"
#include "presentation/graphics/WmsMap.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Log.h"

namespace mw::gui {

namespace {

/// Only web addresses reach a renderer; the refusal names the address without its secrets.
/// An empty one passes: its renderer shows that the address is missing.
bool IsAcceptedAddress(const char* manager, const std::string& url)
{
    if (url.empty() || presentation::IsFetchableUrl(url)) {
        return true;
    }
    MW_LOG(utils::Severity::Warning) << manager << ": refused the address " << presentation::RedactUrl(url)
                                     << ": only http and https are fetched";
    return false;
}

/// The renderers place their pictures in the project's coordinate system, read here on the
/// GUI thread, since they render on pool threads.
std::string GetProjectCoordinateSystem()
{
    // Without a project the name is empty; TileMapProvider::Render answers that with a text
    // picture instead of tiles.
    const domain::Project* project = GetProject();
    return project ? project->coordinateSystem() : std::string();
}

}  // namespace

template <class T>
RenderManagerBase<T>::~RenderManagerBase()
{
    // RemoveRenderer erases from the map, so the loop takes begin() anew each time instead of
    // holding an iterator that the erase would invalidate.
    while (!m_renderers.empty()) {
        RemoveRenderer(m_renderers.begin()->first);
    }
}

template <class T>
AsyncRenderer* RenderManagerBase<T>::GetRenderer(const serialization::ObjectIdType& id)
{
    // A hit returns without looking at the object again. This relies on the change callback having
    // removed the renderer of an object that changed.
    if (auto it = m_renderers.find(id); it != m_renderers.end()) {
        return it->second.get();
    }
    domain::Project* project = GetProject();
    if (!project) {
        return nullptr;
    }
    serialization::StateManager& stateManager = project->GetManager();
    // The cast also gives null for an object of another type, so an id of the wrong kind ends here
    // like an unknown one.
    const auto* object = dynamic_cast<const T*>(stateManager.GetObjectManager().GetObject(id));
    if (!object) {
        return nullptr;
    }
    // Subscribed before the renderer is stored, so none sits in the map without the callback that
    // would drop it.
    ConnectToSignal(stateManager);
    std::unique_ptr<AsyncRenderer> renderer = CreateRenderer(*object);
    // A refusal is not stored: the next request for the same id calls CreateRenderer again.
    if (!renderer) {
        return nullptr;
    }
    // Queued: renders finish on pool threads, the items repaint on this one.
    QObject::connect(
        renderer.get(), &AsyncRenderer::RenderFinished, this, [this, id] { EmitRenderFinished(id); },
        Qt::QueuedConnection);
    // The lookup above missed, so this inserts. The map holds pointers, so the address handed out
    // survives a rehash and ends only with RemoveRenderer.
    return m_renderers.emplace(id, std::move(renderer)).first->second.get();
}

template <class T>
void RenderManagerBase<T>::RemoveRenderer(const serialization::ObjectIdType& id)
{
    auto it = m_renderers.find(id);
    if (it == m_renderers.end()) {
        return;
    }
    // A render on a pool thread still reads the renderer's members, so it must end before the
    // erase deletes them.
    it->second->Wait();
    // `id` may be the key inside this very node, as when the loops pass begin()->first, so it must
    // not be read after the erase.
    m_renderers.erase(it);
}

template <class T>
void RenderManagerBase<T>::ConnectToSignal(const serialization::StateManager& stateManager)
{
    const auto& signal = stateManager.GetHistoryManager().GetChangesSignal();
    // Asked of the current project's signal at each miss in the map; a second connection would run
    // the callback twice per change.
    if (signal.IsConnected(*this)) {
        return;
    }
    signal.Connect(*this, ModelCallback(this, [this](const serialization::DiffStats& stats) {
        // The project's coordinate system is part of every picture.
        if (const domain::Project* project = GetProject(); project && stats.changed.count(project->GetObjectId())) {
            // The tile and map-service renderers took the coordinate system as a copy when they
            // were built, so a change cannot reach them. With the map empty, the ids below need no
            // look.
            while (!m_renderers.empty()) {
                RemoveRenderer(m_renderers.begin()->first);
            }
            return;
        }
        // The sets hold ids of other types too; RemoveRenderer ignores those without a renderer,
        // so no filter is needed.
        for (const auto* ids : {&stats.created, &stats.destroyed, &stats.changed}) {
            for (const serialization::ObjectIdType& id : *ids) {
                RemoveRenderer(id);
            }
        }
    }));
}

// The template's members are defined in this file only, so a further T needs its line here and its
// extern line in the header, or the link fails.
template class RenderManagerBase<presentation::Image>;
template class RenderManagerBase<presentation::TileMap>;
template class RenderManagerBase<presentation::WmsMap>;

std::unique_ptr<AsyncRenderer> PdfRenderManager::CreateRenderer(const presentation::Image& image)
{
    const presentation::Image::Data& data = image.data();
    return std::make_unique<PdfDocument>(data.data(), data.size(), image.pageNumber(),
                                         QString::fromStdString(image.password()));
}

std::unique_ptr<AsyncRenderer> TileMapRenderManager::CreateRenderer(const presentation::TileMap& map)
{
    const std::vector<std::string>& subdomains = map.subdomains();
    // The check needs a complete address, so the template is filled with tile 0, 0, 0 and the
    // first subdomain, or none. The client below gets the template itself and the whole list of
    // names.
    const std::string url =
        presentation::FillTileUrl(map.url(), 0, 0, 0, subdomains.empty() ? std::string() : subdomains.front());
    if (!IsAcceptedAddress("TileMapRenderManager", url)) {
        return nullptr;
    }
    QStringList names;
    for (const std::string& subdomain : subdomains) {
        names << QString::fromStdString(subdomain);
    }
    auto client = std::make_unique<XyzClient>(QString::fromStdString(map.url()), map.tileWidth(), map.tileHeight(),
                                              map.minZoom(), map.maxZoom(), names, nullptr);
    return std::make_unique<TileMapProvider>(std::move(client), GetProjectCoordinateSystem());
}

std::unique_ptr<AsyncRenderer> WmsRenderManager::CreateRenderer(const presentation::WmsMap& map)
{
    if (!IsAcceptedAddress("WmsRenderManager", map.url())) {
        return nullptr;
    }
    const QString url = QString::fromStdString(map.url());
    // The client gets no parent, because the provider's unique_ptr owns it; a parent would delete
    // it a second time.
    if (map.tiled()) {
        return std::make_unique<TileMapProvider>(std::make_unique<TiledWmsClient>(url, nullptr),
                                                 GetProjectCoordinateSystem());
    }
    return std::make_unique<WmsProvider>(url, QString::fromStdString(GetProjectCoordinateSystem()));
}

}  // namespace mw::gui
