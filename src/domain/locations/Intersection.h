#pragma once

#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "serialization/Property.h"

namespace mw::domain {

class Location;
class Project;
class Task;

/// A connection from a station of one location (its parent, the "from" end) to a station
/// of another or the same location (the "to" end), over which material can be hauled.
/// Both ends are always non-root locations, and the intersection is registered with its
/// "to" location and with no other.
///
/// Properties are public members named as the properties; `intersection.locationTo()`
/// reads one, `intersection.length.Set(v)` changes it through the generic Set path.
class Intersection : public Object {
public:
    /// Factory constructor: no parent and no registration until restore and validation.
    Intersection(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A child of `from` (made non-root) registered with `to` (made non-root). A negative
    /// or non-finite length throws NEGATIVE, a non-finite station INVALID_GEOMETRY.
    Intersection(Location& from, double stationFrom, Location& to, double stationTo, double length, bool twoWay);
    /// From the start station of `from` to the start station of `to` (0 without one),
    /// length 0, two-way.
    Intersection(Location& from, Location& to);
    /// Between two stations of one location.
    explicit Intersection(Location& location);
    /// Both ends on the project's last top-level location (or a new one).
    explicit Intersection(Project& project);
    /// Same ends and values as `other`, registered with the same "to" location.
    Intersection(const Intersection& other);
    Intersection& operator=(const Intersection&) = delete;
    ~Intersection() override;

    MW_OBJECT_CLASS(Intersection, Object, "mw::domain::Intersection", "6b28cf66-c351-5479-8284-5d233851dedf", 1)

    void CheckObject() const override;
    bool IsReadConcurrently() const override { return true; }
    void ManageState(serialization::Memento& memento) override;
    /// True for a haul whose route names this intersection at either end.
    bool IsPresent(const Object& object) const override;
    /// The parent is always a non-root location: any other request takes the project's
    /// last top-level location (or a new one).
    void SetParent(Object* parent) override;

    /// The parent taken as a location (null when it is none).
    Location* GetLocationFrom() const;
    void SetLocationFrom(Location* location);
    void SetLocationTo(Location* location);
    /// A negative length is stored as 0; a non-finite one throws NEGATIVE.
    void SetLength(double length);
    /// A non-finite station throws INVALID_GEOMETRY.
    void SetStationFrom(double station);
    void SetStationTo(double station);

    /// `locationTo` when `location` is `locationFrom`, else `locationFrom`.
    const Location& GetOtherLocation(const Location& location) const;
    Location& GetOtherLocation(const Location& location);

    // Unit twins in the project's length unit.
    Quantity get_stationFrom_u() const;
    void set_stationFrom_u(const Quantity& quantity);
    bool is_editable_stationFrom_u() const;
    Quantity get_stationTo_u() const;
    void set_stationTo_u(const Quantity& quantity);
    bool is_editable_stationTo_u() const;
    Quantity get_length_u() const;
    void set_length_u(const Quantity& quantity);
    bool is_editable_length_u() const;

    // Properties, in registration order.
    ProxyProperty<
        Location*, "locationFrom",
        serialization::CustomGet<Location* (Intersection::*)() const, &Intersection::GetLocationFrom>,
        serialization::CustomSet<void (Intersection::*)(Location*), &Intersection::SetLocationFrom>>
        locationFrom{this};
    ValueProperty<
        Location*, "locationTo", serialization::DefaultGet,
        serialization::CustomSet<void (Intersection::*)(Location*), &Intersection::SetLocationTo>>
        locationTo{this, nullptr};
    ValueProperty<
        double, "stationFrom", serialization::DefaultGet,
        serialization::CustomSet<void (Intersection::*)(double), &Intersection::SetStationFrom>>
        stationFrom{this, 0.0};
    ValueProperty<
        double, "stationTo", serialization::DefaultGet,
        serialization::CustomSet<void (Intersection::*)(double), &Intersection::SetStationTo>>
        stationTo{this, 0.0};
    ValueProperty<double, "length", serialization::DefaultGet,
                                       serialization::CustomSet<void (Intersection::*)(double), &Intersection::SetLength>>
        length{this, 0.0};
    ValueProperty<bool, "twoWay"> twoWay{this, false};
    ValueProperty<const Task*, "timingTask"> timingTask{this, nullptr};
    ProxyProperty<
        Quantity, "stationFrom_u",
        serialization::CustomGet<Quantity (Intersection::*)() const, &Intersection::get_stationFrom_u>,
        serialization::CustomSet<void (Intersection::*)(const Quantity&), &Intersection::set_stationFrom_u>,
        serialization::CustomEditable<bool (Intersection::*)() const, &Intersection::is_editable_stationFrom_u>>
        stationFrom_u{this};
    ProxyProperty<
        Quantity, "stationTo_u",
        serialization::CustomGet<Quantity (Intersection::*)() const, &Intersection::get_stationTo_u>,
        serialization::CustomSet<void (Intersection::*)(const Quantity&), &Intersection::set_stationTo_u>,
        serialization::CustomEditable<bool (Intersection::*)() const, &Intersection::is_editable_stationTo_u>>
        stationTo_u{this};
    ProxyProperty<
        Quantity, "length_u", serialization::CustomGet<Quantity (Intersection::*)() const, &Intersection::get_length_u>,
        serialization::CustomSet<void (Intersection::*)(const Quantity&), &Intersection::set_length_u>,
        serialization::CustomEditable<bool (Intersection::*)() const, &Intersection::is_editable_length_u>>
        length_u{this};

protected:
    void RestoreSubjects() override;
};

}  // namespace mw::domain

// The `timingTask` property needs the complete Task wherever its property code is
// instantiated; Task.h includes this header, so it comes after the class.
#include "domain/tasks/Task.h"
