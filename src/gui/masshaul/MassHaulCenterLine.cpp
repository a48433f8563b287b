/*
 * Draws a black bar over x 0 to 1, centred on y 0, whose rectangle is recomputed from the view
 * transform and then serves painting, bounds and hit shape alike.
 */
#include "gui/masshaul/MassHaulCenterLine.h"

#include <QPainter>

#include "gui/graphics/GraphicalView.h"

namespace mw::gui {

MassHaulCenterLine::MassHaulCenterLine(GraphicalView& view) : GraphicsItem(&view.GetSceneWidget(), nullptr)
{
    // Its height in pixels follows the scale alone.
    SetScrollInvariant(true);
}

MassHaulCenterLine::~MassHaulCenterLine() = default;

void MassHaulCenterLine::UpdateGeometry(const QTransform& viewTransform)
{
    // Maps 4 pixels back to scene units: at 200 pixels per unit the height is 0.02, laid from
    // -0.01 to 0.01.
    const double height = viewTransform.inverted().mapRect(QRectF(0.0, 0.0, 4.0, 4.0)).height();
    m_path = QPainterPath();
    m_path.addRect(QRectF(0.0, -height / 2.0, 1.0, height));
}

QRectF MassHaulCenterLine::GetRect() const
{
    return shape().boundingRect();
}

QPainterPath MassHaulCenterLine::shape() const
{
    return m_path;
}

void MassHaulCenterLine::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->drawPath(m_path);
    painter->restore();
}

}  // namespace mw::gui
