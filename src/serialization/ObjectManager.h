#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <boost/exception/info.hpp>

#include "serialization/Types.h"
#include "signals/Signal.h"

namespace mw::serialization {

/// Carried by the exception of a failed CheckObjects: the id of the object whose check failed.
using CheckedObjectInfo = boost::error_info<struct tag_checked_object, ObjectIdType>;

class Snapshot;
class StateManager;
class StateObject;

/// The live objects of one state manager by id. It does not own them: objects add and
/// remove themselves, and end only through Destroy.
class ObjectManager {
public:
    /// Entries move on insert and erase: a walk over GetObjects() neither creates nor
    /// destroys objects (copy the ids first).
    using ObjectMap = ObjectIdMap<StateObject*>;
    using CreatedSignal = signals::Signal<void(StateObject*)>;

    explicit ObjectManager(StateManager& manager);
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;
    /// Expects no live object left (logged otherwise).
    ~ObjectManager();

    /// Fails the internal check "m_objects.find(object.GetObjectId()) == m_objects.end()"
    /// for an id already registered.
    void Add(StateObject& object);
    /// An id that is not registered is ignored.
    void Remove(const ObjectIdType& id);
    /// Remove when `object` is the one registered under its id; false otherwise.
    bool RemoveObject(const StateObject& object);

    StateObject* GetObject(const ObjectIdType& id);
    const StateObject* GetObject(const ObjectIdType& id) const;
    ObjectMap& GetObjects() noexcept { return m_objects; }
    const ObjectMap& GetObjects() const noexcept { return m_objects; }

    /// The ids added or removed since the last ClearRegistrations, in order and with
    /// repeats: what a check of the committed state against the live objects must look at.
    const std::vector<ObjectIdType>& GetRegistrations() const noexcept { return m_registrations; }
    void ClearRegistrations() noexcept { m_registrations.clear(); }
    /// Grows with every removal: while it stays the same, every object found before is alive.
    std::uint64_t GetRemovalCount() const noexcept { return m_removals; }

    /// A new object of the class through the factory; null for an unregistered class.
    StateObject* CreateObject(const ClassIdType& classId, const ObjectIdType& id);
    /// Resets the object through a scratch snapshot, so that its end touches no other
    /// object, then destroys it.
    void DestroyObject(StateObject& object);
    /// Destroys every live object. Destroying one may destroy others, so the objects are
    /// looked up by id each time.
    void DestroyObjects();
    /// True while the state manager destroys all objects for good: the history goes with
    /// them, so changes and destructions need no bookkeeping there.
    bool IsTearingDown() const noexcept { return m_tearingDown; }
    /// A new random id for every live object.
    void RenewObjectIds();
    /// CheckObject of every live object; the failure of the first object in address order
    /// propagates, with the object's id (CheckedObjectInfo) when it is a boost::exception. On a large project the objects that are checked concurrently are checked
    /// on up to `threads` threads (0: as many as the machine has, at most 8); the others on
    /// the calling thread, which waits for all.
    void CheckObjects(unsigned threads = 0) const;
    /// While CheckObjects runs, a number that no other run had (of any object manager); 0
    /// otherwise. A check that relates an object to many others may then be made once per
    /// run for all objects instead of by each object on its own.
    std::uint64_t GetCheckRun() const noexcept { return m_checkRun; }

    StateManager& GetStateManager() const noexcept { return m_manager; }

    /// Notes that a restore repaired or dropped something of a damaged file, and logs it as a
    /// warning. The document shows the notes after opening, so that the user learns of it.
    void RecordRepair(std::string text);
    /// The notes since the last clear, oldest first.
    const std::vector<std::string>& GetRepairs() const noexcept { return m_repairs; }
    void ClearRepairs() noexcept { m_repairs.clear(); }

    /// During a restore: records `reason` as a repair (unless it is empty) and has the object
    /// destroyed once all restored objects are validated; it is not validated itself.
    /// Whatever else refers to it must have let go of it by then (or hold it through a
    /// watch connected at its own validation).
    void DropAfterRestore(const StateObject& object, std::string reason);
    bool IsDropQueued(const ObjectIdType& id) const { return m_drops.count(id) != 0; }
    /// Destroys the objects queued for dropping that are still live, and empties the queue.
    void DestroyDroppedObjects();
    /// Empties the queue without destroying anything (a restore that failed).
    void CancelDrops() noexcept
    {
        m_drops.clear();
        m_dropOrder.clear();
    }

    /// Emitted once per object when it announces its creation.
    CreatedSignal& GetCreatedSignal() const noexcept { return m_createdSignal; }

private:
    friend class StateManager;

    void DestroyObject(StateObject& object, Snapshot& scratch);
    /// The live objects with their ids, in the order of their addresses.
    std::vector<std::pair<const StateObject*, ObjectIdType>> GetObjectsByAddress() const;
    /// The live objects in the order of their addresses, for a check.
    std::vector<const StateObject*> MakeCheckOrder() const;
    /// MakeCheckOrder, kept until an object is added or removed.
    const std::vector<const StateObject*>& GetCheckOrder() const;

    mutable CreatedSignal m_createdSignal;
    ObjectMap m_objects;
    std::vector<ObjectIdType> m_registrations;
    std::uint64_t m_removals = 0;
    std::uint64_t m_additions = 0;
    /// The address of the object of the latest removal through RemoveObject; 0 after a
    /// removal by id.
    std::uintptr_t m_lastRemoved = 0;
    bool m_tearingDown = false;
    mutable std::uint64_t m_checkRun = 0;
    /// GetCheckOrder's, with the counts of additions and removals it was made at.
    mutable std::vector<const StateObject*> m_checkOrder;
    mutable std::uint64_t m_checkOrderAdditions = 0;
    mutable std::uint64_t m_checkOrderRemovals = 0;
    StateManager& m_manager;
    std::vector<std::string> m_repairs;
    ObjectIdSet m_drops;
    std::vector<ObjectIdType> m_dropOrder;
};

/// How a repair note names an object: the class name without its namespaces and the
/// quoted name (`Task "Cut 3"`), or the object id when the name is empty.
std::string DescribeObject(std::string_view className, std::string_view name, const ObjectIdType& id);

}  // namespace mw::serialization
