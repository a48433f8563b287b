#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <boost/describe/enum.hpp>

#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "domain/tasks/TaskStatus.h"
#include "geometry/Point.h"
#include "serialization/Property.h"

namespace mw::domain {

class Dependency;
class Haul;
class Intersection;
class Project;
class Task;
class UsageBreak;

/// A stretch of road, a ramp, a pit or a dump: positions on it are stations, it lies on the
/// site map through a centerline and an outline, and it keeps the set of tasks located on
/// it and of intersections that end on it, so that nothing has to scan the project.
///
/// Properties are public members named as the properties; `location.width()` reads one,
/// `location.width.Set(v)` changes it through the generic Set path.
class Location : public Object {
public:
    /// The permitted haul direction along the location.
    enum class Direction : std::int32_t { TWO_WAY = 0, LOW_TO_HIGH = 1, HIGH_TO_LOW = 2 };
    BOOST_DESCRIBE_NESTED_ENUM(Direction, TWO_WAY, LOW_TO_HIGH, HIGH_TO_LOW)

    /// Station -> map point, stations compared exactly.
    using Centerline = std::map<double, geometry::Point>;
    /// An open ring: the first point is not repeated.
    using Outline = std::vector<geometry::Point>;
    /// The registration set: tasks located here and intersections ending here (not owned).
    using RegisteredObjects = std::unordered_set<Object*>;

