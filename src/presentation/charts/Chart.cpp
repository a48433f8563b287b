/*
 * Keeps what a chart shows and decides when two of its switches take effect. Each container edit
 * notifies the change first, then edits, then calls RestoreSubjects so that the destruction of the
 * remaining entries is followed. When a followed material or location is destroyed, its callback
 * drops the entry and follows the rest again. A masked switch reads as false while its series
 * condition fails, yet its stored value stays for later.
 */
#include "presentation/charts/Chart.h"

#include "serialization/Memento.h"

namespace mw::presentation {

Chart::Chart(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

Chart::Chart(domain::Object& parent) : Object(parent) {}

Chart::Chart(const Chart& other)
    : Object(other),
      unit{this, other.unit()},
      materials{this, other.materials()},
      locations{this, other.locations()},
      plannedQuantities{this, other.plannedQuantities()},
      actualQuantities{this, other.actualQuantities()},
      plannedHauls{this, other.plannedHauls()},
      actualHauls{this, other.actualHauls()},
      includeFacilityHauls{this, other.IsIncludeFacilityHauls()},
      stackTypes{this, other.IsStackTypes()},
      cumulative{this, other.cumulative()}
{
}

Chart::~Chart() = default;

void Chart::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    // Only a restore goes on from here, so the other operations use the current names alone.
    if (memento.GetOperation() != serialization::Memento::RESTORE) {
        return;
    }
    // Files of older versions name three fields differently; each overrides what the
    // current name gave.
    RestoreOlderMaterials(memento, materials.GetMutable());
    bool flag = false;
    if (memento.Get("plannedAmounts", flag)) {
        plannedQuantities.Assign(flag);
    }
    if (memento.Get("actualAmounts", flag)) {
        actualQuantities.Assign(flag);
    }
    // A reference that the file could not resolve reads as null: never follow one.
    locations.GetMutable().erase(nullptr);
}

void Chart::RestoreSubjects()
{
    Object::RestoreSubjects();
    for (const auto& [material, coefficient] : materials()) {
        // The lambda takes its own copy of the pointer, because the erase ends the life of the key
        // inside the map.
        WhenDestroyed(*material, [this, material = material] {
            NotifyChange();
            materials.GetMutable().erase(material);
            RestoreSubjects();
        });
    }
    for (const domain::Object* object : locations()) {
        // Each entry is dereferenced without a null test, which relies on ManageState having
        // erased null after a restore.
        WhenDestroyed(*object, [this, object] {
            NotifyChange();
            locations.GetMutable().erase(object);
            RestoreSubjects();
        });
    }
}

void Chart::SetMaterialCoefficient(const domain::Material* material, double coefficient)
{
    NotifyChange();
    materials.GetMutable()[material] = coefficient;
    RestoreSubjects();
}

void Chart::RemoveMaterial(const domain::Material* material)
{
    NotifyChange();
    materials.GetMutable().erase(material);
    RestoreSubjects();
}

bool Chart::HasMaterial(const domain::Material* material) const
{
    return ContainsMaterial(materials(), material);
}

void Chart::AddLocation(const domain::Object* object)
{
    NotifyChange();
    locations.GetMutable().insert(object);
    RestoreSubjects();
}

void Chart::RemoveLocation(const domain::Object* object)
{
    NotifyChange();
    locations.GetMutable().erase(object);
    RestoreSubjects();
}

void Chart::ClearLocations()
{
    NotifyChange();
    locations.GetMutable().clear();
    RestoreSubjects();
}

bool Chart::HasLocation(const domain::Object* object) const
{
    return locations().count(object) != 0;
}

// Gives 4 for a new chart, whose four series switches default to true. The facility hauls are not
// counted, so turning them on does not affect stacking.
int Chart::CountSeries() const
{
    return int{plannedQuantities()} + int{actualQuantities()} + int{plannedHauls()} + int{actualHauls()};
}

bool Chart::IsIncludeFacilityHauls() const
{
    // GetStored reads the raw value; the property's own getter is this method and would recurse.
    return includeFacilityHauls.GetStored() && plannedHauls();
}

bool Chart::IsIncludeFacilityHaulsEditable() const
{
    return plannedHauls();
}

bool Chart::IsStackTypes() const
{
    return stackTypes.GetStored() && IsStackTypesEditable();
}

bool Chart::IsStackTypesEditable() const
{
    return CountSeries() == 1;
}

}  // namespace mw::presentation
