// The getters and setters of the task properties that the property table defines itself,
// and the unit proxies.

#include <optional>

#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

// A missing value becomes a default-constructed Quantity rather than an amount of 0, so a task
// without an amount still reads differently from one whose amount is zero.
Quantity MakeQuantity(const std::optional<double>& value, const Material* material)
{
    return value ? Quantity(*value, material) : Quantity();
}

Quantity MakeLengthQuantity(const std::optional<double>& value, const Object& owner)
{
    return value ? Quantity(*value, LengthUnit{&owner}()) : Quantity();
}

/// The quantity in the project's length unit, or no value when it does not convert.
std::optional<double> ToLength(const Quantity& quantity, const Object& owner)
{
    // A length has no material to convert through, hence the null second argument; the owner
    // serves just to find the unit.
    const Quantity converted = quantity.ConvertTo(LengthUnit{&owner}(), nullptr);
    return converted.IsValid() ? std::optional<double>(converted.GetValue()) : std::nullopt;
}

/// The length to store: none for no quantity. A length in a unit that does not convert is
/// refused, so that a wrong unit never clears the task's stations.
std::optional<double> ToStoredLength(const Quantity& quantity, const Object& owner)
{
    if (!quantity.IsValid()) {
        return std::nullopt;
    }
    const std::optional<double> length = ToLength(quantity, owner);
    if (!length) {
        MW_THROW(Exception(ExceptionCode::INCOMPATIBLE_UNITS));
    }
    return length;
}

}  // namespace

// The stored material of a sum task is ignored in favour of the project's null material. The
// material checks and the proxies below go through this getter, so they follow the same rule.
const Material* Task::GetMaterial() const
{
    if (IsSumTask()) {
        return GetProject().nullMaterial();
    }
    return material.GetStored();
}

Task* Task::GetTaskParent() const
{
    return AsTask(parent());
}

// Returns a copy, so a caller may change it without touching the task. A sum task reads as empty
// even if a map is still stored for it.
QuantityIntervalMap Task::GetIntervals() const
{
    if (IsSumTask()) {
        return {};
    }
    return intervals.GetStored();
}

// The stored flag counts just while the task allows automatic duration; otherwise it stays stored
// without effect.
bool Task::IsAutomaticDuration() const
{
    return IsAutomaticDurationEditable() && autoDuration.GetStored();
}

void Task::SetAutomaticDuration(bool automatic)
{
    NotifyChange();
    autoDuration.Assign(automatic);
    // Asks the effective state instead of the argument, because the flag can be stored on a task
    // where it has no effect. Switching it off leaves the last calculated duration in place.
    if (IsAutomaticDuration()) {
        duration.Set(MakeDurationFromResources());
    }
}

void Task::SetPriority(int value)
{
    NotifyChange();
    // Keeps the priority within 0 to 1000: -5 is stored as 0 and 1500 as 1000.
    priority.Assign(value < 1 ? 0 : (value > 1000 ? 1000 : value));
    UpdateProjectTimings();
}

// Unit proxies.

Quantity Task::get_quantity_u() const
{
    return MakeQuantity(GetQuantity(), GetMaterial());
}

void Task::set_quantity_u(const Quantity& value)
{
    // Clearing the cell clears the quantity; a quantity in a unit that does not convert is
    // refused so that a wrong unit never wipes the task's distribution.
    if (!value.IsValid()) {
        quantity.Set(std::nullopt);
        return;
    }
    const Material* current = GetMaterial();
    // The value is converted to the unit of the task's own material before it is stored, because
    // the property holds a bare number and get_quantity_u reads it back as an amount of that
    // material.
    const Quantity converted = value.ConvertTo(MaterialUnit{current}(), current);
    if (!converted.IsValid()) {
        MW_THROW(Exception(ExceptionCode::INCOMPATIBLE_UNITS));
    }
    quantity.Set(converted.GetValue());
}

bool Task::is_editable_quantity_u() const
{
    return !IsSumTask();
}

Quantity Task::get_startStation_u() const
{
    return MakeLengthQuantity(GetStartStation(), *this);
}

void Task::set_startStation_u(const Quantity& value)
{
    // ToStoredLength throws before Set is reached, so a refused unit leaves the stations as they
    // were.
    startStation.Set(ToStoredLength(value, *this));
}

bool Task::is_editable_startStation_u() const
{
    return !IsSumTask();
}

Quantity Task::get_endStation_u() const
{
    return MakeLengthQuantity(GetEndStation(), *this);
}

void Task::set_endStation_u(const Quantity& value)
{
    endStation.Set(ToStoredLength(value, *this));
}

bool Task::is_editable_endStation_u() const
{
    return !IsSumTask();
}

Quantity Task::get_centerOfMass_u() const
{
    return MakeLengthQuantity(GetCenterOfMass(), *this);
}

void Task::set_centerOfMass_u(const Quantity& value)
{
    centerOfMass.Set(ToStoredLength(value, *this));
}

bool Task::is_editable_centerOfMass_u() const
{
    return !IsSumTask();
}

Quantity Task::get_hauledQuantity_u() const
{
    return MakeQuantity(GetHauledQuantity(), GetMaterial());
}

Quantity Task::get_unhauledQuantity_u() const
{
    return MakeQuantity(GetUnhauledQuantity(), GetMaterial());
}

Quantity Task::get_actualQuantity_u() const
{
    return MakeQuantity(GetActualQuantity(), GetMaterial());
}

Quantity Task::get_remainingQuantity_u() const
{
    return MakeQuantity(GetRemainingQuantity(), GetMaterial());
}

Quantity Task::get_maximumHaulDistance_u() const
{
    return MakeLengthQuantity(maximumHaulDistance(), *this);
}

void Task::set_maximumHaulDistance_u(const Quantity& value)
{
    maximumHaulDistance.Set(ToStoredLength(value, *this));
}

// Unlike the stations, this limit can also be edited on a sum task.
bool Task::is_editable_maximumHaulDistance_u() const
{
    return true;
}

Quantity Task::get_offset_u() const
{
    return MakeLengthQuantity(offset(), *this);
}

void Task::set_offset_u(const Quantity& value)
{
    // The offset is a plain number without an empty state, so a value that gives no length leaves
    // the old offset untouched instead of clearing it.
    if (const std::optional<double> length = ToLength(value, *this)) {
        offset.Set(*length);
    }
}

bool Task::is_editable_offset_u() const
{
    return true;
}

Quantity Task::get_productionPerHour_u() const
{
    const std::optional<double> rate = GetProductionPerSecond();
    if (!rate) {
        return {};
    }
    // The task calculates its rate per second, while the cell shows it per hour: 0.5 per second
    // becomes 1800.
    return Quantity(*rate * 3600.0, GetMaterial(), GetProductionPerHourUnit());
}

void Task::set_productionPerHour_u(const Quantity& value)
{
    // The conversion already yields an hourly figure, which is what the property takes, so the
    // factor 3600 of the getter has no counterpart here.
    const Quantity converted = value.ConvertTo(GetProductionPerHourUnit(), GetMaterial());
    productionPerHour.Set(converted.IsValid() ? std::optional<double>(converted.GetValue()) : std::nullopt);
}

bool Task::is_editable_productionPerHour_u() const
{
    return IsProductionRateEditable();
}

}  // namespace mw::domain
