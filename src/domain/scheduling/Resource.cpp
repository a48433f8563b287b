/*
 * Implements resources that can be single items or groups of other resources with units, along
 * with the free functions that walk such groups. A walk goes from a free function to a member's
 * virtual method and back into the free function, one level at a time, so it ends only if no group
 * contains itself. SetResourceUnitsImpl and the validation in ManageState both refuse such cycles.
 * Production rates are either a resource's own or derived from its members, and change signals
 * travel from members up to the groups holding them. Changes to levelling make the project update
 * its timings.
 */
#include "domain/scheduling/Resource.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "serialization/Color.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

// Units and rates this close to zero, such as 5e-10, count as zero, which the setters below take
// as a request to remove the entry.
bool IsZero(double value)
{
    return utils::AreEqual(value, 0, 1e-9, 1e-9);
}

/// True when a cycle of groups is reachable from `resource`. Marks instead of recursing
/// through HasResource, which would never end on such data.
bool ReachesCycle(const Resource& resource, std::unordered_set<const Resource*>& onPath,
                  std::unordered_set<const Resource*>& done)
{
    // `done` holds resources already shown to lead to no cycle, so a member shared by several
    // groups is walked only once.
    if (done.count(&resource) != 0) {
        return false;
    }
    // A failed insert means the walk has come back to a resource it is still inside: for A to B to
    // A, the second visit to A finds it on the path.
    if (!onPath.insert(&resource).second) {
        return true;
    }
    for (const auto& [member, units] : resource.resourceUnits()) {
        if (member != nullptr && ReachesCycle(*member, onPath, done)) {
            return true;
        }
    }
    // The resource leaves the path once its members are finished; otherwise a member reached
    // through two separate groups would be taken for a cycle.
    onPath.erase(&resource);
    done.insert(&resource);
    return false;
}

}  // namespace

const Project* FindOwningProject(const Object& object)
{
    return object.FindProject();
}

void SetRandomColorIfMissing(Object& object)
{
    // A colour that is already set is kept, so validating an object again does not change how it
    // looks.
    if (object.GetPropertyValue("color").has_value()) {
        return;
    }
    const auto red = static_cast<std::uint32_t>(utils::GetRandomNumber() * 256);
    const auto green = static_cast<std::uint32_t>(utils::GetRandomNumber() * 256);
    const auto blue = static_cast<std::uint32_t>(utils::GetRandomNumber() * 256);
    // The three parts are packed with red highest: red 1, green 2 and blue 3 give 65536 + 512 + 3
    // = 66051.
    object.SetProperty("color", serialization::Color(red * 65536 + green * 256 + blue));
}

// ---- free functions over resource units ----

ResourceUnitsMap ExpandResourceUnits(const ResourceUnitsMap& units, bool recursive)
{
    ResourceUnitsMap result = units;
    if (!recursive) {
        return result;
    }
    // If a group holds B with 2 units and D with 1, and B holds D with 3, the result is B 2 and D
    // 3: the deeper value replaces the 1 and is not multiplied by B's 2.
    for (const auto& [member, memberUnits] : units) {
        for (const auto& [resource, value] : member->GetResourceUnitsMap(true)) {
            result[resource] = value;
        }
    }
    return result;
}

bool HasResource(const ResourceUnitsMap& units, const Resource* resource, bool recursive)
{
    if (units.count(resource) != 0) {
        return true;
    }
    // The own entries are looked up first, and the members are entered only if that fails; the
    // walk stops at the first match.
    if (recursive) {
        for (const auto& [member, memberUnits] : units) {
            if (member->HasResource(resource, true)) {
                return true;
            }
        }
    }
    return false;
}

bool HasHaulResource(const ResourceUnitsMap& units, const HaulResourceSet& haulResources,
                     const HaulResource* haulResource, bool recursive)
{
    if (haulResources.count(haulResource) != 0) {
        return true;
    }
    if (recursive) {
        for (const auto& [member, memberUnits] : units) {
            if (member->HasHaulResource(haulResource, true)) {
                return true;
            }
        }
    }
    return false;
}

HaulResourceSet CollectHaulResources(const ResourceUnitsMap& units, const HaulResourceSet& haulResources,
                                     bool recursive)
{
    HaulResourceSet result = haulResources;
    if (recursive) {
        for (const auto& [member, memberUnits] : units) {
            const HaulResourceSet memberSet = member->GetHaulResources(true);
            // Joining sets keeps one entry for a haul resource that several members share.
            result.insert(memberSet.begin(), memberSet.end());
        }
    }
    return result;
}

// ---- Resource ----

Resource::Resource(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId), productionRates{this}, resourceUnits{this}, haulResources{this}
{
}

// The units go through the same checks as a later change, so construction throws on units of zero
// or less.
Resource::Resource(Project& project, const ResourceUnitsMap& units)
    : Object(project), productionRates{this}, resourceUnits{this}, haulResources{this}
{
    if (!units.empty()) {
        SetResourceUnitsImpl(units);
    }
}

