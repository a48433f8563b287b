/*
 * Places a map service's image in a scene: the constructor turns the map's geographic bounds into
 * a scene rect, and Draw passes the painting on to the renderer that the document's render manager
 * has for the map. Rendering is asynchronous, so its end comes back as a signal, which schedules a
 * repaint.
 */
#include "gui/graphics/WmsMapGraphicsItem.h"

#include <optional>

#include <QGraphicsSceneMouseEvent>

#include "domain/project/Project.h"
#include "geometry/Box.h"
#include "geometry/CoordinateSystemManager.h"
#include "gui/document/Document.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/rendering/AsyncRenderer.h"
#include "gui/rendering/RenderManager.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/graphics/WmsMap.h"

namespace mw::gui {

WmsMapGraphicsItem::WmsMapGraphicsItem(presentation::WmsMap* map, SceneWidget* sceneWidget, QGraphicsItem* parent)
    : MapGraphicsItem(*map, sceneWidget, parent), m_map(map)
{
    // Cut to the valid range of degrees before the conversion: longitudes of -200 to 200 enter it
    // as -180 to 180.
    const geometry::Box area =
        geometry::Box(map->westBoundLongitude(), map->southBoundLatitude(), map->eastBoundLongitude(),
                      map->northBoundLatitude(), true)
            .Intersection(geometry::Box(-180.0, -90.0, 180.0, 90.0, true));
    const domain::Project* project = GetProject();
    if (project != nullptr && !area.IsEmpty()) {
        const std::optional<geometry::Box> bounds =
            geometry::CoordinateSystemManager::GetInstance().TryBoundsFromGeographic(project->coordinateSystem(),
                                                                                     area);
        if (bounds) {
            // Normalizing keeps width and height from being negative, which Draw would take for an
            // empty item.
            m_bounds = QRectF(QPointF(bounds->min.x, bounds->min.y), QPointF(bounds->max.x, bounds->max.y))
                           .normalized();
        }
    }
    if (Document* document = GetDocument()) {
        connect(&document->GetWmsRenderManager(), &WmsRenderManager::RenderFinished, this,
                [this](const serialization::ObjectIdType& id) {
                    // The manager looks renderers up by map, so the signal can concern another
                    // map.
                    if (id == GetMapId()) {
                        update();
                    }
                });
    }
}

WmsMapGraphicsItem::~WmsMapGraphicsItem() = default;

void WmsMapGraphicsItem::Draw(const serialization::ObjectIdType& mapId, QPainter& painter, bool grayscale,
                              double scale, bool wait)
{
    if (m_bounds.width() <= 0.0 || m_bounds.height() <= 0.0) {
        return;
    }
    if (Document* document = GetDocument()) {
        if (const AsyncRenderer* renderer = document->GetWmsRenderManager().GetRenderer(mapId)) {
            renderer->RenderAsync(painter, grayscale, scale, wait);
        }
    }
}

QRectF WmsMapGraphicsItem::boundingRect() const
{
    // Fixed after construction, so no change of geometry has to be announced to the scene.
    return m_bounds;
}

void WmsMapGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    RunBehindBarrier([this] {
        // The dialog hook may be unset; a double click then does nothing.
        if (GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(*m_map, nullptr);
        }
    });
}

}  // namespace mw::gui
