#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "domain/core/Object.h"
#include "domain/locations/Material.h"
#include "presentation/charts/MaterialCoefficients.h"

namespace mw::presentation {

/// What a chart view draws over time: the amounts of which materials (each with a
/// coefficient), inside which locations or map polygons, and as which series.
///
/// Holds no computed data. Owns neither its materials nor its locations: it follows their
/// destruction and then drops the entry inside the destroying transaction.
class Chart : public domain::Object {
public:
    using MaterialMap = MaterialCoefficientMap;
    /// Locations and map polygons that restrict the chart; empty means all locations.
    using LocationSet = std::unordered_set<const domain::Object*>;

    /// Factory constructor, for loading.
    Chart(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new chart as the last child of `parent` (the presentation settings); the caller
    /// announces it.
    explicit Chart(domain::Object& parent);
    /// Copies the stored values, except that the two masked switches take their effective
    /// values, so a copy never carries a masked switch.
    Chart(const Chart& other);
    Chart& operator=(const Chart&) = delete;
    ~Chart() override;

    MW_OBJECT_CLASS(Chart, domain::Object, "mw::presentation::Chart", "0033eb86-2320-4182-9f50-2f8ecfc4671d", 1)

    /// On restore also reads the older keys "materialTypes", "plannedAmounts" and
    /// "actualAmounts".
    void ManageState(serialization::Memento& memento) override;

    // Container edits: each notifies a change, edits, and re-follows the entries, even
    // when nothing changes. No property signal, no log line.
    void SetMaterialCoefficient(const domain::Material* material, double coefficient);
    void RemoveMaterial(const domain::Material* material);
    bool HasMaterial(const domain::Material* material) const;
    void AddLocation(const domain::Object* object);
    void RemoveLocation(const domain::Object* object);
    void ClearLocations();
    bool HasLocation(const domain::Object* object) const;

    /// The stored switch while the planned-hauls series is shown.
    bool IsIncludeFacilityHauls() const;
    bool IsIncludeFacilityHaulsEditable() const;
    /// The stored switch while exactly one series is shown.
    bool IsStackTypes() const;
    bool IsStackTypesEditable() const;

protected:
    void RestoreSubjects() override;

private:
    int CountSeries() const;

public:
    // Properties, in registration order.
    domain::ValueProperty<std::string, "unit"> unit{this};
    domain::ReadValueProperty<MaterialMap, "materials"> materials{this};
    domain::ValueProperty<LocationSet, "locations"> locations{this};
    domain::ValueProperty<bool, "plannedQuantities"> plannedQuantities{this, true};
    domain::ValueProperty<bool, "actualQuantities"> actualQuantities{this, true};
    domain::ValueProperty<bool, "plannedHauls"> plannedHauls{this, true};
    domain::ValueProperty<bool, "actualHauls"> actualHauls{this, true};
    domain::ValueProperty<bool, "includeFacilityHauls",
                          serialization::CustomGet<bool (Chart::*)() const, &Chart::IsIncludeFacilityHauls>,
                          serialization::DefaultSet,
                          serialization::CustomEditable<bool (Chart::*)() const, &Chart::IsIncludeFacilityHaulsEditable>>
        includeFacilityHauls{this, false};
    domain::ValueProperty<bool, "stackTypes", serialization::CustomGet<bool (Chart::*)() const, &Chart::IsStackTypes>,
                          serialization::DefaultSet,
                          serialization::CustomEditable<bool (Chart::*)() const, &Chart::IsStackTypesEditable>>
        stackTypes{this, false};
    domain::ValueProperty<bool, "cumulative"> cumulative{this, true};
};

}  // namespace mw::presentation
