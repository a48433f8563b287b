#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "domain/core/Object.h"
// Complete for the property templates, which store, restore and cast the pointers.
#include "domain/locations/Material.h"

namespace mw::domain {
class Project;
}  // namespace mw::domain

namespace mw::importexport {

/// The settings of an import of haul-truck data from an outside service, a direct child of
/// the project: the account and site, text keys mapped to materials (each with a number) and
/// to other objects of the project, a maximum connection distance and a resume marker.
/// Entries that refer to a destroyed object leave the tables with it.
class HaulTruckImportSettings : public domain::Object {
public:
    using MaterialEntry = std::pair<const domain::Material*, double>;
    using MaterialMap = std::map<std::string, MaterialEntry>;
    using ObjectMap = std::map<std::string, const domain::Object*>;

    /// Factory constructor, for loading.
    HaulTruckImportSettings(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// New settings as the last child of `parent` (the project); announce with NotifyCreated.
    explicit HaulTruckImportSettings(domain::Object& parent);
    /// A sibling copy; the resume marker `nextAfter` starts again at 0.
    HaulTruckImportSettings(const HaulTruckImportSettings& other);
    HaulTruckImportSettings& operator=(const HaulTruckImportSettings&) = delete;
    ~HaulTruckImportSettings() override;

    MW_OBJECT_CLASS(HaulTruckImportSettings, domain::Object, "mw::importexport::HaulTruckImportSettings",
                    "fe532b63-8750-41a5-b6fc-b24d7f7c0229", 1)

    /// On validation also merges the entries of the older "types" table into `materials`.
    void ManageState(serialization::Memento& memento) override;

    /// The first child of `object` that holds such settings, or null.
    static const HaulTruckImportSettings* Find(const domain::Object& object);
    /// The project's settings, created (and announced) when there are none; never null.
    static HaulTruckImportSettings* Get(domain::Project& project);

    /// `objects` decides when it holds the key; only otherwise `materials`. Null entries
    /// count as not mapped.
    bool IsMapped(const std::string& key) const;
    /// The `materials` entry, or (null, 0) without one.
    MaterialEntry GetMaterial(const std::string& key) const;
    /// The material of the key when it has a non-null one, else its `objects` entry, else null.
    const domain::Object* GetObject(const std::string& key) const;
    void SetMaterial(const std::string& key, const domain::Material* material, double value);
    void SetObject(const std::string& key, const domain::Object* object);
    /// Erases the key from both tables (a change is recorded even when it is in neither).
    void Remove(const std::string& key);

protected:
    void RestoreSubjects() override;

private:
    /// Erases the entries, of either table, that refer to `destroyed`.
    void ForgetObject(const domain::Object* destroyed);

public:
    // Properties, in registration order.
    domain::ReadValueProperty<MaterialMap, "materials"> materials{this};
    domain::ReadValueProperty<ObjectMap, "objects"> objects{this};
    domain::ValueProperty<std::string, "accountId"> accountId{this};
    domain::ValueProperty<std::string, "siteId"> siteId{this};
    domain::ValueProperty<std::int32_t, "maxConnectionDistance"> maxConnectionDistance{this, 100};
    domain::ValueProperty<std::uint64_t, "nextAfter"> nextAfter{this, 0};
};

}  // namespace mw::importexport
