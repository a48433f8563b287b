#pragma once

#include <string>
#include <unordered_map>

#include "domain/core/Object.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "presentation/charts/MaterialCoefficients.h"

namespace mw::presentation {

/// What the mass-curve view accumulates along the road line: which cut and fill materials
/// take part (each with the coefficient that converts its amounts into `unit`), where the
/// curve's ground zero lies, and whether only must-haul tasks count.
///
/// Owns neither its materials nor its ground-zero location; follows their destruction.
class MassCurve : public domain::Object {
public:
    using MaterialMap = MaterialCoefficientMap;

    /// Factory constructor, for loading.
    MassCurve(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new mass curve as the last child of `parent` (the presentation settings); the
    /// caller announces it.
    explicit MassCurve(domain::Object& parent);
    /// Copies the stored values; the station takes its effective value.
    MassCurve(const MassCurve& other);
    MassCurve& operator=(const MassCurve&) = delete;
    ~MassCurve() override;

    MW_OBJECT_CLASS(MassCurve, domain::Object, "mw::presentation::MassCurve", "29fd4a30-537c-4615-b50a-dfba0021476d", 1)

    /// On restore also reads the older keys "materialTypes" and "onlyMaximizeUsageTasks".
    void ManageState(serialization::Memento& memento) override;

    // Map edits: each notifies a change, edits, and re-follows the entries, even when
    // nothing changes. No property signal, no log line.
    void SetMaterialCoefficient(const domain::Material* material, double coefficient);
    void RemoveMaterial(const domain::Material* material);
    bool HasMaterial(const domain::Material* material) const;

    /// The stored station while a ground-zero location is set, else 0.
    double GetGroundZeroStation() const;
    bool IsGroundZeroStationEditable() const;

protected:
    void RestoreSubjects() override;

public:
    // Properties, in registration order.
    domain::ValueProperty<std::string, "unit"> unit{this};
    domain::ReadValueProperty<MaterialMap, "materials"> materials{this};
    domain::ValueProperty<const domain::Location*, "groundZeroLocation"> groundZeroLocation{this, nullptr};
    domain::ValueProperty<
        double, "groundZeroStation",
        serialization::CustomGet<double (MassCurve::*)() const, &MassCurve::GetGroundZeroStation>,
        serialization::DefaultSet,
        serialization::CustomEditable<bool (MassCurve::*)() const, &MassCurve::IsGroundZeroStationEditable>>
        groundZeroStation{this, 0.0};
    domain::ValueProperty<bool, "onlyMustHaulTasks"> onlyMustHaulTasks{this, false};
};

}  // namespace mw::presentation
