#pragma once

#include "date/Date.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "geometry/Point.h"
#include "serialization/Property.h"

namespace mw::domain {

class Material;
class Project;

/// A haul that really took place: an amount of one material carried from one map point to
/// another over a measured distance in a span of time. A child of the project; it refers
/// to no task, location or route, never changes once made and goes with its material.
class ActualHaul : public Object {
public:
    MW_OBJECT_CLASS(ActualHaul, Object, "mw::domain::ActualHaul", "48a21772-9932-46d1-9051-59e07dc3910d", 1)

    /// Under the project. Refuses, in this order: a negative or non-finite distance
    /// (NEGATIVE), a quantity at or below 0 or non-finite (NEGATIVE_OR_ZERO), exactly one
    /// valid time ("Invalid timing"), finish before start (BEGIN_TIME_GREATER_THAN_END_TIME);
    /// non-finite coordinates fail the internal check. The caller announces it.
    ActualHaul(Project& project, const geometry::Point& from, const geometry::Point& to, double quantity,
               const Material& material, double distance, const date::Date& startTime,
               const date::Date& finishTime);
    ActualHaul(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    ActualHaul(const ActualHaul& other);
    ~ActualHaul() override;

    void ManageState(serialization::Memento& memento) override;
    bool IsCopyable() const override;

    Quantity get_quantity_u() const;
    Quantity get_distance_u() const;

protected:
    void RestoreSubjects() override;

private:
    void CheckValues() const;

public:
    ReadValueProperty<geometry::Point, "from"> from{this};
    ReadValueProperty<geometry::Point, "to"> to{this};
    ReadValueProperty<const Material*, "material"> material{this};
    ReadValueProperty<double, "quantity"> quantity{this};
    ReadValueProperty<double, "distance"> distance{this};
    ReadValueProperty<date::Date, "startTime"> startTime{this};
    ReadValueProperty<date::Date, "finishTime"> finishTime{this};
    ReadProxyProperty<
        Quantity, "quantity_u", serialization::CustomGet<Quantity (ActualHaul::*)() const, &ActualHaul::get_quantity_u>>
        quantity_u{this};
    ReadProxyProperty<
        Quantity, "distance_u", serialization::CustomGet<Quantity (ActualHaul::*)() const, &ActualHaul::get_distance_u>>
        distance_u{this};
};

}  // namespace mw::domain