    /// Factory constructor: no parent, no registrations; restore fills them.
    Location(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new location as the last child of `parent`; the caller announces it.
    explicit Location(Object& parent);
    /// A new location under the project's root location, or under the project while it
    /// has none (how the root location itself is made).
    explicit Location(Project& project);
    /// The geometry and settings of `other`, under the same parent, with nothing registered.
    Location(const Location& other);
    Location& operator=(const Location&) = delete;
    ~Location() override;

    MW_OBJECT_CLASS(Location, Object, "mw::domain::Location", "98b9545f-3b6d-54c0-8b79-a71796178b43", 1)

    void CheckObject() const override;
    bool IsReadConcurrently() const override { return true; }
    void ManageState(serialization::Memento& memento) override;
    bool IsPresent(const Object& object) const override;
    /// True for the project's root location (no parent, or a parent without parent).
    bool IsInvisible() const override;
    /// No parent, or a parent without parent.
    bool IsRoot() const;
    /// Re-parenting always ends under a location: a missing or non-location parent means
    /// the project's root location.
    void SetParent(Object* parent) override;

    // Registrations (called by Task and Intersection only).
    void AddTask(Task& task);
    void RemoveTask(Task& task);
    void AddIntersection(Intersection& intersection);
    void RemoveIntersection(Intersection& intersection);
    /// The status from the registered tasks; nothing while the location is being destroyed,
    /// only a mark while the project holds a roll-up batch.
    void UpdateStatus();
    /// The recomputation itself, without the batch check.
    void ApplyStatusUpdate();
    /// The status of `task` changed from `from` to `to` (called by Task before it asks for
    /// UpdateStatus); nothing unless the task is registered here.
    void OnTaskStatusChanged(const Task& task, TaskStatus from, TaskStatus to);

    std::vector<Task*> GetTasks() const;
    /// The child intersections (starting here) with `own`, then those registered here
    /// (ending here) with `registered`, each once.
    std::vector<Intersection*> GetIntersections(bool own, bool registered) const;
    std::vector<UsageBreak*> GetUsageBreaks() const;

    std::optional<double> GetStartStation() const;
    std::optional<double> GetEndStation() const;
    /// The lowest (highest) station of the centerline (when asked), the tasks, the
    /// intersections and the usage breaks tied to the location.
    std::optional<double> CalculateStartStation(bool useCenterline) const;
    std::optional<double> CalculateEndStation(bool useCenterline) const;
    /// The distance travelled along the location between two stations.
    double GetLength(double fromStation, double toStation) const;

    Location* GetLocationParent() const;
    void SetLocationParent(Location* location);

    // Filter tests.
    bool ContainsTask(const Task& task) const;
    bool ContainsHaul(const Haul& haul) const;
    bool ContainsDependency(const Dependency& dependency) const;
    bool ContainsIntersection(const Intersection& intersection) const;

    // Geometry edits (each inside the caller's transaction).
    void SetCenterlinePoint(double station, double x, double y);
    /// A point after the point at `index - 1`, at its station plus the map distance to it.
    void InsertCenterlinePoint(int index, double x, double y);
    void RemoveCenterlinePoint(double station);
    void SetCenterlinePoints(const Centerline& centerline);
    void AddPolygonPoint(double x, double y);
    void InsertPolygonPoint(int index, double x, double y);
    void RemovePolygonPoint(int index);
    void SetPolygonPoint(int index, double x, double y);
    void SetPolygonPoints(const Outline& points);
    void SetCustomPolygon(bool custom);
    void SetWidth(double width);
    /// Recomputes a computed (not custom) outline from the centerline and the width.
    void UpdatePolygon();
    /// Re-stations the centerline from newStart to newEnd, spread by map distance.
    void RemapCoordinates(double newStart, double newEnd);

    // Geometry queries.
    /// The outline that `centerline` would have with the current width.
    Outline CalculatePolygon(const Centerline& centerline) const;
    /// The map point at a station (clamped to the centerline); `direction`, when given,
    /// receives the centerline's angle there unless the station is the last one.
    geometry::Point GetCoordinateAtStation(double station, double* direction = nullptr) const;
    /// The station of the centerline point nearest to `point`.
    double GetStationAtCoordinate(const geometry::Point& point) const;
    /// The part of the outline between two stations; the whole outline without centerline.
    Outline GetPolygonBetweenStations(double fromStation, double toStation) const;
    bool HasGeometry() const;

    // Unit twins in the project's length unit.
    Quantity get_width_u() const;
    void set_width_u(const Quantity& quantity);
    bool is_editable_width_u() const;
    Quantity get_startStation_u() const;
    Quantity get_endStation_u() const;

    // Properties, in registration order.
    ProxyProperty<
        Location*, "locationParent", serialization::CustomGet<Location* (Location::*)() const, &Location::GetLocationParent>,
        serialization::CustomSet<void (Location::*)(Location*), &Location::SetLocationParent>>
        locationParent{this};
    ValueProperty<
        Centerline, "centerline", serialization::DefaultGet,
        serialization::CustomSet<void (Location::*)(const Centerline&), &Location::SetCenterlinePoints>>
        centerline{this};
    ValueProperty<
        Outline, "polygon", serialization::DefaultGet,
        serialization::CustomSet<void (Location::*)(const Outline&), &Location::SetPolygonPoints>>
        polygon{this};
    ValueProperty<double, "width", serialization::DefaultGet,
                                       serialization::CustomSet<void (Location::*)(double), &Location::SetWidth>>
        width{this, 10.0};
    ValueProperty<bool, "customPolygon", serialization::DefaultGet,
                                       serialization::CustomSet<void (Location::*)(bool), &Location::SetCustomPolygon>>
        customPolygon{this, false};
    ValueProperty<std::string, "roadClass"> roadClass{this};
    ValueProperty<Direction, "haulDirection"> haulDirection{this, Direction::TWO_WAY};
    ReadProxyProperty<
        std::optional<double>, "startStation",
        serialization::CustomGet<std::optional<double> (Location::*)() const, &Location::GetStartStation>>
        startStation{this};
    ReadProxyProperty<
        std::optional<double>, "endStation",
        serialization::CustomGet<std::optional<double> (Location::*)() const, &Location::GetEndStation>>
        endStation{this};
    ReadValueProperty<RegisteredObjects, "objects"> objects{this};
    ProxyProperty<
        Quantity, "width_u", serialization::CustomGet<Quantity (Location::*)() const, &Location::get_width_u>,
        serialization::CustomSet<void (Location::*)(const Quantity&), &Location::set_width_u>,
        serialization::CustomEditable<bool (Location::*)() const, &Location::is_editable_width_u>>
        width_u{this};
    ReadProxyProperty<
        Quantity, "startStation_u", serialization::CustomGet<Quantity (Location::*)() const, &Location::get_startStation_u>>
        startStation_u{this};
    ReadProxyProperty<
        Quantity, "endStation_u", serialization::CustomGet<Quantity (Location::*)() const, &Location::get_endStation_u>>
        endStation_u{this};
    ReadValueProperty<TaskStatus, "status"> status{this, TaskStatus::Unknown};

private:
    /// Drops stored registrations of objects that do not point to this location.
    void PruneRegistrations();
    /// Repairs values that a crafted or damaged file may carry (non-finite numbers).
    void RepairRestoredGeometry();

    /// Whether m_statusTally counts the registered tasks as they are now.
    bool IsStatusTallyCurrent() const noexcept;
    void InvalidateStatusTally() noexcept { m_statusTallyGeneration = 0; }

    /// Guards SetParent against re-entry through the parent property.
    bool m_settingParent = false;
    /// The statuses of the registered tasks, kept per change so that a status update does
    /// not count them all; valid while m_statusTallyGeneration is the restore generation.
    StatusTally m_statusTally;
    std::uint64_t m_statusTallyGeneration = 0;
};

}  // namespace mw::domain
