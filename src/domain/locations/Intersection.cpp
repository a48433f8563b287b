/*
 * Links a station on one location to a station on another, or on the same one, and keeps the link
 * registered with the location it ends on. The "from" end is the object's parent, while the "to"
 * end is a stored pointer mirrored in that location's set of registered objects. Locations
 * requested by callers go through EnsureNonRoot before they are assigned, and registration follows
 * the assignment. Unregistering has to come before locationTo changes, because both registration
 * calls assert that it names the location they are called on. The unit twins write through the
 * properties' Set path.
 */
#include "domain/locations/Intersection.h"

#include <cmath>
#include <string>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::domain {

namespace {

// Zero passes, while -1, NaN and both infinities throw the same NEGATIVE code.
void CheckLength(double length)
{
    // NaN passes "< 0": refused as a length that is not 0 or more.
    if (!std::isfinite(length) || length < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
}

// The sign does not matter here: -25 is a valid station, and only NaN and the infinities are
// refused.
void CheckStation(double station)
{
    if (!std::isfinite(station)) {
        MW_THROW(Exception(ExceptionCode::INVALID_GEOMETRY));
    }
}

/// The "from" end as the public constructor takes it, checked before anything is made.
Location& PrepareFrom(Location& from, double stationFrom, double stationTo, double length)
{
    Location* location = from.GetProject().EnsureNonRoot(&from);
    // These checks run while the argument for the Object base is evaluated, so a throw comes
    // before the base is constructed and ~Intersection does not run.
    CheckLength(length);
    CheckStation(stationFrom);
    CheckStation(stationTo);
    return *location;
}

// The station is read from the location that EnsureNonRoot returns, which matters when a root
// location is passed. A location whose lowest station is 120 gives 120; one without any station
// gives 0.
double StartStationOf(Location& location)
{
    Location* nonRoot = location.GetProject().EnsureNonRoot(&location);
    return nonRoot->GetStartStation().value_or(0.0);
}

/// The project of an object that a damaged file may have left outside the tree.
Project& FindAnyProject(Object& object)
{
    if (const Project* project = object.FindProject()) {
        return const_cast<Project&>(*project);
    }
    // Without a project up the parent chain, the manager's objects are scanned and the first
    // project found is taken.
    for (auto& [id, stateObject] : object.GetManager().GetObjectManager().GetObjects()) {
        if (auto* project = dynamic_cast<Project*>(stateObject)) {
            return *project;
        }
    }
    return object.GetProject();
}

}  // namespace

Intersection::Intersection(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Intersection::Intersection(Location& from, double stationFromValue, Location& to, double stationToValue,
                           double lengthValue, bool twoWayValue)
    : Object(PrepareFrom(from, stationFromValue, stationToValue, lengthValue))
{
    // The "to" end must be assigned before AddIntersection below, which asserts that locationTo()
    // is the location being called.
    locationTo.Assign(GetProject().EnsureNonRoot(&to));
    stationFrom.Assign(stationFromValue);
    stationTo.Assign(stationToValue);
    length.Assign(lengthValue);
    twoWay.Assign(twoWayValue);
    locationTo()->AddIntersection(*this);
}

Intersection::Intersection(Location& from, Location& to)
    : Intersection(from, StartStationOf(from), to, StartStationOf(to), 0.0, true)
{
}

// Both ends get the same station: a location starting at 50 yields an intersection from 50 to 50
// with length 0.
Intersection::Intersection(Location& location) : Intersection(location, location) {}

// The project must already have a root location, since the pointer is dereferenced. The root is
// only a placeholder here: EnsureNonRoot replaces it for both ends.
Intersection::Intersection(Project& project)
    : Intersection(*project.rootLocation.Get(), *project.rootLocation.Get())
{
}

Intersection::Intersection(const Intersection& other)
    : Object(other),
      locationTo{this, other.locationTo()},
      stationFrom{this, other.stationFrom()},
      stationTo{this, other.stationTo()},
      length{this, other.length()},
      twoWay{this, other.twoWay()},
      timingTask{this, other.timingTask()}
{
    // The copied pointer alone is not enough, as the location's set holds object addresses and the
    // copy has its own. The pointer is null when `other` has no "to" end yet.
    if (Location* to = locationTo()) {
        to->AddIntersection(*this);
    }
}

Intersection::~Intersection()
{
    Location* to = locationTo();
    // A location that is itself being destroyed needs no unregistering, and its set is left alone.
    if (to == nullptr || to->IsDestroying()) {
        return;
    }
    // Destructors are noexcept by default, so an exception leaving this one would end the program;
    // it is logged instead.
    try {
        to->RemoveIntersection(*this);
    } catch (const std::exception& error) {
        MW_LOG(utils::Severity::Error) << "Intersection: unregistering failed: " << error.what();
    }
}

void Intersection::CheckObject() const
{
    Object::CheckObject();
    ASSERT(locationFrom() && !locationFrom()->IsRoot());
    ASSERT(locationTo() && !locationTo()->IsRoot());
    const Location::RegisteredObjects& objects = locationTo()->objects();
    // The set stores non-const pointers, so the const_cast only makes the lookup key fit; nothing
    // is modified.
    ASSERT(objects.find(const_cast<Intersection*>(this)) != objects.end());
}

void Intersection::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() != serialization::Memento::VALIDATE) {
        return;
    }
    // A file is not trusted: numbers that are not finite become 0 like negative lengths.
    RepairNumber(*this, stationFrom, 0.0, NumberRange::Finite);
    RepairNumber(*this, stationTo, 0.0, NumberRange::Finite);
    RepairNumber(*this, length, 0.0, NumberRange::NonNegative);
    // The parent may be missing or of a wrong type at this point, so the project is looked up in a
    // way that does not depend on it.
    Project& project = FindAnyProject(*this);
    parent.Set(project.EnsureNonRoot(dynamic_cast<Location*>(parent())));
    // Removing and adding again also covers a location whose stored set lacks this intersection.
    // If it was already listed, it still ends up there once. Location::PruneRegistrations handles
    // the opposite case, entries that should not be there.
    if (Location* to = locationTo()) {
        to->RemoveIntersection(*this);
    }
    Location* to = project.EnsureNonRoot(locationTo());
    NotifyChange();
    locationTo.Assign(to);
    to->AddIntersection(*this);
}

