/*
 * Resolves a filter's verdict for one object from a map of hand-picked entries and a criterion
 * found among the children. Edits announce the change, alter the map, bring the destruction
 * watches in line and then emit the changed signal. A picked object's destruction comes back
 * through the same edit path, so the map drops the key.
 */
#include "presentation/filters/ObjectFilter.h"

#include "serialization/Memento.h"
#include "utils/Exception.h"

namespace mw::presentation {

ObjectFilter::ObjectFilter(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

ObjectFilter::ObjectFilter(domain::Object& parent) : Object(parent) {}

ObjectFilter::ObjectFilter(const ObjectFilter& other) : Object(other), cherries{this, other.cherries()}
{
    if (const Criterion* source = other.GetCriterion()) {
        auto* copy = static_cast<Criterion*>(source->Clone());
        // Reparenting puts the clone among this filter's children, which is where GetCriterion
        // looks for it.
        copy->parent.Set(this);
    }
}

ObjectFilter::~ObjectFilter() = default;

void ObjectFilter::CheckObject() const
{
    Object::CheckObject();
    ASSERT(!criterion() || criterion()->parent() == this);
}

void ObjectFilter::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() == serialization::Memento::VALIDATE) {
        NotifyChange();
        cherries.GetMutable().erase(nullptr);
    }
}

bool ObjectFilter::IsPresent(const Object& object) const
{
    const Criterion* root = GetCriterion();
    const bool byCriterion = root != nullptr && root->IsPresent(object);
    const CherryMap& picked = cherries();
    // The lookup tests for presence, not for a true flag: an object the criterion accepts but
    // whose entry is false is rejected.
    if (const auto it = picked.find(&object); it != picked.end()) {
        return it->second;
    }
    return byCriterion;
}

// Shared path for removals. RestoreSubjects walks the whole remaining map, so one call costs time
// in proportion to the number of cherries.
template <class Edit>
void ObjectFilter::EditCherries(Edit&& edit)
{
    NotifyChange();
    edit(cherries.GetMutable());
    RestoreSubjects();
    cherries.GetChangedSignal().Emit();
}

void ObjectFilter::SetCherry(const domain::Object* object, bool include)
{
    // Every caller passes an object; a null key would never survive a save anyway.
    if (object == nullptr) {
        return;
    }
    // A new cherry adds its own watch and the others keep theirs: picking many objects one
    // by one would otherwise rewire every earlier pick at each one.
    NotifyChange();
    // The second member is true just for a new key; flipping the flag of an existing cherry must
    // not add a second watch.
    if (cherries.GetMutable().insert_or_assign(object, include).second) {
        WatchCherry(*object);
    }
    cherries.GetChangedSignal().Emit();
}

void ObjectFilter::RemoveCherry(const domain::Object* object)
{
    EditCherries([&](CherryMap& map) { map.erase(object); });
}

void ObjectFilter::ClearCherries()
{
    EditCherries([](CherryMap& map) { map.clear(); });
}

bool ObjectFilter::IsIncluded(const domain::Object* object) const
{
    // False for an unpicked object as well as for an excluded one, so a negated result does not
    // mean excluded.
    const auto it = cherries().find(object);
    return it != cherries().end() && it->second;
}

bool ObjectFilter::IsExcluded(const domain::Object* object) const
{
    const auto it = cherries().find(object);
    return it != cherries().end() && !it->second;
}

Criterion* ObjectFilter::GetCriterion() const
{
    for (domain::Object* child : children()) {
        if (auto* root = dynamic_cast<Criterion*>(child)) {
            return root;
        }
    }
    return nullptr;
}

void ObjectFilter::RestoreSubjects()
{
    Object::RestoreSubjects();
    for (const auto& [object, include] : cherries()) {
        // A null key can be present until ManageState erases it at validation.
        if (object == nullptr) {
            continue;
        }
        WatchCherry(*object);
    }
}

void ObjectFilter::WatchCherry(const domain::Object& picked)
{
    const domain::Object* object = &picked;
    // The captured pointer serves as a map key here and is not dereferenced in the callback.
    WhenDestroyed(picked, [this, object] { EditCherries([object](CherryMap& map) { map.erase(object); }); });
}

}  // namespace mw::presentation
