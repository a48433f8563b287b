#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "serialization/Types.h"

namespace mw::serialization {

/// The objects created, destroyed and changed by one history step, or by the transactions
/// that ended since none was open. A merged record may hold an id in more than one set.
struct DiffStats {
    /// The properties whose stored values differ, by name (a container's elements count as
    /// the container), sorted and each once.
    using PropertyNames = std::vector<std::string>;

    DiffStats() = default;
    DiffStats(const ObjectIdSet& createdIds, const ObjectIdSet& destroyedIds, const ObjectIdSet& changedIds)
        : created(createdIds), destroyed(destroyedIds), changed(changedIds)
    {
    }

    void Merge(const DiffStats& other)
    {
        created.insert(other.created.begin(), other.created.end());
        destroyed.insert(other.destroyed.begin(), other.destroyed.end());
        for (const auto& [id, classId] : other.destroyedClasses) {
            destroyedClasses.insert_or_assign(id, classId);
        }
        // A changed id keeps its names only where every record that changed it named them.
        for (const ObjectIdType& id : other.changed) {
            const bool known = changed.count(id) == 0 || changedProperties.count(id) != 0;
            const auto theirs = other.changedProperties.find(id);
            if (!known || theirs == other.changedProperties.end()) {
                changedProperties.erase(id);
                continue;
            }
            PropertyNames& names = changedProperties[id];
            if (names.empty()) {
                // The common merge, into a list that did not have the id yet.
                names = theirs->second;
                continue;
            }
            PropertyNames merged;
            merged.reserve(names.size() + theirs->second.size());
            std::set_union(names.begin(), names.end(), theirs->second.begin(), theirs->second.end(),
                           std::back_inserter(merged));
            names = std::move(merged);
        }
        changed.insert(other.changed.begin(), other.changed.end());
    }

    void Clear() noexcept
    {
        created.clear();
        destroyed.clear();
        changed.clear();
        changedProperties.clear();
        destroyedClasses.clear();
    }

    bool IsEmpty() const noexcept { return created.empty() && destroyed.empty() && changed.empty(); }

    /// The names of the changed id's properties that changed, or null where they are not
    /// known (any of them may have).
    const PropertyNames* GetChangedProperties(const ObjectIdType& id) const
    {
        const auto it = changedProperties.find(id);
        return it == changedProperties.end() ? nullptr : &it->second;
    }

    /// Whether the changed id is known to have changed in none but the named properties.
    bool ChangesOnly(const ObjectIdType& id, std::initializer_list<std::string_view> names) const
    {
        const PropertyNames* changedNames = GetChangedProperties(id);
        return changedNames != nullptr && std::all_of(changedNames->begin(), changedNames->end(), [&](const auto& name) {
                   return std::find(names.begin(), names.end(), name) != names.end();
               });
    }

    ObjectIdSet created;
    ObjectIdSet destroyed;
    ObjectIdSet changed;
    /// For ids of `changed` whose records before and after were compared: what differs. An
    /// id of `changed` without an entry may differ in anything.
    ObjectIdMap<PropertyNames> changedProperties;
    /// The classes of destroyed ids, where known: the objects are gone and cannot tell.
    ObjectIdMap<ClassIdType> destroyedClasses;

    /// The class of a destroyed id, or null where it is not known.
    const ClassIdType* GetDestroyedClass(const ObjectIdType& id) const
    {
        const auto it = destroyedClasses.find(id);
        return it == destroyedClasses.end() ? nullptr : &it->second;
    }
};

}  // namespace mw::serialization