void Intersection::RestoreSubjects()
{
    Object::RestoreSubjects();
    Location* to = locationTo();
    // When both ends are one location, that location is already the parent, so no separate watch
    // is set on it.
    if (to != nullptr && to != GetLocationFrom()) {
        WhenDestroyedSelfDestruct(*to);
    }
    // Losing the timing task only clears the reference; the intersection stays.
    WhenDestroyedNullify(timingTask);
}

bool Intersection::IsPresent(const Object& object) const
{
    const auto* haul = dynamic_cast<const Haul*>(&object);
    if (haul == nullptr) {
        return false;
    }
    // The side of a route entry plays no part in the match.
    for (const auto& [intersection, side] : haul->route()) {
        if (intersection == this) {
            return true;
        }
    }
    return false;
}

void Intersection::SetParent(Object* newParent)
{
    // A parent of another type becomes null in the cast, so EnsureNonRoot treats it like a missing
    // one.
    Location* location = FindAnyProject(*this).EnsureNonRoot(dynamic_cast<Location*>(newParent));
    Object::SetParent(location);
}

// The "from" end has no field of its own, so moving the intersection in the tree changes this
// result too.
Location* Intersection::GetLocationFrom() const
{
    return dynamic_cast<Location*>(parent());
}

void Intersection::SetLocationFrom(Location* location)
{
    parent.Set(FindAnyProject(*this).EnsureNonRoot(location));
}

void Intersection::SetLocationTo(Location* location)
{
    // Unregister while locationTo() still names the old location, or the assertion in
    // RemoveIntersection fails. Setting the same location again removes and reinserts the entry.
    if (Location* old = locationTo()) {
        old->RemoveIntersection(*this);
    }
    Location* to = FindAnyProject(*this).EnsureNonRoot(location);
    NotifyChange();
    locationTo.Assign(to);
    to->AddIntersection(*this);
}

void Intersection::SetLength(double value)
{
    // This test has to come first: NaN < 0.0 is false, so the clamp below would store NaN. Unlike
    // the constructor, which throws for -3, this setter stores 0 for it.
    if (!std::isfinite(value)) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    NotifyChange();
    length.Assign(value < 0.0 ? 0.0 : value);
}

void Intersection::SetStationFrom(double station)
{
    // Checking before NotifyChange means that a refused station reports no change.
    CheckStation(station);
    NotifyChange();
    stationFrom.Assign(station);
}

void Intersection::SetStationTo(double station)
{
    CheckStation(station);
    NotifyChange();
    stationTo.Assign(station);
}

// If both ends are on one location, that same location is returned. Both ends must be set, as the
// result is dereferenced.
const Location& Intersection::GetOtherLocation(const Location& location) const
{
    return &location == locationFrom() ? *locationTo() : *locationFrom();
}

Location& Intersection::GetOtherLocation(const Location& location)
{
    return &location == locationFrom() ? *locationTo() : *locationFrom();
}

// ---- unit twins ----

namespace {

template <class P>
void SetFromQuantity(const Object& owner, P& property, const Quantity& quantity)
{
    // A quantity that cannot be converted to the project's length unit leaves the property as it
    // was. A valid one goes through Set and so through the property's own setter: a converted
    // length of -2 is stored as 0.
    const Quantity converted = quantity.ConvertTo(LengthUnit{&owner}(), nullptr);
    if (converted.IsValid()) {
        property.Set(converted.GetValue());
    }
}

}  // namespace

Quantity Intersection::get_stationFrom_u() const
{
    // The stored number is already in the project's length unit, so it is paired with that unit
    // without conversion.
    return Quantity(stationFrom(), LengthUnit{this}());
}

void Intersection::set_stationFrom_u(const Quantity& quantity)
{
    SetFromQuantity(*this, stationFrom, quantity);
}

bool Intersection::is_editable_stationFrom_u() const
{
    // The twin has no state of its own and is editable exactly when the plain property is.
    return stationFrom.IsEditable();
}

Quantity Intersection::get_stationTo_u() const
{
    return Quantity(stationTo(), LengthUnit{this}());
}

void Intersection::set_stationTo_u(const Quantity& quantity)
{
    SetFromQuantity(*this, stationTo, quantity);
}

bool Intersection::is_editable_stationTo_u() const
{
    return stationTo.IsEditable();
}

Quantity Intersection::get_length_u() const
{
    return Quantity(length(), LengthUnit{this}());
}

void Intersection::set_length_u(const Quantity& quantity)
{
    SetFromQuantity(*this, length, quantity);
}

bool Intersection::is_editable_length_u() const
{
    return length.IsEditable();
}

}  // namespace mw::domain
