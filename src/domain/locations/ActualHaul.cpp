/*
 * Makes the record of a haul that took place, from checked values, a stored state or another
 * record, and gives its quantity and distance with units. New values pass the checks before the
 * base class is built and are then assigned field by field. On restore, ManageState fills the
 * fields and mends the distance, while RestoreSubjects ties the record to its material.
 */
#include "domain/locations/ActualHaul.h"

#include <cmath>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/locations/HaulChecks.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

/// The constructor's checks, in their fixed order, before anything is made, so that a
/// refused actual haul never becomes a child of the project.
Project& CheckedProject(Project& project, const geometry::Point& from, const geometry::Point& to, double quantity,
                        double distance, const date::Date& startTime, const date::Date& finishTime)
{
    // Runs ahead of the coordinate check, so a haul with both a bad quantity and a bad point is
    // refused for its quantity.
    CheckHaulQuantityAndTiming(quantity, distance, startTime, finishTime);
    ASSERT(std::isfinite(from.x) && std::isfinite(from.y) && std::isfinite(to.x) && std::isfinite(to.y));
    return project;
}

}  // namespace

ActualHaul::ActualHaul(Project& project, const geometry::Point& from, const geometry::Point& to, double quantity,
                       const Material& material, double distance, const date::Date& startTime,
                       const date::Date& finishTime)
    : Object(CheckedProject(project, from, to, quantity, distance, startTime, finishTime))
{
    // The parameters hide the properties of the same names, so each assignment needs `this->`.
    this->from.Assign(from);
    this->to.Assign(to);
    this->material.Assign(&material);
    this->quantity.Assign(quantity);
    this->distance.Assign(distance);
    this->startTime.Assign(startTime);
    this->finishTime.Assign(finishTime);
}

ActualHaul::ActualHaul(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

ActualHaul::ActualHaul(const ActualHaul& other) : Object(other)
{
    from.Assign(other.from());
    to.Assign(other.to());
    material.Assign(other.material());
    quantity.Assign(other.quantity());
    distance.Assign(other.distance());
    startTime.Assign(other.startTime());
    finishTime.Assign(other.finishTime());
}

ActualHaul::~ActualHaul() = default;

void ActualHaul::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == serialization::Memento::RESTORE) {
        // Written by earlier versions; read after the current names so that they win.
        material.Restore(memento, "materialType");
        // The base class has already read the current field at this point; the older name is tried
        // second on purpose.
        quantity.Restore(memento, "amount");
    } else if (memento.GetOperation() == serialization::Memento::VALIDATE) {
        // An unknown distance counts as none; a damaged quantity or position has no stand-in.
        RepairNumber(*this, distance, 0.0, NumberRange::NonNegative);
    }
}

bool ActualHaul::IsCopyable() const
{
    return false;
}

// The unit follows from the material carried, so the number alone says nothing without it.
Quantity ActualHaul::get_quantity_u() const
{
    return Quantity(quantity(), material(), MaterialUnit{material()}());
}

// A length belongs to no material, hence the null; its unit is looked up through this object.
Quantity ActualHaul::get_distance_u() const
{
    return Quantity(distance(), nullptr, LengthUnit{this}());
}

void ActualHaul::RestoreSubjects()
{
    Object::RestoreSubjects();
    // With no material set there is nothing to follow, and the record stays.
    if (const Material* carried = material()) {
        WhenDestroyedSelfDestruct(*carried);
    }
}

}  // namespace mw::domain
