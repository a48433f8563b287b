#pragma once

#include <QPointF>

#include "gui/graphics/GraphicsItem.h"
#include "gui/graphics/HaulTarget.h"

namespace mw::domain {
class Location;
class Object;
}

namespace mw::gui {

/// An item of the mass-haul view that can be an end of a haul arc: a task band or a marker.
class MassHaulItem : public GraphicsItem, public HaulTarget {
public:
    using GraphicsItem::GraphicsItem;

    /// Where a haul meets the item at scene x, on its upper or lower edge, without the
    /// haul offset.
    virtual QPointF GetHaulPoint(double x, bool upper) const = 0;
    /// True when the item ignores the x given to GetHaulPoint.
    virtual bool HasFixedHaulPoint() const { return false; }
    /// The location the item's stations belong to; null for none.
    virtual const domain::Location* GetLocation() const { return nullptr; }
    virtual const domain::Object* GetObject() const = 0;
    virtual bool IsIntersection() const { return false; }
    virtual bool IsTaskRect() const { return false; }
    /// The vertical shift in scene units that the item adds to its haul points when drawn.
    virtual double GetHaulOffset() const { return 0.0; }
};

}  // namespace mw::gui
