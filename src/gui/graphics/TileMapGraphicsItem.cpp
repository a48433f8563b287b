/*
 * Places a web tile layer in the project's coordinate system and paints it through a renderer that
 * the document's tile map render manager holds. The constructor works out the covered rectangle
 * once: the area in degrees is cut to the tile world, then converted to project coordinates. Draw
 * and boundingRect both rely on that rectangle, which stays null when there is no coordinate
 * system or the conversion fails. When the manager reports a finished render for this map's id,
 * the item asks for a repaint.
 */
#include "gui/graphics/TileMapGraphicsItem.h"

#include <algorithm>
#include <optional>

#include "domain/project/Project.h"
#include "geometry/CoordinateSystemManager.h"
#include "gui/document/Document.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/rendering/AsyncRenderer.h"
#include "gui/rendering/RenderManager.h"
#include "gui/rendering/WebMercator.h"
#include "gui/rendering/XyzClient.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/graphics/TileMap.h"

namespace mw::gui {

geometry::Box GetTileMapArea(const presentation::TileMap& tileMap, const std::string& coordinateSystem)
{
    geometry::Box area;
    if (tileMap.customAreaOfUse()) {
        const double west = tileMap.westBoundLongitude();
        double east = tileMap.eastBoundLongitude();
        // West above east crosses the antimeridian; a swap would give the rest of the world.
        if (west > east) {
            // Keeps the minimum below the maximum: west 170 and east -170 become 170 to 190.
            east += 360.0;
        }
        area = geometry::Box(west, tileMap.southBoundLatitude(), east, tileMap.northBoundLatitude(), true);
    } else {
        area = geometry::CoordinateSystemManager::GetInstance().GetAreaOfUse(coordinateSystem);
    }
    const geometry::Box world(-GetMercatorMaxLongitude(), -GetMercatorMaxLatitude(), GetMercatorMaxLongitude(),
                              GetMercatorMaxLatitude(), true);
    // Intersects the two boxes by taking the larger minimum and the smaller maximum on each axis.
    return geometry::Box(std::max(area.min.x, world.min.x), std::max(area.min.y, world.min.y),
                         std::min(area.max.x, world.max.x), std::min(area.max.y, world.max.y), true);
}

TileMapGraphicsItem::TileMapGraphicsItem(presentation::TileMap* tileMap, SceneWidget* sceneWidget,
                                         QGraphicsItem* parent)
    : MapGraphicsItem(*tileMap, sceneWidget, parent), m_tileMap(tileMap)
{
    const domain::Project* project = GetProject();
    const std::string coordinateSystem = project != nullptr ? project->coordinateSystem() : std::string();
    const geometry::Box area = GetTileMapArea(*tileMap, coordinateSystem);
    if (!coordinateSystem.empty() && !area.IsEmpty()) {
        const std::optional<geometry::Box> bounds =
            geometry::CoordinateSystemManager::GetInstance().TryBoundsFromGeographic(coordinateSystem, area);
        if (bounds) {
            // Normalizing keeps width and height from going negative, which Draw would take for an
            // empty area.
            m_rect = QRectF(QPointF(bounds->min.x, bounds->min.y), QPointF(bounds->max.x, bounds->max.y)).normalized();
        }
    }
    if (Document* document = GetDocument()) {
        // The manager is shared by the document's tile maps, so the id is compared before
        // repainting. Passing this as the context ends the connection when the item is destroyed.
        connect(&document->GetTileMapRenderManager(), &TileMapRenderManager::RenderFinished, this,
                [this](const serialization::ObjectIdType& id) {
                    if (id == GetMapId()) {
                        update();
                    }
                });
    }
}

TileMapGraphicsItem::~TileMapGraphicsItem() = default;

QString TileMapGraphicsItem::GetAttribution() const
{
    if (IsOpenStreetMapTileUrl(QString::fromStdString(m_tileMap->url()))) {
        return QStringLiteral("\u00a9 OpenStreetMap contributors (https://www.openstreetmap.org/copyright)");
    }
    return QString::fromStdString(m_tileMap->GetPropertyValue<std::string>("mapAttribution", std::string()));
}

QString TileMapGraphicsItem::GetAttributionLogo() const
{
    return QString::fromStdString(m_tileMap->GetPropertyValue<std::string>("mapAttributionLogo", std::string()));
}

void TileMapGraphicsItem::Draw(const serialization::ObjectIdType& mapId, QPainter& painter, bool grayscale,
                               double scale, bool wait)
{
    if (m_rect.width() <= 0.0 || m_rect.height() <= 0.0) {
        return;
    }
    if (Document* document = GetDocument()) {
        // Without a renderer for this id nothing is painted in this pass.
        if (const AsyncRenderer* renderer = document->GetTileMapRenderManager().GetRenderer(mapId)) {
            renderer->RenderAsync(painter, grayscale, scale, wait);
        }
    }
}

QRectF TileMapGraphicsItem::boundingRect() const
{
    // Set only in the constructor, so the bounds never change while the item is in a scene; a
    // changed area takes a new item.
    return m_rect;
}

void TileMapGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent*)
{
    // The barrier encloses the whole dialog call, so an exception from it does not travel up
    // through Qt's event dispatch.
    RunBehindBarrier([this] {
        if (GetViewDialogs().objectDialog) {
            GetViewDialogs().objectDialog(*m_tileMap, nullptr);
        }
    });
}

}  // namespace mw::gui
