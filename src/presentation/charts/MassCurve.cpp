/*
 * Stores the settings of a mass curve and drops references to materials and locations when these
 * are destroyed. Each map edit ends in RestoreSubjects, so that the destruction callbacks match
 * the entries; a material's own callback erases its entry and subscribes again. ManageState looks
 * at the older keys only on restore, after the base class has run.
 */
#include "presentation/charts/MassCurve.h"

#include "serialization/Memento.h"

namespace mw::presentation {

MassCurve::MassCurve(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

MassCurve::MassCurve(domain::Object& parent) : Object(parent) {}

// A source without a ground-zero location hands over station 0, even if it still stores 50.
MassCurve::MassCurve(const MassCurve& other)
    : Object(other),
      unit{this, other.unit()},
      materials{this, other.materials()},
      groundZeroLocation{this, other.groundZeroLocation()},
      groundZeroStation{this, other.GetGroundZeroStation()},
      onlyMustHaulTasks{this, other.onlyMustHaulTasks()}
{
}

MassCurve::~MassCurve() = default;

void MassCurve::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() != serialization::Memento::RESTORE) {
        return;
    }
    // Older files name two fields differently; each overrides what the current name gave.
    RestoreOlderMaterials(memento, materials.GetMutable());
    bool flag = false;
    // Without the older key, the value read under the current name must stand.
    if (memento.Get("onlyMaximizeUsageTasks", flag)) {
        onlyMustHaulTasks.Assign(flag);
    }
}

void MassCurve::RestoreSubjects()
{
    Object::RestoreSubjects();
    for (const auto& [material, coefficient] : materials()) {
        // Each entry is dereferenced here, so the map must hold no null key when this runs.
        WhenDestroyed(*material, [this, material = material] {
            NotifyChange();
            materials.GetMutable().erase(material);
            RestoreSubjects();
        });
    }
    if (const domain::Location* location = groundZeroLocation()) {
        // Both through their setters, so that the edit is logged and signalled like a
        // user's.
        WhenDestroyed(*location, [this] {
            groundZeroLocation.Set(nullptr);
            // The getter already reads 0 without a location; resetting the stored value keeps it
            // from reappearing with the next location.
            groundZeroStation.Set(0.0);
        });
    }
}

void MassCurve::SetMaterialCoefficient(const domain::Material* material, double coefficient)
{
    NotifyChange();
    materials.GetMutable()[material] = coefficient;
    RestoreSubjects();
}

void MassCurve::RemoveMaterial(const domain::Material* material)
{
    NotifyChange();
    materials.GetMutable().erase(material);
    RestoreSubjects();
}

bool MassCurve::HasMaterial(const domain::Material* material) const
{
    return ContainsMaterial(materials(), material);
}

double MassCurve::GetGroundZeroStation() const
{
    return groundZeroLocation() != nullptr ? groundZeroStation.GetStored() : 0.0;
}

bool MassCurve::IsGroundZeroStationEditable() const
{
    return groundZeroLocation() != nullptr;
}

}  // namespace mw::presentation
