#pragma once

#include <QPainterPath>

#include "gui/graphics/GraphicsItem.h"

namespace mw::gui {

class GraphicalView;

/// The black bar along scene y 0 across the whole location axis (x 0 to 1) of the mass-haul
/// and mass-curve views, 4 pixels thick at every zoom.
class MassHaulCenterLine : public GraphicsItem {
public:
    explicit MassHaulCenterLine(GraphicalView& view);
    ~MassHaulCenterLine() override;

    using GraphicsItem::UpdateGeometry;
    void UpdateGeometry(const QTransform& viewTransform) override;
    QRectF GetRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QPainterPath m_path;
};

}  // namespace mw::gui
