/*
 * Reads and edits the resources and haul resources of a task, and derives its production rate and
 * duration from them. The stored collections are not edited in place: a setter copies the current
 * one, changes the copy and hands it to Set. Rates are worked out per material from the assigned
 * resources, and the automatic duration is the quantity divided by the rate for the task's
 * material. A change of material ties these together: it swaps the material, drops and adds
 * resources to suit it, then recomputes the duration.
 */
#include <algorithm>
#include <cmath>

#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HasResourceUnits.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

double Task::GetResourceUnits(const Resource* resource) const
{
    const ResourceUnitsMap& units = resourceUnits.Get();
    const auto it = units.find(resource);
    return it != units.end() ? it->second : 0.0;
}

ResourceUnitsMap Task::GetResourceUnitsMap(bool recursive) const
{
    return ExpandResourceUnits(resourceUnits.Get(), recursive);
}

// Units within 1e-9 of zero remove the resource instead of storing a zero entry; GetResourceUnits
// reports 0.0 for it afterwards.
void Task::SetResourceUnits(const Resource* resource, double units)
{
    ResourceUnitsMap copy = resourceUnits.Get();
    if (utils::AreEqual(units, 0.0, 1e-9, 1e-9)) {
        copy.erase(resource);
    } else {
        copy[resource] = units;
    }
    resourceUnits.Set(copy);
}

bool Task::HasResource(const Resource* resource, bool recursive) const
{
    // The namespace qualifier is needed: inside the class the member of the same name hides the
    // free function.
    return domain::HasResource(resourceUnits.Get(), resource, recursive);
}

domain::HaulResourceSet Task::GetHaulResources(bool recursive) const
{
    return CollectHaulResources(resourceUnits.Get(), haulResources.Get(), recursive);
}

void Task::AddHaulResource(const HaulResource* haulResource)
{
    // Set is reached only when the collection really changes, so adding a resource twice has no
    // effect.
    if (haulResources.Get().contains(haulResource)) {
        return;
    }
    HaulResourceSet copy = haulResources.Get();
    copy.insert(haulResource);
    haulResources.Set(copy);
}

void Task::RemoveHaulResource(const HaulResource* haulResource)
{
    if (!haulResources.Get().contains(haulResource)) {
        return;
    }
    HaulResourceSet copy = haulResources.Get();
    copy.erase(haulResource);
    haulResources.Set(copy);
}

bool Task::HasHaulResource(const HaulResource* haulResource, bool recursive) const
{
    return domain::HasHaulResource(resourceUnits.Get(), haulResources.Get(), haulResource, recursive);
}

void Task::SetResourceUnitsImpl(const ResourceUnitsMap& units)
{
    // All entries are checked before anything is assigned, so a throw leaves the old units and
    // duration in place. Zero is refused as well as negative units.
    for (const auto& entry : units) {
        if (utils::IsLessOrEqual(entry.second, 0.0)) {
            MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
        }
    }
    NotifyChange();
    resourceUnits.Assign(units);
    if (IsAutomaticDuration()) {
        duration.Set(MakeDurationFromResources());
    }
    // Comes last so that the timings are updated with the new units and duration already stored.
    GetProject().UpdateTimings(false);
}

std::unordered_map<const Material*, double> Task::GetResourceProductionRates() const
{
    return Resource::MakeGroupProductionRates(resourceUnits.Get());
}

// Gives 0.0 both for a null material and for one missing from the rates, so callers need no
// separate check.
double Task::GetResourceProductionRate(const Material* rateMaterial) const
{
    if (rateMaterial == nullptr) {
        return 0.0;
    }
    const auto rates = GetResourceProductionRates();
    const auto it = rates.find(rateMaterial);
    return it != rates.end() ? it->second : 0.0;
}

bool Task::IsAutomaticDurationEditable() const
{
    if (IsSumTask() || !IsMustHaul() || !GetQuantity()) {
        return false;
    }
    const Material* taskMaterial = GetMaterial();
    return taskMaterial != nullptr && GetResourceProductionRate(taskMaterial) > 0.0;
}