// The copy takes the rates and the levelling flag as the getters report them. Rates that a group
// derives from its members thus become the copy's own stored rates, and the flag is stored as
// false if the other resource has no unit limit.
Resource::Resource(const Resource& other)
    : Object(other),
      HasResourceUnits(other),
      productionRates{this, other.GetProductionRates()},
      maxUnits{this, other.maxUnits()},
      canLevel{this, other.IsCanLevel()},
      resourceUnits{this, other.resourceUnits()},
      haulResources{this, other.haulResources()}
{
}

Resource::~Resource() = default;

void Resource::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == serialization::Memento::RESTORE) {
        // Older files; read after the current fields so that they win.
        maxUnits.Restore(memento, "constraint");
        canLevel.Restore(memento, "leveling");
        productionRates.Restore(memento, "map");
    } else if (memento.GetOperation() == serialization::Memento::VALIDATE) {
        // A file may hold groups that contain themselves, which every walk through the
        // members would follow for ever: such a file is refused.
        std::unordered_set<const Resource*> onPath;
        std::unordered_set<const Resource*> done;
        // The cycle check comes before the other repairs and throws, as there is no single entry
        // that could be dropped to mend the group.
        if (ReachesCycle(*this, onPath, done)) {
            MW_LOG(utils::Severity::Error) << "Circular resource group: " << GetName();
            MW_THROW(Exception(ExceptionCode::CIRCULAR_RESOURCE_GROUP));
        }
        // As SetMaxUnits reads 0, a limit of no units or fewer means no limit.
        if (maxUnits() && *maxUnits() <= 0) {
            RecordRepair(*this, "invalid maxUnits " + std::to_string(*maxUnits()) + " removed");
            NotifyChange();
            maxUnits.Assign(std::nullopt);
        }
        DropInvalidNumbers(*this, productionRates.GetName(), productionRates.GetMutable(), NumberRange::Positive);
        DropInvalidNumbers(*this, resourceUnits.GetName(), resourceUnits.GetMutable(), NumberRange::Positive);
        SetRandomColorIfMissing(*this);
    }
}

void Resource::RestoreSubjects()
{
    Object::RestoreSubjects();
    for (const auto& [material, rate] : GetProductionRates()) {
        if (material == nullptr) {
            continue;
        }
        const Material* watched = material;
        // A rate of 0 makes SetProductionRate erase the entry, so no key is left pointing to a
        // destroyed material.
        WhenDestroyed(*watched, [this, watched] { SetProductionRate(watched, 0); });
    }
    // Each group connects only to its direct members. Deeper changes still arrive, because a
    // member group emits its own signal again when one of its members does; with a cycle this
    // would go round without end.
    for (const auto& [member, units] : resourceUnits()) {
        if (member == nullptr) {
            continue;
        }
        const Resource* watched = member;
        WhenDestroyed(*watched, [this, watched] { SetResourceUnits(watched, 0); });
        // A member's changes reach whoever watches the group, at any depth.
        watched->productionRates.GetChangedSignal().Connect(static_cast<const signals::Observer&>(*this),
                                                            [this] { productionRates.GetChangedSignal().Emit(); });
        watched->resourceUnits.GetChangedSignal().Connect(static_cast<const signals::Observer&>(*this),
                                                          [this] { resourceUnits.GetChangedSignal().Emit(); });
    }
    WhenDestroyedRemoveFromContainer(haulResources.GetMutable());
}

// ---- production rates ----

Resource::ProductionRateMap Resource::GetProductionRates() const
{
    // Own rates replace the derived ones as a whole: a single stored entry is enough for the
    // members' rates to be ignored, even for other materials.
    const ProductionRateMap& own = productionRates.GetStored();
    if (!own.empty()) {
        return own;
    }
    return MakeGroupProductionRates(resourceUnits());
}

double Resource::GetProductionRate(const Material& material) const
{
    return GetProductionRate(&material);
}

double Resource::GetProductionRate(const Material* material) const
{
    // The map may be computed for this call, so it is kept in a local copy while the iterator is
    // in use. A material without a rate gives 0.
    const ProductionRateMap rates = GetProductionRates();
    const auto it = rates.find(material);
    return it == rates.end() ? 0.0 : it->second;
}

