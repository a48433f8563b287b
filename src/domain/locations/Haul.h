#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "date/Date.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "domain/locations/Route.h"
#include "serialization/Property.h"

namespace mw::domain {

class HaulPartRouter;
class HaulResource;
class Intersection;
class Location;
class Material;
class Task;

/// An amount of material moved from a source task (the haul's parent) to a destination
/// task, from a stretch of the source to a stretch of the destination, along a route of
/// intersection ends, optionally within a time span.
///
/// Every property is read-only: a haul is never edited. Whatever changes one destroys it
/// and makes new hauls. It is listed in its destination's `incomingHauls` and destroys
/// itself when its tasks, materials or route intersections go or move.
class Haul : public Object {
public:
    using Route = mw::domain::Route;
    /// (location, from station, to station) per location passed, in travel order.
    using LocationSpan = std::tuple<const Location*, double, double>;
    using LocationSpans = std::vector<LocationSpan>;

    MW_OBJECT_CLASS(Haul, Object, "mw::domain::Haul", "85742dd7-a1b3-5d1a-a8de-4c085441b10c", 1)

    /// Makes the haul a child of `source` and registers it with `destination`; the caller
    /// announces it with NotifyCreated. Refuses, in this order: a negative or non-finite
    /// distance (NEGATIVE), a quantity at or below 0 or non-finite (NEGATIVE_OR_ZERO),
    /// exactly one valid time ("Invalid timing"), finish before start
    /// (BEGIN_TIME_GREATER_THAN_END_TIME), an empty, reversed or non-finite station range
    /// (BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION), a centre below its start
    /// (CENTER_STATION_SMALLER_THAN_BEGIN_STATION) or above its end
    /// (CENTER_STATION_GREATER_THAN_END_STATION). A refused haul is not left behind.
    Haul(Task& source, double sourceStartStation, double sourceCenterStation, double sourceEndStation,
         Task& destination, double destinationStartStation, double destinationCenterStation,
         double destinationEndStation, double quantity, const Material& sourceMaterial, const Material* refined,
         double distance, const Route& route, const date::Date& startTime, const date::Date& finishTime,
         bool calculated);
    /// Factory constructor: defaults only; the stored fields and the parent complete it.
    Haul(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A sibling copy under the same source, registered with the same destination.
    Haul(const Haul& other);
    ~Haul() override;

    void CheckObject() const override;
    bool IsReadConcurrently() const override { return true; }
    void ManageState(serialization::Memento& memento) override;
    void FinishRestore(bool wholeDocument) override;
    bool IsCopyable() const override;
    /// The source and the destination: a restored haul repairs itself before the
    /// destination, which drops an incoming haul whose spans fail, is validated.
    ObjectSet GetDependencies() const override;

    /// The parent as a task; null when the parent is no task.
    Task* GetSource() const;
    /// The destination task's material; null without destination.
    const Material* GetDestinationMaterial() const;
    bool IsManual() const;

    /// The stretches of the locations the haul runs along, from the source centre to the
    /// destination centre. A route that does not join the two tasks, or a haul whose
    /// numbers are not finite, fails the internal check.
    LocationSpans GetHaulLocationSpans() const;
    /// The names of the locations of GetHaulLocationSpans joined by " → ".
    std::string GetRouteString() const;

    Quantity get_sourceStartStation_u() const;
    Quantity get_sourceCenterStation_u() const;
    Quantity get_sourceEndStation_u() const;
    Quantity get_destinationStartStation_u() const;
    Quantity get_destinationCenterStation_u() const;
    Quantity get_destinationEndStation_u() const;
    Quantity get_quantity_u() const;
    Quantity get_destinationQuantity_u() const;
    Quantity get_distance_u() const;

    /// Replaces the haul by the pieces that belong to each task after the task on one side
    /// (the source when `atSource`) was split at `station`; `part` is the new task that
    /// holds the stretch from the station up. A piece that would carry no material is not
    /// made: the whole haul then goes to the piece that has the material.
    void SplitAtStation(double station, bool atSource, Task& part);
    /// The same, measuring the pieces with `router`, which the splits of one command share.
    void SplitAtStation(double station, bool atSource, Task& part, HaulPartRouter& router);
    /// Makes and announces a haul between the given tasks and stations that carries
    /// `fraction` of this haul's quantity, with the route and distance that `router` finds
    /// between its centres (this haul's where it finds none) and this haul's presentation
    /// values; every other value comes from this haul.
    Haul& CreatePart(double sourceStart, double sourceCenter, double sourceEnd, double destinationStart,
                     double destinationCenter, double destinationEnd, double fraction, Task& source,
                     Task& destination, HaulPartRouter& router) const;

    /// The units of `resource` the haul needs within its time span: 0 when the resource
    /// cannot do it (no valid span, no capacity for the material, too far, not suitable
    /// for a location passed); otherwise at least 1.
    double GetHaulResourceUnits(const HaulResource& resource) const;

protected:
    void RestoreSubjects() override;

private:
    /// Throws when a value is out of range (the constructor's checks, in order).
    void CheckValues() const;
    /// True when every number of the haul is finite.
    bool HasFiniteValues() const;
    Quantity MakeLengthQuantity(double value) const;

public:
    ReadProxyProperty<Task*, "source", serialization::CustomGet<Task* (Haul::*)() const, &Haul::GetSource>>
        source{this};
    ReadValueProperty<Task*, "destination"> destination{this};
    ReadValueProperty<const Material*, "sourceMaterial"> sourceMaterial{this};
    ReadValueProperty<const Material*, "refined"> refined{this};
    ReadValueProperty<double, "sourceStartStation"> sourceStartStation{this};
    ReadValueProperty<double, "sourceCenterStation"> sourceCenterStation{this};
    ReadValueProperty<double, "sourceEndStation"> sourceEndStation{this};
    ReadValueProperty<double, "destinationStartStation"> destinationStartStation{this};
    ReadValueProperty<double, "destinationCenterStation"> destinationCenterStation{this};
    ReadValueProperty<double, "destinationEndStation"> destinationEndStation{this};
    ReadValueProperty<double, "quantity"> quantity{this};
    ReadValueProperty<double, "destinationQuantity"> destinationQuantity{this};
    ReadValueProperty<double, "distance"> distance{this};
    ReadValueProperty<date::Date, "startTime"> startTime{this};
    ReadValueProperty<date::Date, "finishTime"> finishTime{this};
    ReadValueProperty<Route, "route"> route{this};
    ReadValueProperty<bool, "calculated"> calculated{this};
    ReadProxyProperty<
        LocationSpans, "locationSpans",
        serialization::CustomGet<LocationSpans (Haul::*)() const, &Haul::GetHaulLocationSpans>>
        locationSpans{this};
    ReadProxyProperty<std::string, "routeString",
                                           serialization::CustomGet<std::string (Haul::*)() const, &Haul::GetRouteString>>
        routeString{this};
    ReadProxyProperty<bool, "manual", serialization::CustomGet<bool (Haul::*)() const, &Haul::IsManual>>
        manual{this};
    ReadProxyProperty<
        const Material*, "destinationMaterial",
        serialization::CustomGet<const Material* (Haul::*)() const, &Haul::GetDestinationMaterial>>
        destinationMaterial{this};
    ReadProxyProperty<
        Quantity, "sourceStartStation_u",
        serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_sourceStartStation_u>>
        sourceStartStation_u{this};
    ReadProxyProperty<
        Quantity, "sourceCenterStation_u",
        serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_sourceCenterStation_u>>
        sourceCenterStation_u{this};
    ReadProxyProperty<
        Quantity, "sourceEndStation_u",
        serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_sourceEndStation_u>>
        sourceEndStation_u{this};
    ReadProxyProperty<
        Quantity, "destinationStartStation_u",
        serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_destinationStartStation_u>>
        destinationStartStation_u{this};
    ReadProxyProperty<
        Quantity, "destinationCenterStation_u",
        serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_destinationCenterStation_u>>
        destinationCenterStation_u{this};
    ReadProxyProperty<
        Quantity, "destinationEndStation_u",
        serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_destinationEndStation_u>>
        destinationEndStation_u{this};
    ReadProxyProperty<Quantity, "quantity_u",
                                           serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_quantity_u>>
        quantity_u{this};
    ReadProxyProperty<
        Quantity, "destinationQuantity_u",
        serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_destinationQuantity_u>>
        destinationQuantity_u{this};
    ReadProxyProperty<Quantity, "distance_u",
                                           serialization::CustomGet<Quantity (Haul::*)() const, &Haul::get_distance_u>>
        distance_u{this};
};

}  // namespace mw::domain
