/*
 * Base painting for background map layers: the map's id, opacity and lock state are read once, at
 * construction, and each paint narrows the painter to the item's own area before handing over to
 * the subclass's Draw.
 */
#include "gui/graphics/MapGraphicsItem.h"

#include <QPainter>

#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Map.h"

namespace mw::gui {

MapGraphicsItem::MapGraphicsItem(const presentation::Map& map, SceneWidget* sceneWidget, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_mapId(map.GetObjectId()), m_opacity(map.opacity()), m_sceneWidget(sceneWidget)
{
    setFlag(ItemClipsToShape, false);
    setFlag(ItemIsSelectable, !map.locked());
    setAcceptedMouseButtons(map.locked() ? Qt::NoButton : Qt::AllButtons);
}

MapGraphicsItem::~MapGraphicsItem() = default;

double MapGraphicsItem::GetWidth() const
{
    return boundingRect().width();
}

double MapGraphicsItem::GetHeight() const
{
    return boundingRect().height();
}

void MapGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QTransform t = painter->transform();
    painter->save();
    painter->resetTransform();
    // With the transform reset, logical and device coordinates coincide, so the mapped bounds and
    // the painter's existing clip can be intersected directly. ReplaceClip would otherwise discard
    // that older clip and paint outside it.
    QRectF clip = t.mapRect(boundingRect());
    if (painter->hasClipping()) {
        clip &= painter->clipBoundingRect();
    }
    painter->setClipRect(clip, Qt::ReplaceClip);
    painter->setTransform(t);
    painter->setOpacity(m_opacity);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    Draw(m_mapId, *painter, false, m_sceneWidget ? m_sceneWidget->GetPrintScale() : 1.0,
         m_sceneWidget != nullptr && m_sceneWidget->IsPrinting());
    painter->restore();
}

}  // namespace mw::gui
