#pragma once

#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace mw::domain {

class Location;
class Resource;
class Task;

/// Objects marked for one recomputation, in marking order. An object stays marked from
/// Take until Release, so marking it again before its turn adds nothing.
template <class T>
class PendingObjects {
public:
    void Add(T& object)
    {
        if (m_members.insert(&object).second) {
            m_order.push_back(&object);
        }
    }
    bool IsEmpty() const noexcept { return m_members.empty(); }
    std::vector<T*> Take() { return std::exchange(m_order, {}); }
    void Release(T& object) { m_members.erase(&object); }
    void Clear() noexcept
    {
        m_members.clear();
        m_order.clear();
    }

private:
    std::unordered_set<T*> m_members;
    std::vector<T*> m_order;
};

/// What an open roll-up batch has deferred.
struct PendingRollUps {
    PendingObjects<Task> calendars;
    PendingObjects<Task> timing;
    PendingObjects<Task> locations;
    PendingObjects<Task> actualTimings;
    PendingObjects<Task> floats;
    PendingObjects<Task> taskStatus;
    PendingObjects<Location> locationStatus;
    bool projectStatus = false;
    /// The project's resources, once asked for; forgotten when its children change.
    std::optional<std::vector<Resource*>> resources;

    bool IsEmpty() const noexcept
    {
        return calendars.IsEmpty() && timing.IsEmpty() && locations.IsEmpty() && actualTimings.IsEmpty() &&
               floats.IsEmpty() && taskStatus.IsEmpty() && locationStatus.IsEmpty() && !projectStatus;
    }
    void Clear() noexcept
    {
        calendars.Clear();
        timing.Clear();
        locations.Clear();
        actualTimings.Clear();
        floats.Clear();
        taskStatus.Clear();
        locationStatus.Clear();
        projectStatus = false;
        resources.reset();
    }
};

}  // namespace mw::domain