void Resource::SetProductionRate(const Material* material, double rate)
{
    if (rate < 0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    // The edit starts from the effective rates. For a group without own rates, this stores the
    // derived rates together with the change, and if the map is not empty, later changes in the
    // members no longer show in it.
    ProductionRateMap rates = GetProductionRates();
    if (IsZero(rate)) {
        rates.erase(material);
    } else {
        rates[material] = rate;
    }
    productionRates.Set(rates);
}

void Resource::SetProductionRates(const ProductionRateMap& rates)
{
    // Zero is refused here, whereas SetProductionRate takes it as removal. The loop ends before
    // the first write, so a bad rate leaves the old map in place.
    for (const auto& [material, rate] : rates) {
        if (utils::IsLessOrEqual(rate, 0)) {
            MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
        }
    }
    NotifyChange();
    productionRates.Assign(rates);
}

Resource::ProductionRateMap Resource::MakeGroupProductionRates(const ResourceUnitsMap& units)
{
    ProductionRateMap result;
    for (const auto& [member, memberUnits] : units) {
        for (const auto& [material, rate] : member->GetProductionRates()) {
            // Two units of a member with rate 100 and one unit of a member with rate 50 add up to
            // 250 for the same material. A member that is itself a group derives its rates in the
            // same way, so units do multiply through the levels here: 2 * (3 * 10) = 60.
            result[material] += rate * memberUnits;
        }
    }
    return result;
}

// ---- levelling ----

void Resource::UpdateTimings() const
{
    // A resource outside a project has no timings to update. The cast is needed because the lookup
    // returns a const project.
    if (const Project* project = FindOwningProject(*this)) {
        const_cast<Project*>(project)->UpdateTimings(false);
    }
}

void Resource::SetMaxUnits(const std::optional<int>& value)
{
    if (value && *value < 0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    NotifyChange();
    // A limit of 0 is stored as no limit, so HasMaxUnits is false after it. The value must be
    // written before UpdateTimings, which would otherwise work with the old limit.
    maxUnits.Assign(value && *value == 0 ? std::nullopt : value);
    UpdateTimings();
}

bool Resource::HasMaxUnits() const
{
    return maxUnits().has_value();
}

bool Resource::IsCanLevel() const
{
    // The stored flag counts only while there is a unit limit. Removing the limit leaves the flag
    // as it is, so setting a limit again brings levelling back.
    return canLevel.GetStored() && HasMaxUnits();
}

void Resource::SetCanLevel(bool value)
{
    NotifyChange();
    canLevel.Assign(value);
    UpdateTimings();
}

// ---- members ----

void Resource::SetResourceUnitsImpl(const ResourceUnitsMap& units)
{
    for (const auto& [member, memberUnits] : units) {
        // If A already contains B, giving B the member A is refused, because A->HasResource(B,
        // true) is true. This search relies on the existing groups being free of cycles.
        if (member == this || (member != nullptr && member->HasResource(this, true))) {
            MW_THROW(Exception(ExceptionCode::CIRCULAR_RESOURCE_GROUP));
        }
        if (utils::IsLessOrEqual(memberUnits, 0)) {
            MW_THROW(Exception(ExceptionCode::NEGATIVE_OR_ZERO));
        }
    }
    NotifyChange();
    resourceUnits.Assign(units);
}

double Resource::GetResourceUnits(const Resource* resource) const
{
    // Only direct members are looked up; a resource inside a member group gives 0 here.
    const auto it = resourceUnits().find(resource);
    return it == resourceUnits().end() ? 0.0 : it->second;
}

ResourceUnitsMap Resource::GetResourceUnitsMap(bool recursive) const
{
    return ExpandResourceUnits(resourceUnits(), recursive);
}

void Resource::SetResourceUnits(const Resource* resource, double units)
{
    NotifyChange();
    // The change is made on a copy and then handed over as a whole map through Set.
    ResourceUnitsMap map = resourceUnits();
    if (IsZero(units)) {
        map.erase(resource);
    } else {
        map[resource] = units;
    }
    resourceUnits.Set(map);
}

bool Resource::HasResource(const Resource* resource, bool recursive) const
{
    // The `domain::` prefix is needed, since inside the class the plain name finds the member
    // function and hides the free one.
    return domain::HasResource(resourceUnits(), resource, recursive);
}

HaulResourceSet Resource::GetHaulResources(bool recursive) const
{
    return CollectHaulResources(resourceUnits(), haulResources(), recursive);
}

void Resource::AddHaulResource(const HaulResource* haulResource)
{
    // Adding an entry that is already there records no change and makes no new connections.
    if (haulResources().count(haulResource) != 0) {
        return;
    }
    NotifyChange();
    haulResources.GetMutable().insert(haulResource);
    // The new haul resource must be watched too, so that its destruction takes it out of the set.
    RestoreSubjects();
}

void Resource::RemoveHaulResource(const HaulResource* haulResource)
{
    // Removing an unknown haul resource does nothing and, again, records no change.
    if (haulResources().count(haulResource) == 0) {
        return;
    }
    NotifyChange();
    haulResources.GetMutable().erase(haulResource);
    RestoreSubjects();
}

bool Resource::HasHaulResource(const HaulResource* haulResource, bool recursive) const
{
    // The own set is checked before the members, so a haul resource attached to the group itself
    // is found without a walk.
    return domain::HasHaulResource(resourceUnits(), haulResources(), haulResource, recursive);
}

}  // namespace mw::domain