// A default duration means that none can be derived: no quantity, no material, no rate, or a
// calendar that cannot place the work.
date::TimeDuration Task::MakeDurationFromResources() const
{
    const std::optional<double> amount = GetQuantity();
    const Material* taskMaterial = GetMaterial();
    if (!amount || taskMaterial == nullptr) {
        return {};
    }
    const double rate = GetResourceProductionRate(taskMaterial);
    if (utils::AreEqual(rate, 0.0, 1e-9, 1e-9)) {
        return {};
    }
    // Rounded up to whole seconds so that the work fits: a quantity of 1000 at 3 per second gives
    // 333.33, hence 334 seconds.
    const date::TimeDuration result = date::Seconds(static_cast<long long>(std::ceil(*amount / rate)));
    if (!startTime.Get().IsValid()) {
        return result;
    }
    const Calendar* ownCalendar = calendar.Get();
    ASSERT(ownCalendar != nullptr);
    if (!ownCalendar->AddWorkTime(startTime.Get(), result, date::FINISH).IsValid()) {
        return {};
    }
    return result;
}

// Without must-haul the rate comes from the resources; with it, from quantity and duration, so
// 7200 over 3600 seconds gives 2.0. A zero duration yields no value, which also avoids dividing by
// zero.
std::optional<double> Task::GetProductionPerSecond() const
{
    if (!IsMustHaul()) {
        return GetResourceProductionRate(GetMaterial());
    }
    const std::optional<double> amount = GetQuantity();
    const date::TimeDuration& taskDuration = duration.Get();
    if (!amount || !taskDuration.IsValid() || taskDuration.GetTotalSeconds() == 0) {
        return std::nullopt;
    }
    return *amount / static_cast<double>(taskDuration.GetTotalSeconds());
}

// A missing rate or quantity leaves the duration alone. A negative rate counts as zero, and zero
// resets the duration to its default. A quantity of 7200 at 2 per second sets 3600 seconds.
void Task::SetProductionPerSecond(const std::optional<double>& rate)
{
    const std::optional<double> amount = GetQuantity();
    if (!rate || !amount) {
        return;
    }
    const double positiveRate = std::max(*rate, 0.0);
    // The rate is held nowhere: it is edited through the duration.
    const date::TimeDuration newDuration = utils::AreEqual(positiveRate, 0.0, 1e-9, 1e-9)
                                               ? date::TimeDuration()
                                               : date::Seconds(*amount / positiveRate);
    duration.Set(newDuration);
}

std::optional<double> Task::GetProductionPerHour() const
{
    const std::optional<double> perSecond = GetProductionPerSecond();
    if (!perSecond) {
        return std::nullopt;
    }
    return *perSecond * 3600.0;
}

void Task::SetProductionPerHour(const std::optional<double>& rate)
{
    SetProductionPerSecond(rate ? std::optional<double>(*rate / 3600.0) : std::nullopt);
}

// Unlike IsAutomaticDurationEditable, this asks for no resource that produces the material.
bool Task::IsProductionRateEditable() const
{
    return !IsSumTask() && IsMustHaul() && GetQuantity().has_value();
}

void Task::SetMaterial(const Material* newMaterial)
{
    Project& project = GetProject();
    if (newMaterial == nullptr) {
        newMaterial = project.nullMaterial.Get();
    }
    NotifyChange();
    const Material* oldMaterial = material.GetStored();
    if (newMaterial == oldMaterial) {
        return;
    }
    NotifyChange();
    // The last number the old material handed out is taken back when it was this task's.
    if (oldMaterial != nullptr && oldMaterial->lastTaskId.Get() > 0 &&
        oldMaterial->lastTaskId.Get() == materialBasedId.Get()) {
        // With 7 as the last number and 7 on this task, it drops to 6; a task numbered 5 leaves it
        // at 7. This has to precede UpdateMaterialBasedId, while the task still carries its old
        // number.
        const_cast<Material*>(oldMaterial)->lastTaskId.Set(oldMaterial->lastTaskId.Get() - 1);
    }
    NotifyChange();
    material.Assign(newMaterial);
    // The loop needs its own copy, because SetResourceUnits replaces the stored map while the
    // entries are being visited.
    const ResourceUnitsMap units = resourceUnits.Get();
    for (const auto& entry : units) {
        if (entry.first->GetProductionRate(newMaterial) == 0.0) {
            SetResourceUnits(entry.first, 0.0);
        }
    }
    for (const Resource* resource : project.GetResources()) {
        // The task's rate is asked again for each resource, so once one unit of a suitable
        // resource provides a rate, no further ones are added. Resources kept from the old
        // material can already satisfy this.
        if (resource->GetProductionRate(newMaterial) > 0.0 && GetResourceProductionRate(newMaterial) == 0.0) {
            SetResourceUnits(resource, 1.0);
        }
    }
    RestoreSubjects();
    if (IsAutomaticDuration()) {
        duration.Set(MakeDurationFromResources());
    }
    UpdateMaterialBasedId();
}

}  // namespace mw::domain
