/*
 * Keeps two tables that map text keys to materials and to other project objects, and watches the
 * objects they name. The methods that change a table call NotifyChange before the change and
 * RestoreSubjects after it, which subscribes to the destruction of each referenced object;
 * ForgetObject is the reaction and drops the entries of the destroyed one. The tables hold plain
 * pointers, so without this cycle they would be left dangling.
 */
#include "importexport/projects/HaulTruckImportSettings.h"

#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "serialization/Memento.h"

namespace mw::importexport {

HaulTruckImportSettings::HaulTruckImportSettings(serialization::StateManager& manager,
                                                 const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

HaulTruckImportSettings::HaulTruckImportSettings(domain::Object& parent) : Object(parent) {}

// Each listed property is built anew with this object as its owner and takes over just the value.
// A property added to the class has to be added here too, or copies get its default.
HaulTruckImportSettings::HaulTruckImportSettings(const HaulTruckImportSettings& other)
    : Object(other),
      materials{this, other.materials()},
      objects{this, other.objects()},
      accountId{this, other.accountId()},
      siteId{this, other.siteId()},
      maxConnectionDistance{this, other.maxConnectionDistance()}
{
}

HaulTruckImportSettings::~HaulTruckImportSettings() = default;

void HaulTruckImportSettings::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() != serialization::Memento::VALIDATE) {
        return;
    }
    // Older files keyed the materials by a pair of texts; the first one is today's key.
    std::map<std::pair<std::string, std::string>, MaterialEntry> types;
    if (!memento.Get("types", types)) {
        return;
    }
    // The old keys come in sorted order, so where two share their first text the later one wins:
    // ("A", "1") and then ("A", "2") leaves the entry of the second under "A". An entry that
    // materials already holds for the key is overwritten as well.
    for (const auto& [key, entry] : types) {
        NotifyChange();
        materials.GetMutable()[key.first] = entry;
    }
}

const HaulTruckImportSettings* HaulTruckImportSettings::Find(const domain::Object& object)
{
    for (const domain::Object* child : object.children()) {
        if (const auto* settings = dynamic_cast<const HaulTruckImportSettings*>(child)) {
            return settings;
        }
    }
    return nullptr;
}

HaulTruckImportSettings* HaulTruckImportSettings::Get(domain::Project& project)
{
    if (const HaulTruckImportSettings* found = Find(project)) {
        // Find looks through the project's own children, which the caller may change.
        return const_cast<HaulTruckImportSettings*>(found);
    }
    return domain::AnnounceCreated(new HaulTruckImportSettings(project));
}

bool HaulTruckImportSettings::IsMapped(const std::string& key) const
{
    const ObjectMap& objectMap = objects();
    // A null entry ends the search here with false, even if materials maps the same key.
    if (const auto it = objectMap.find(key); it != objectMap.end()) {
        return it->second != nullptr;
    }
    const MaterialMap& materialMap = materials();
    const auto it = materialMap.find(key);
    return it != materialMap.end() && it->second.first != nullptr;
}

HaulTruckImportSettings::MaterialEntry HaulTruckImportSettings::GetMaterial(const std::string& key) const
{
    const MaterialMap& materialMap = materials();
    const auto it = materialMap.find(key);
    return it != materialMap.end() ? it->second : MaterialEntry{nullptr, 0.0};
}

// Asks the tables in the opposite order to IsMapped: a key with a null entry in objects and a
// material in materials is not mapped there, yet gives the material here.
const domain::Object* HaulTruckImportSettings::GetObject(const std::string& key) const
{
    const MaterialMap& materialMap = materials();
    if (const auto it = materialMap.find(key); it != materialMap.end() && it->second.first != nullptr) {
        return it->second.first;
    }
    const ObjectMap& objectMap = objects();
    const auto it = objectMap.find(key);
    return it != objectMap.end() ? it->second : nullptr;
}

void HaulTruckImportSettings::SetMaterial(const std::string& key, const domain::Material* material, double value)
{
    NotifyChange();
    materials.GetMutable()[key] = MaterialEntry{material, value};
    // The new material has to be watched from now on, and one that the key named before may no
    // longer be referenced.
    RestoreSubjects();
}

void HaulTruckImportSettings::SetObject(const std::string& key, const domain::Object* object)
{
    NotifyChange();
    objects.GetMutable()[key] = object;
    RestoreSubjects();
}

void HaulTruckImportSettings::Remove(const std::string& key)
{
    NotifyChange();
    materials.GetMutable().erase(key);
    NotifyChange();
    objects.GetMutable().erase(key);
    RestoreSubjects();
}

void HaulTruckImportSettings::RestoreSubjects()
{
    Object::RestoreSubjects();
    // One reaction per referenced object, however many keys of either table name it.
    std::unordered_set<const domain::Object*> referenced;
    for (const auto& [key, entry] : materials()) {
        if (entry.first != nullptr) {
            referenced.insert(entry.first);
        }
    }
    for (const auto& [key, object] : objects()) {
        if (object != nullptr) {
            referenced.insert(object);
        }
    }
    for (const domain::Object* object : referenced) {
        // ForgetObject just compares the captured pointer and reads nothing through it, so it does
        // not matter how far the destruction has gone by then.
        WhenDestroyed(*object, [this, object] { ForgetObject(object); });
    }
}

void HaulTruckImportSettings::ForgetObject(const domain::Object* destroyed)
{
    // A key may name the destroyed object in one table and a live one in the other: only
    // the entries that refer to the destroyed object go.
    NotifyChange();
    std::erase_if(materials.GetMutable(), [destroyed](const auto& entry) { return entry.second.first == destroyed; });
    std::erase_if(objects.GetMutable(), [destroyed](const auto& entry) { return entry.second == destroyed; });
    // Brings the subscriptions in line with the entries that remain.
    RestoreSubjects();
}

}  // namespace mw::importexport
