#pragma once

#include "serialization/Types.h"

namespace mw::serialization {

/// The objects created, destroyed and changed by one history step, or by the transactions
/// that ended since none was open. A merged record may hold an id in more than one set.
struct DiffStats {
    DiffStats() = default;
    DiffStats(const ObjectIdSet& createdIds, const ObjectIdSet& destroyedIds, const ObjectIdSet& changedIds)
        : created(createdIds), destroyed(destroyedIds), changed(changedIds)
    {
    }

    void Merge(const DiffStats& other)
    {
        created.insert(other.created.begin(), other.created.end());
        destroyed.insert(other.destroyed.begin(), other.destroyed.end());
        changed.insert(other.changed.begin(), other.changed.end());
    }

    void Clear() noexcept
    {
        created.clear();
        destroyed.clear();
        changed.clear();
    }

    bool IsEmpty() const noexcept { return created.empty() && destroyed.empty() && changed.empty(); }

    ObjectIdSet created;
    ObjectIdSet destroyed;
    ObjectIdSet changed;
};

}  // namespace mw::serialization
