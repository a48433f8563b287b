#pragma once

#include <memory>
#include <vector>

#include <QPointF>

#include "geometry/Point.h"
#include "gui/graphics/PointInputHandlers.h"

namespace mw::domain {
class Location;
class Object;
}

namespace mw::gui {

/// Draws a location by clicked points: a ring closed on the first point becomes its outline,
/// an open path its centre line, re-stationed in the span dialog. The location is one without
/// geometry the planner picks, or a new one. One step, "New Location".
class LocationInputHandler : public MultiPointInputHandler {
    Q_OBJECT

public:
    explicit LocationInputHandler(GraphicalView& view);

    /// The location drawn from the points, or null for fewer than two; inside the open
    /// transaction.
    domain::Object* MakeObject(const std::vector<geometry::Point>& points) override;
};

/// Draws an intersection by a drag from one location to another (or along one): the ends
/// snap to the centre lines, the length is the drag's. One step, "New Intersection".
class IntersectionInputHandler : public DualPointInputHandler {
    Q_OBJECT

public:
    explicit IntersectionInputHandler(GraphicalView& view);

    /// The preview from a press on a location; null elsewhere.
    std::unique_ptr<GraphicsObjectItem> MakeItem(SceneWidget& widget, const QPointF& point) override;
    void MoveItem(GraphicsObjectItem& item, const QPointF& pressPoint, const QPointF& point) override;
    /// The new intersection, or null when the release found no other station.
    domain::Object* MakeObject(const GraphicsObjectItem& item, const QPointF& pressPoint,
                               const QPointF& releasePoint) override;

private:
    domain::Location* m_locationFrom = nullptr;
    domain::Location* m_locationTo = nullptr;
    double m_stationFrom = 0.0;
    double m_stationTo = 0.0;
};

}  // namespace mw::gui
