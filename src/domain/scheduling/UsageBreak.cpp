/*
 * Keeps a usage break under a non-root location: construction from a context and every SetParent
 * choose the parent through Project::EnsureNonRoot, and validation sets the parent again so that a
 * stored break passes the same way. The stations are held as plain numbers; the quantity accessors
 * attach or convert to the break's length unit on the way out and in.
 */
#include "domain/scheduling/UsageBreak.h"

#include "domain/core/Repair.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

/// The non-root location under which a break for `context` goes.
Object& MakeParent(Object& context)
{
    // A context that is not a location becomes null here, so EnsureNonRoot makes the choice. This
    // runs before the base class is constructed and therefore works from the context alone.
    return *context.GetProject().EnsureNonRoot(dynamic_cast<Location*>(&context));
}

}  // namespace

UsageBreak::UsageBreak(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId), location{this}, timingTask{this, nullptr}
{
}

UsageBreak::UsageBreak(Object& context) : Object(MakeParent(context)), location{this}, timingTask{this, nullptr} {}

// The properties are bound to the copy itself, and only their values come from `other`; both
// breaks then refer to the same timing task.
UsageBreak::UsageBreak(const UsageBreak& other)
    : Object(other),
      location{this},
      startStation{this, other.startStation()},
      endStation{this, other.endStation()},
      timingTask{this, other.timingTask()}
{
}

UsageBreak::~UsageBreak() = default;

void UsageBreak::CheckObject() const
{
    Object::CheckObject();
    ASSERT(location() && !location()->IsRoot());
}

void UsageBreak::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == serialization::Memento::VALIDATE) {
        RepairNumber(*this, startStation, 0.0, NumberRange::Finite);
        RepairNumber(*this, endStation, 0.0, NumberRange::Finite);
        // Through SetParent, so that a break stored under anything but a non-root
        // location ends up under one.
        Location* current = GetLocation();
        parent.Set(current != nullptr && !current->IsRoot() ? current : nullptr);
    }
}

void UsageBreak::RestoreSubjects()
{
    Object::RestoreSubjects();
    // The break does not own the task. Once the task is destroyed the property is null, and the
    // break is no longer limited to a task's time.
    WhenDestroyedNullify(timingTask);
}

void UsageBreak::SetParent(Object* newParent)
{
    // Without a new parent the project is looked up from the break itself, so it must still belong
    // to one. The check comes before the parent changes.
    const Object& context = newParent != nullptr ? *newParent : static_cast<const Object&>(*this);
    const Project* project = FindOwningProject(context);
    ASSERT_MSG(project != nullptr, "object && !object->IsRoot()");
    Object::SetParent(const_cast<Project*>(project)->EnsureNonRoot(dynamic_cast<Location*>(newParent)));
}

Location* UsageBreak::GetLocation() const
{
    return dynamic_cast<Location*>(parent());
}

void UsageBreak::SetLocation(Location* newLocation)
{
    SetParent(newLocation);
}

Quantity UsageBreak::get_startStation_u() const
{
    return Quantity(startStation(), LengthUnit{this}());
}

void UsageBreak::set_startStation_u(const Quantity& quantity)
{
    const Quantity converted = quantity.ConvertTo(LengthUnit{this}(), nullptr);
    // A quantity that does not convert to a length leaves the stored station as it was.
    if (converted.IsValid()) {
        startStation.Set(converted.GetValue());
    }
}

Quantity UsageBreak::get_endStation_u() const
{
    return Quantity(endStation(), LengthUnit{this}());
}

void UsageBreak::set_endStation_u(const Quantity& quantity)
{
    const Quantity converted = quantity.ConvertTo(LengthUnit{this}(), nullptr);
    if (converted.IsValid()) {
        endStation.Set(converted.GetValue());
    }
}

}  // namespace mw::domain
