/*
 * Turns mouse gestures on the map into locations and intersections. The location handler receives
 * the clicked points as one list and stores them as an outline or a centre line. The intersection
 * handler keeps state between calls: the press fixes the start location and station, a move
 * refreshes the target, and the release builds the object from what the last move left behind.
 * MakeItem must therefore have returned an item before MoveItem or MakeObject runs.
 */
#include "gui/map/MapInputHandlers.h"

#include <cmath>


#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/map/MapViewItems.h"
#include "gui/map/MapViewLocation.h"
#include "gui/views/SceneWidget.h"
#include "gui/views/ViewDialogs.h"
#include "gui/widgets/CoordinateSpanDialog.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::gui {

LocationInputHandler::LocationInputHandler(GraphicalView& view)
    : MultiPointInputHandler(view, QStringLiteral("InsertLocation"))
{
}

domain::Object* LocationInputHandler::MakeObject(const std::vector<geometry::Point>& points)
{
    if (points.size() < 2) {
        return nullptr;
    }
    domain::Project* project = GetProject();
    ASSERT(project != nullptr);
    ConstObjectSet bare;
    for (const domain::Location* location : project->GetLocations(true)) {
        if (!location->HasGeometry()) {
            bare.insert(location);
        }
    }
    domain::Location* location = nullptr;
    // Locations still lacking geometry take precedence, and a new one is made only when there are
    // none. An empty choice, or no chooser being set, ends the drawing with null.
    if (!bare.empty()) {
        const auto& choose = GetViewDialogs().chooseObjects;
        const ObjectSet selection =
            choose ? choose(domain::Location::GetStaticClassId(), bare, 2, &GetView()) : ObjectSet();
        if (selection.empty()) {
            return nullptr;
        }
        location = dynamic_cast<domain::Location*>(*selection.begin());
        ASSERT(location != nullptr);
    } else {
        // This inner transaction covers just the creation. The geometry set below comes after its
        // commit and relies on the transaction the caller holds open.
        Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
        location = new domain::Location(*project);
        location->NotifyCreated();
        transaction.Commit(tr("New location"));
    }
    // The closing click repeats the first point, so it is dropped: A, B, C, A becomes the outline
    // A, B, C.
    if (points.front() == points.back()) {
        location->polygon.Set(domain::Location::Outline(points.begin(), points.end() - 1));
    } else {
        // Stations are the running length along the clicked path: (0,0), (3,4), (3,10) get the
        // stations 0, 5 and 11.
        domain::Location::Centerline centerline;
        double station = 0.0;
        const geometry::Point* previous = nullptr;
        for (const geometry::Point& point : points) {
            if (previous != nullptr) {
                station += geometry::GetDistance(*previous, point);
            }
            centerline[station] = point;
            previous = &point;
        }
        location->centerline.Set(centerline);
        // The centre line has to be set before the dialog opens on the location. The dialog's
        // result is not consulted; the location is returned either way.
        CoordinateSpanDialog dialog(location, &GetView());
        dialog.exec();
    }
    return location;
}

IntersectionInputHandler::IntersectionInputHandler(GraphicalView& view)
    : DualPointInputHandler(view, QStringLiteral("InsertIntersection"),
                            tr("Left click on a location and drag to another location to add an intersection. "
                               "Right click or Esc to cancel."))
{
}

std::unique_ptr<GraphicsObjectItem> IntersectionInputHandler::MakeItem(SceneWidget& widget, const QPointF& point)
{
    MapViewLocation* item = FindLocationItemAt(GetView(), point);
    if (item == nullptr) {
        return nullptr;
    }
    m_locationFrom = item->GetLocation();
    m_stationFrom = m_locationFrom->GetStationAtCoordinate(geometry::Point(point.x(), point.y()));
    // Forgets the target of an earlier drag, so that a press released without reaching a location
    // yields no intersection.
    m_locationTo = nullptr;
    return std::make_unique<MapViewIntersection>(nullptr, &widget, nullptr);
}

void IntersectionInputHandler::MoveItem(GraphicsObjectItem& item, const QPointF&, const QPointF& point)
{
    // The target is found afresh on each move; dragging off a location drops it again.
    m_locationTo = nullptr;
    if (MapViewLocation* target = FindLocationItemAt(GetView(), point, &item)) {
        m_locationTo = target->GetLocation();
        m_stationTo = m_locationTo->GetStationAtCoordinate(geometry::Point(point.x(), point.y()));
        // A link within one location is allowed, but not from a station to itself: 120 to 120 is
        // refused, 120 to 180 is kept.
        if (m_locationTo == m_locationFrom && utils::AreEqual(m_stationTo, m_stationFrom, 1e-9, 1e-9)) {
            m_locationTo = nullptr;
        }
    }
    // The start stays on its station, while the free end jumps to the target's station or, without
    // a target, follows the mouse.
    const QPointF from = ToQPointF(m_locationFrom->GetCoordinateAtStation(m_stationFrom));
    const QPointF to = m_locationTo != nullptr ? ToQPointF(m_locationTo->GetCoordinateAtStation(m_stationTo)) : point;
    static_cast<MapViewIntersection&>(item).SetLine(QLineF(from, to));
}

domain::Object* IntersectionInputHandler::MakeObject(const GraphicsObjectItem&, const QPointF& pressPoint,
                                                     const QPointF& releasePoint)
{
    ASSERT(m_locationFrom);
    if (m_locationTo == nullptr) {
        return nullptr;
    }
    // The mouse travel in single precision, not the distance between the snapped stations.
    const float dx = static_cast<float>(releasePoint.x()) - static_cast<float>(pressPoint.x());
    const float dy = static_cast<float>(releasePoint.y()) - static_cast<float>(pressPoint.y());
    const double length = static_cast<double>(std::hypot(dx, dy));
    auto* intersection =
        new domain::Intersection(*m_locationFrom, m_stationFrom, *m_locationTo, m_stationTo, length, true);
    intersection->NotifyCreated();
    return intersection;
}

}  // namespace mw::gui
