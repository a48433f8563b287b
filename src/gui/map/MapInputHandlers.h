#pragma once

#include <memory>
#include <vector>

#include <QPointF>
#include <QPointer>

#include "geometry/Point.h"
#include "gui/graphics/InputHandler.h"

namespace mw::domain {
class Location;
class Object;
}

namespace mw::gui {

class MapViewIntersection;
class ScopedStatusMessage;

/// Draws a location by clicked points: a ring closed on the first point becomes its outline,
/// an open path its centre line, re-stationed in the span dialog. The location is one without
/// geometry the planner picks, or a new one. One step, "New Location".
// Collects its points itself until the drawing handlers' multi-point base is available.
class LocationInputHandler : public InputHandler {
    Q_OBJECT

public:
    explicit LocationInputHandler(GraphicalView& view);
    ~LocationInputHandler() override;

    bool LButtonUp(const Event& event) override;
    bool LButtonDblClk(const Event& event) override;
    bool RButtonUp(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;

    /// The location drawn from the points, or null for fewer than two; inside the open
    /// transaction.
    domain::Object* MakeObject(const std::vector<geometry::Point>& points);

private:
    class Preview;

    bool IsNearFirstPoint(const QPoint& pos) const;
    void UpdatePreview(const std::optional<QPointF>& pointer);
    void Finish();

    std::vector<geometry::Point> m_points;
    QPointer<Preview> m_preview;
    std::unique_ptr<ScopedStatusMessage> m_statusMessage;
};

/// Draws an intersection by a drag from one location to another (or along one): the ends
/// snap to the centre lines, the length is the drag's. One step, "New Intersection".
// Tracks its press and release itself until the drawing handlers' two-point base is available.
class IntersectionInputHandler : public InputHandler {
public:
    explicit IntersectionInputHandler(GraphicalView& view);
    ~IntersectionInputHandler() override;

    bool LButtonDown(const Event& event) override;
    bool LButtonUp(const Event& event) override;
    bool RButtonDown(const Event& event) override;
    bool MouseMove(const Event& event) override;
    bool KeyDown(const Event& event) override;
    std::optional<QCursor> GetCursor() const override;

    /// The preview from a press on a location; null elsewhere.
    MapViewIntersection* MakeItem(const QPointF& point);
    void MoveItem(MapViewIntersection& item, const QPointF& pressPoint, const QPointF& point);
    /// The new intersection, or null when the release found no other station.
    domain::Object* MakeObject(const QPointF& pressPoint, const QPointF& releasePoint);

private:
    void Finish();

    domain::Location* m_locationFrom = nullptr;
    domain::Location* m_locationTo = nullptr;
    double m_stationFrom = 0.0;
    double m_stationTo = 0.0;
    QPointF m_startPos;
    QPointF m_endPos;
    QPointer<MapViewIntersection> m_item;
    std::unique_ptr<ScopedStatusMessage> m_statusMessage;
};

}  // namespace mw::gui
