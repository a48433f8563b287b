#pragma once

#include <optional>
#include <unordered_map>

#include "domain/core/Object.h"
#include "domain/scheduling/HasResourceUnits.h"
#include "serialization/Property.h"

namespace mw::domain {

class Material;
class Project;

/// One kind of equipment or crew: production rates per material, a levelling limit and,
/// for a group, the member resources with their units. A child of the project.
class Resource : public Object, public HasResourceUnits {
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;
    template <auto F>
    using Editable = serialization::CustomEditable<decltype(F), F>;
    using DefaultGet = serialization::DefaultGet;

public:
    /// Material to amount per second of work time.
    using ProductionRateMap = std::unordered_map<const Material*, double>;

    Resource(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A child of `project`; non-empty `units` are checked and applied directly.
    explicit Resource(Project& project, const ResourceUnitsMap& units = {});
    Resource(const Resource& other);
    ~Resource() override;

    MW_OBJECT_CLASS(Resource, Object, "mw::domain::Resource", "c8a8d90f-ec4e-514b-aaca-9a0d62ce732e", 1)

    void ManageState(serialization::Memento& memento) override;

    /// The effective rate for the material (own rates, else derived from the members); 0 without one.
    double GetProductionRate(const Material& material) const;
    double GetProductionRate(const Material* material) const;
    /// Sets or removes (a rate within 1e-9 of zero) one rate; a group without own rates
    /// takes its derived rates, with this change, as its own. Below 0: NEGATIVE.
    void SetProductionRate(const Material* material, double rate);
    /// For each material the sum over the members of member rate times member units.
    static ProductionRateMap MakeGroupProductionRates(const ResourceUnitsMap& units);

    // HasResourceUnits
    double GetResourceUnits(const Resource* resource) const override;
    ResourceUnitsMap GetResourceUnitsMap(bool recursive) const override;
    void SetResourceUnits(const Resource* resource, double units) override;
    bool HasResource(const Resource* resource, bool recursive) const override;
    HaulResourceSet GetHaulResources(bool recursive) const override;
    void AddHaulResource(const HaulResource* haulResource) override;
    void RemoveHaulResource(const HaulResource* haulResource) override;
    bool HasHaulResource(const HaulResource* haulResource, bool recursive) const override;

protected:
    void RestoreSubjects() override;

private:
    // Reached through the properties only.
    ProductionRateMap GetProductionRates() const;
    void SetProductionRates(const ProductionRateMap& rates);
    void SetMaxUnits(const std::optional<int>& maxUnits);
    bool HasMaxUnits() const;
    bool IsCanLevel() const;
    void SetCanLevel(bool canLevel);
    void SetResourceUnitsImpl(const ResourceUnitsMap& units);
    void UpdateTimings() const;

public:
    ValueProperty<ProductionRateMap, "productionRates", Getter<&Resource::GetProductionRates>,
                  Setter<&Resource::SetProductionRates>>
        productionRates;
    /// Empty means no limit.
    ValueProperty<std::optional<int>, "maxUnits", DefaultGet, Setter<&Resource::SetMaxUnits>> maxUnits{this};
    /// Reads true only while maxUnits is set, and is editable only then.
    ValueProperty<bool, "canLevel", Getter<&Resource::IsCanLevel>, Setter<&Resource::SetCanLevel>,
                  Editable<&Resource::HasMaxUnits>>
        canLevel{this, true};
    /// The members of a group with their units per unit of the group.
    ValueProperty<ResourceUnitsMap, "resourceUnits", DefaultGet, Setter<&Resource::SetResourceUnitsImpl>>
        resourceUnits;
    ValueProperty<HaulResourceSet, "haulResources"> haulResources;
};

/// The project above the object, found by walking the parents; null outside a project tree.
const Project* FindOwningProject(const Object& object);
/// Gives the object a random "color" (top byte 0) when it has none.
void SetRandomColorIfMissing(Object& object);

}  // namespace mw::domain
