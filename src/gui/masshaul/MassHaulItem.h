#pragma once

#include <QPointF>

#include "gui/graphics/GraphicsItem.h"
#include "gui/graphics/HaulTarget.h"

namespace mw::domain {
class Location;
class Object;
}  // namespace mw::domain

namespace mw::gui {

class MassHaulView;

/// An item of the mass-haul view that can be an end of a haul arc: a task band or a marker
/// rectangle. Scene y grows downwards; the source side lies at negative y.
class MassHaulItem : public GraphicsItem, public HaulTarget {
public:
    using GraphicsItem::GraphicsItem;
    ~MassHaulItem() override;

    /// Where an arc meets the item at scene x, on its upper or lower edge side; without the
    /// item's haul offset.
    virtual QPointF GetHaulPoint(double x, bool upper) const = 0;
    /// True when GetHaulPoint ignores x.
    virtual bool HasFixedHaulPoint() const;
    /// The location whose stations the item's x stand for; null for markers.
    virtual const domain::Location* GetLocation() const;
    virtual const domain::Object* GetObject() const = 0;
    virtual bool IsIntersection() const;
    virtual bool IsTaskRect() const;
    /// The vertical shift, in scene units, that drawing adds to the haul points.
    virtual double GetHaulOffset() const;
    /// After a change of tasks alone: reads the look again (label, its font and colour, the
    /// fill) when `objectChanged` or when the label reads other objects, and repaints where it
    /// differs; the tool tip is made again when next hovered. Nothing by default.
    virtual void RefreshLook(const MassHaulView& view, bool objectChanged);
};

}  // namespace mw::gui
