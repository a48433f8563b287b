/*
 * Holds the behaviour of hauling equipment: reading and changing its stored values, repairing
 * restored ones, and showing speed and distance in units chosen from the owning project. Setters
 * check the input first, then call NotifyChange, then write with Assign, so a refused value leaves
 * the object unchanged. The stored speed stays in project length units per second; the user-unit
 * methods convert on the way in and out. ManageState repairs during validation, and
 * RestoreSubjects ties each capacity entry to the life of its material.
 */
#include "domain/scheduling/HaulResource.h"

#include <map>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

/// A haul resource outside a project shows speeds in length units per second.
std::pair<std::string, double> GetOwnSpeedUnit(const HaulResource& haulResource)
{
    if (const Project* project = FindOwningProject(haulResource)) {
        return GetSpeedUnit(*project);
    }
    return {"-/s", 1.0};
}

std::string GetOwnLengthUnit(const HaulResource& haulResource)
{
    // Outside a project the unit text is empty, so distances then carry a number without a unit.
    const Project* project = FindOwningProject(haulResource);
    return project != nullptr ? project->lengthUnit() : std::string();
}

}  // namespace

std::pair<std::string, double> GetSpeedUnit(const Project& project)
{
    // The mile factors are the rounded literals older files were made with.
    static const std::map<std::string, std::pair<std::string, double>> units = {
        {"m", {"km/h", 3.6}},
        {"ft", {"mph", 0.681818}},
        {"yd", {"mph", 2.04545}},
    };
    // A speed of 10 in a project measured in "m" is shown as 10 * 3.6 = 36 km/h. A unit outside
    // the table, such as "km", gives "km/s" with factor 1, so the number stays as stored.
    const std::string& lengthUnit = project.lengthUnit();
    const auto it = units.find(lengthUnit);
    if (it != units.end()) {
        return it->second;
    }
    return {(lengthUnit.empty() ? std::string("-") : lengthUnit) + "/s", 1.0};
}

HaulResource::HaulResource(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId), capacities{this}
{
}

HaulResource::HaulResource(Project& project) : Object(project), capacities{this} {}

// Each stored property is built anew with this object as its owner and takes only the value from
// the other one.
HaulResource::HaulResource(const HaulResource& other)
    : Object(other),
      speed{this, other.speed()},
      extraDuration{this, other.extraDuration()},
      capacities{this, other.capacities()},
      suitable{this, other.suitable()},
      maxDistance{this, other.maxDistance()},
      exceptions{this, other.exceptions()}
{
}

HaulResource::~HaulResource() = default;

void HaulResource::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    // The repairs below run only for VALIDATE; other operations end with the base class work.
    if (memento.GetOperation() != serialization::Memento::VALIDATE) {
        return;
    }
    RepairNumber(*this, speed, kDefaultSpeed, NumberRange::Positive);
    RepairNumber(*this, maxDistance, std::nullopt, NumberRange::Positive);
    // A file may hold a special extra duration, which would make every haul's unit count
    // meaningless; it counts as no extra time.
    if (!extraDuration().IsValid()) {
        NotifyChange();
        extraDuration.Assign(date::Seconds(0));
    }
    // Capacities need materials: entries whose material did not resolve are dropped.
    if (capacities().count(nullptr) != 0) {
        NotifyChange();
        capacities.GetMutable().erase(nullptr);
    }
    DropInvalidNumbers(*this, capacities.GetName(), capacities.GetMutable(), NumberRange::Positive);
    SetRandomColorIfMissing(*this);
}

void HaulResource::RestoreSubjects()
{
    Object::RestoreSubjects();
    for (const auto& [material, capacity] : capacities()) {
        if (material == nullptr) {
            continue;
        }
        // The pointer is copied for the handler, which uses it only as a key to erase and does not
        // read the material being destroyed.
        const Material* watched = material;
        WhenDestroyed(*watched, [this, watched] {
            NotifyChange();
            capacities.GetMutable().erase(watched);
        });
    }
}

double HaulResource::GetCapacity(const Material* material) const
{
    const auto it = capacities().find(material);
    return it == capacities().end() ? 0.0 : it->second;
}

bool HaulResource::HasCapacity(const Material* material) const
{
    return capacities().count(material) != 0;
}

bool HaulResource::IsSuitable(const Location& location) const
{
    // With `suitable` true the exceptions are the forbidden road classes; with it false they are
    // the only allowed ones. A listed class therefore gives true != true, which is false, in the
    // first case and false != true, which is true, in the second.
    const bool listed = exceptions().count(location.roadClass()) != 0;
    return suitable() != listed;
}

double HaulResource::GetSpeedInUserUnit() const
{
    return speed() * GetOwnSpeedUnit(*this).second;
}

void HaulResource::SetSpeed(double value)
{
    if (utils::IsLessOrEqual(value, 0)) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
    }
    NotifyChange();
    speed.Assign(value);
}

void HaulResource::SetSpeedInUserUnit(double value)
{
    // The check is made on the converted value, since that is what gets stored: 36 km/h in a metre
    // project becomes 36 / 3.6 = 10.
    const double perSecond = value / GetOwnSpeedUnit(*this).second;
    if (utils::IsLessOrEqual(perSecond, 0)) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
    }
    NotifyChange();
    speed.Assign(perSecond);
}

void HaulResource::SetExtraDuration(const date::TimeDuration& duration)
{
    // Minus infinity counts as negative; the other special values mean no extra time,
    // since a stored special value would make every haul's unit count meaningless.
    if (duration.IsNegative()) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    NotifyChange();
    extraDuration.Assign(duration.IsValid() ? duration : date::Seconds(0));
}

void HaulResource::SetCapacities(const CapacityMap& values)
{
    // All entries are checked before anything changes, so one bad capacity refuses the whole map
    // and keeps the old one.
    for (const auto& [material, capacity] : values) {
        if (utils::IsLessOrEqual(capacity, 0)) {
            MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
        }
    }
    NotifyChange();
    capacities.Assign(values);
    // The materials of the new map must be watched as well, or an entry could outlive its
    // material.
    RestoreSubjects();
}

void HaulResource::SetMaximumHaulDistance(const std::optional<double>& distance)
{
    NotifyChange();
    if (distance && utils::IsLessOrEqual(*distance, 0)) {
        maxDistance.Assign(std::nullopt);
    } else {
        maxDistance.Assign(distance);
    }
}

Quantity HaulResource::get_maxDistance_u() const
{
    if (!maxDistance()) {
        return Quantity();
    }
    return Quantity(*maxDistance(), GetOwnLengthUnit(*this));
}

void HaulResource::set_maxDistance_u(const Quantity& quantity)
{
    // A quantity that can't be converted to the project's length unit clears the limit, unlike the
    // speed setter below, which then keeps the old value.
    const Quantity converted = quantity.ConvertTo(GetOwnLengthUnit(*this), nullptr);
    if (converted.IsValid()) {
        maxDistance.Set(converted.GetValue());
    } else {
        maxDistance.Set(std::nullopt);
    }
}

Quantity HaulResource::get_speedInUserUnit_u() const
{
    return Quantity(GetSpeedInUserUnit(), GetOwnSpeedUnit(*this).first);
}

void HaulResource::set_speedInUserUnit_u(const Quantity& quantity)
{
    // Converting to the project's speed unit first makes the number fit SetSpeedInUserUnit, which
    // divides by the factor of that same unit.
    const Quantity converted = quantity.ConvertTo(GetOwnSpeedUnit(*this).first, nullptr);
    if (converted.IsValid()) {
        speedInUserUnit.Set(converted.GetValue());
    }
}

}  // namespace mw::domain
