#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <deque>
#include <unordered_map>
#include <vector>

#include <boost/config.hpp>
#include <boost/graph/exception.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/uuid/uuid_io.hpp>

#include "serialization/Exception.h"
#include "serialization/Memento.h"
#include "serialization/ObjectFactory.h"
#include "serialization/ObjectManager.h"
#include "serialization/Snapshot.h"
#include "serialization/StateObject.h"
#include "utils/DepthFirst.h"
#include "utils/Exception.h"
#include "utils/Progress.h"

namespace mw::serialization {

SnapshotObject Snapshot::MakeRecord(const StateObject& object)
{
    auto modificationTime = object.GetModificationTime();
    if (modificationTime.is_special()) {
        modificationTime = object.GetCreationTime();
    }
    return SnapshotObject(object.GetClassId(), object.GetObjectId(), object.GetClassVersion(),
                          object.GetCreationTime(), modificationTime);
}

SnapshotObject& Snapshot::StoreObject(const StateObject& object)
{
    // One lookup: the record is made only when the id is not stored yet.
    struct LazyRecord {
        const StateObject& object;
        operator SnapshotObject() const { return MakeRecord(object); }
    };
    const ObjectIdType id = object.GetObjectId();
    auto [it, inserted] = m_objects.try_emplace(id, LazyRecord{object});
    if (!inserted) {
        return it->second;
    }
    try {
        FillRecord(it->second, object);
    } catch (...) {
        // No half-stored record: the snapshot stays as it was.
        m_objects.erase(id);
        throw;
    }
    return it->second;
}

void Snapshot::FillRecord(SnapshotObject& record, const StateObject& object)
{
    // Objects of a class mostly store as many fields as the last one did: room for
    // them at once spares growing the record and copying it into its final size.
    thread_local std::unordered_map<ClassIdType, std::size_t, ObjectIdHash> fieldCounts;
    std::size_t& fieldCount = fieldCounts[object.GetClassId()];
    ReserveFields(record, fieldCount);
    Memento memento(*this, record, Memento::STORE, nullptr);
    // Storing reads the object only; ManageState is one routine for all operations.
    const_cast<StateObject&>(object).ManageState(memento);
    fieldCount = record.GetFields().size();
    // Stored once and then only read: no room beyond what the record holds.
    record.GetMutableFields().shrink_to_fit();
}

void Snapshot::StoreNewObjects(const std::vector<const StateObject*>& objects)
{
    // Below this many objects a thread costs more than it saves.
    constexpr std::size_t kObjectsPerThread = 4096;
    constexpr std::size_t kMaxThreads = 8;
    const std::size_t threads =
        std::min({objects.size() / kObjectsPerThread, std::size_t(std::thread::hardware_concurrency()), kMaxThreads});
    if (threads < 2) {
        for (const StateObject* object : objects) {
            ASSERT(m_objects.count(object->GetObjectId()) == 0);
            StoreObject(*object);
        }
        return;
    }
    // Each thread fills the records of one run of the objects with bytes of its own
    // storage, which this snapshot takes over with the records.
    struct Part {
        std::unique_ptr<Snapshot> storage;
        std::vector<SnapshotObject> records;
        /// The places in `records` of the objects that are stored on this thread afterwards.
        std::vector<std::size_t> serial;
        std::exception_ptr error;
    };
    std::vector<Part> parts(threads);
    const auto run = [&objects, threads](std::size_t part) {
        return std::pair(objects.size() * part / threads, objects.size() * (part + 1) / threads);
    };
    const auto fill = [&](std::size_t index) {
        Part& part = parts[index];
        try {
            const auto [begin, end] = run(index);
            part.records.reserve(end - begin);
            for (std::size_t k = begin; k < end; ++k) {
                part.records.push_back(MakeRecord(*objects[k]));
                if (objects[k]->IsReadConcurrently()) {
                    part.storage->FillRecord(part.records.back(), *objects[k]);
                } else {
                    part.serial.push_back(k - begin);
                }
            }
        } catch (...) {
            part.error = std::current_exception();
        }
    };
    for (Part& part : parts) {
        part.storage = std::make_unique<Snapshot>(MakeTag(), std::string(), nullptr, 1);
    }
    {
        std::vector<std::thread> workers;
        workers.reserve(threads - 1);
        try {
            for (std::size_t index = 1; index < threads; ++index) {
                workers.emplace_back(fill, index);
            }
        } catch (...) {
            for (std::thread& worker : workers) {
                worker.join();
            }
            throw;
        }
        fill(0);
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    for (std::size_t index = 0; index < threads; ++index) {
        Part& part = parts[index];
        if (part.error) {
            std::rethrow_exception(part.error);
        }
        const std::size_t begin = run(index).first;
        for (const std::size_t place : part.serial) {
            part.storage->FillRecord(part.records[place], *objects[begin + place]);
        }
    }
    m_objects.reserve(m_objects.size() + objects.size());
    for (std::size_t index = 0; index < threads; ++index) {
        Part& part = parts[index];
        const auto [begin, end] = run(index);
        for (std::size_t k = begin; k < end; ++k) {
            const bool added = m_objects.try_emplace(objects[k]->GetObjectId(), std::move(part.records[k - begin])).second;
            ASSERT(added);
        }
        AdoptStorage(*part.storage);
    }
}

void Snapshot::ResetObject(StateObject& object)
{
    // A scratch record only carries the memento; an object without a proper id or class
    // id (never stored) must still be resettable before its destruction.
    static const ObjectIdType kPlaceholder = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                               0xff, 0xff, 0xff, 0xff, 0xff}};
    const ClassIdType classId = object.GetClassId().is_nil() ? kPlaceholder : object.GetClassId();
    const ObjectIdType objectId = object.GetObjectId().is_nil() ? kPlaceholder : object.GetObjectId();
    SnapshotObject record(classId, objectId, object.GetClassVersion(), DateType(), DateType());
    Memento memento(*this, record, Memento::RESET, nullptr);
    object.ManageState(memento);
}

std::unique_ptr<Memento> Snapshot::MakeMemento(const SnapshotObject& object, int operation,
                                               ObjectManager* objectManager) const
{
    ASSERT(operation == Memento::RESTORE || operation == Memento::VALIDATE);
    // Restoring and validating only read the record; the memento's interface is shared
    // with storing, hence the casts.
    return std::make_unique<Memento>(const_cast<Snapshot&>(*this), const_cast<SnapshotObject&>(object),
                                     static_cast<Memento::Operation>(operation), objectManager);
}

std::unique_ptr<Memento> Snapshot::MakeMemento(const SnapshotObject& object) const
{
    return MakeMemento(object, Memento::RESTORE, nullptr);
}

bool Snapshot::IsComplete(const ObjectManager& objectManager) const
{
    const auto& live = objectManager.GetObjects();
    if (m_objects.size() != live.size()) {
        return false;
    }
    // Same size and every stored id live: the two sets are equal.
    for (const auto& entry : m_objects) {
        if (live.count(entry.first) == 0) {
            return false;
        }
    }
    for (const ObjectIdType& id : m_created) {
        if (live.count(id) == 0) {
            return false;
        }
    }
    for (const ObjectIdType& id : m_changed) {
        if (live.count(id) == 0) {
            return false;
        }
    }
    for (const ObjectIdType& id : m_destroyed) {
        if (live.count(id) != 0) {
            return false;
        }
    }
    return true;
}

StateObject* Snapshot::QueueRestoreObject(const ObjectIdType& id, ObjectManager& objectManager) const
{
    if (m_restoreOnly != nullptr && m_restoreOnly->count(id) == 0) {
        // Outside the ids restored, the live objects are as this snapshot has them.
        return objectManager.GetObject(id);
    }
    StateObject* object = objectManager.GetObject(id);
    const SnapshotObject* record = nullptr;
    if (object == nullptr) {
        const auto stored = m_objects.find(id);
        if (stored != m_objects.end()) {
            record = &stored->second;
            const ObjectFactory& factory = ObjectFactory::Instance();
            const ClassIdType& classId = stored->second.GetClassId();
            if (factory.IsRegistered(classId)) {
                ASSERT_MSG(factory.GetClassVersion(classId) >= stored->second.GetVersion(), "class version too new");
                object = objectManager.CreateObject(classId, id);
            } else if (m_queued.count(id) == 0) {
                // A newer program's class, or damage: what refers to it reads null.
                objectManager.RecordRepair("Object " + boost::uuids::to_string(id) + " of the unknown class " +
                                           boost::uuids::to_string(classId) + " skipped");
            }
        }
    }
    if (m_queued.insert(id).second && object != nullptr) {
        if (record == nullptr) {
            const auto stored = m_objects.find(id);
            record = stored != m_objects.end() ? &stored->second : nullptr;
        }
        m_restoreQueue.push_back(RestoreEntry{object, record, id});
    }
    return object;
}

void Snapshot::RestoreAndValidateObjects(ObjectManager& objectManager, const ClassIdType& rootClassId) const
{
    m_queued.clear();
    m_restoreQueue.clear();

    for (const ObjectIdType& o : m_destroyed) {
        ASSERT(m_changed.find(o) == m_changed.end() && m_created.find(o) == m_created.end());
        if (StateObject* object = objectManager.GetObject(o)) {
            objectManager.DestroyObject(*object);
        }
    }

    if (m_parent != nullptr) {
        for (const ObjectIdSet* ids : {&m_created, &m_changed}) {
            for (const ObjectIdType& o : *ids) {
                DestroyIfOtherClass(o, objectManager);
            }
        }
        auto queue = [&](const ObjectIdSet& ids) {
            for (const ObjectIdType& o : ids) {
                ASSERT(m_destroyed.find(o) == m_destroyed.end());
                QueueRestoreObject(o, objectManager);
            }
        };
        queue(m_created);
        queue(m_changed);
    } else if (rootClassId.is_nil()) {
        for (const auto& entry : m_objects) {
            QueueRestoreObject(entry.first, objectManager);
        }
    } else {
        // Only what the root object's references reach is restored.
        ObjectIdType rootObjectId{};
        for (const auto& entry : m_objects) {
            if (entry.second.GetClassId() == rootClassId) {
                ASSERT(rootObjectId.is_nil());
                rootObjectId = entry.first;
            }
        }
        if (!rootObjectId.is_nil()) {
            QueueRestoreObject(rootObjectId, objectManager);
        }
    }

    m_restored.clear();
    objectManager.CancelDrops();
    try {
        RestoreAndValidateQueued(objectManager);
    } catch (...) {
        objectManager.CancelDrops();
        throw;
    }
}

void Snapshot::DestroyIfOtherClass(const ObjectIdType& id, ObjectManager& objectManager) const
{
    const auto stored = m_objects.find(id);
    StateObject* object = objectManager.GetObject(id);
    if (stored != m_objects.end() && object != nullptr && object->GetClassId() != stored->second.GetClassId()) {
        objectManager.DestroyObject(*object);
    }
}

void Snapshot::RestoreAndValidateObjectsAt(ObjectManager& objectManager, const ObjectIdSet& ids) const
{
    m_queued.clear();
    m_restoreQueue.clear();
    for (const ObjectIdType& o : ids) {
        if (m_destroyed.count(o) == 0) {
            continue;
        }
        ASSERT(m_changed.find(o) == m_changed.end() && m_created.find(o) == m_created.end());
        if (StateObject* object = objectManager.GetObject(o)) {
            objectManager.DestroyObject(*object);
        }
    }
    for (const ObjectIdType& o : ids) {
        if (m_created.count(o) != 0 || m_changed.count(o) != 0) {
            DestroyIfOtherClass(o, objectManager);
        }
    }

    m_restoreOnly = &ids;
    m_restored.clear();
    objectManager.CancelDrops();
    try {
        for (const ObjectIdType& o : ids) {
            if (m_created.count(o) != 0 || m_changed.count(o) != 0) {
                QueueRestoreObject(o, objectManager);
            }
        }
        RestoreAndValidateQueued(objectManager);
    } catch (...) {
        m_restoreOnly = nullptr;
        objectManager.CancelDrops();
        throw;
    }
    m_restoreOnly = nullptr;
}

namespace {

/// The live object of a restore entry: the one found before while no object has gone
/// since, else the one that has the id now (an object that breaks the rules of a phase
/// must not leave a dangling pointer).
template <class Entry>
StateObject* FindLive(const Entry& entry, const ObjectManager& objectManager, std::uint64_t removals)
{
    if (objectManager.GetRemovalCount() == removals) {
        return entry.object;
    }
    return const_cast<ObjectManager&>(objectManager).GetObject(entry.id);
}

}  // namespace

void Snapshot::RestoreAndValidateQueued(ObjectManager& objectManager) const
{
    // A restore of some ids is a step's, even in the first snapshot of a history.
    const bool wholeDocument = m_parent == nullptr && m_restoreOnly == nullptr;
    utils::ProgressScope progress(2);
    const std::uint64_t removals = objectManager.GetRemovalCount();
    RestoreQueuedObjects(objectManager);
    // A reconciliation must not destroy anything, but an object that breaks that rule
    // must not leave a dangling pointer here either.
    for (const auto pass : {StateObject::ReconcilePass::Detach, StateObject::ReconcilePass::Attach}) {
        for (const RestoreEntry& entry : m_restored) {
            if (StateObject* object = FindLive(entry, objectManager, removals)) {
                object->ReconcileRestored(pass, wholeDocument);
            }
        }
    }
    const std::vector<RestoreEntry> restored = std::move(m_restored);
    m_restored.clear();
    progress.Advance();

    const std::vector<RestoreEntry> order = MakeValidationOrder(objectManager, m_queued, restored);
    m_queued.clear();
    const std::uint64_t ordered = objectManager.GetRemovalCount();
    utils::ProgressScope validation(order.size());
    for (const RestoreEntry& entry : order) {
        if (StateObject* object = FindLive(entry, objectManager, ordered);
            object != nullptr && entry.record != nullptr && !objectManager.IsDropQueued(entry.id)) {
            ValidateObject(*object, *entry.record, objectManager);
        }
        validation.Advance();
    }
    objectManager.DestroyDroppedObjects();
    // Last validated first: an object comes before those it names as its dependencies.
    for (auto entry = order.rbegin(); entry != order.rend(); ++entry) {
        if (StateObject* object = FindLive(*entry, objectManager, ordered)) {
            object->FinishRestore(wholeDocument);
        }
    }
}

void Snapshot::RestoreQueuedObjects(ObjectManager& objectManager) const
{
    utils::ProgressScope progress(m_objects.size());
    while (!m_restoreQueue.empty()) {
        const RestoreEntry entry = m_restoreQueue.front();
        m_restoreQueue.pop_front();
        if (entry.record == nullptr) {
            continue;
        }
        // A record of another class than the live object with its id would be read into
        // the wrong members.
        if (entry.record->GetClassId() != entry.object->GetClassId()) {
            MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
        }
        Memento memento(const_cast<Snapshot&>(*this), const_cast<SnapshotObject&>(*entry.record), Memento::RESTORE,
                        &objectManager);
        entry.object->ManageState(memento);
        m_restored.push_back(entry);
        progress.Advance();
    }
}

std::vector<Snapshot::RestoreEntry> Snapshot::MakeValidationOrder(const ObjectManager& objectManager,
                                                                  const ObjectIdSet& ids,
                                                                  const std::vector<RestoreEntry>& restored) const
{
    std::vector<RestoreEntry> objects;
    objects.reserve(ids.size());
    // Only looked up, never walked: a flat table spares a node per object.
    boost::unordered_flat_map<const StateObject*, std::size_t> vertices;
    vertices.reserve(ids.size());
    for (const ObjectIdType& id : ids) {
        if (const StateObject* object = objectManager.GetObject(id)) {
            vertices.emplace(object, objects.size());
            objects.push_back(RestoreEntry{const_cast<StateObject*>(object), nullptr, id});
        }
    }
    // The records of the restored objects are known; any other queued object is looked
    // up (an object live before the restore, whose record was not read).
    for (const RestoreEntry& entry : restored) {
        if (const auto it = vertices.find(entry.object); it != vertices.end() && objects[it->second].id == entry.id) {
            objects[it->second].record = entry.record;
        }
    }
    for (RestoreEntry& entry : objects) {
        if (entry.record == nullptr) {
            const auto stored = m_objects.find(entry.id);
            entry.record = stored != m_objects.end() ? &stored->second : nullptr;
        }
    }

    // Edges u -> v, followed from each u in the order they were made.
    const std::size_t count = objects.size();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (std::size_t vertex = 0; vertex < count; ++vertex) {
        for (const StateObject* dependent : objects[vertex].object->GetDependents()) {
            if (const auto it = vertices.find(dependent); it != vertices.end()) {
                edges.emplace_back(std::uint32_t(vertex), std::uint32_t(it->second));
            }
        }
        for (const StateObject* dependency : objects[vertex].object->GetDependencies()) {
            if (const auto it = vertices.find(dependency); it != vertices.end()) {
                edges.emplace_back(std::uint32_t(it->second), std::uint32_t(vertex));
            }
        }
    }
    // Finishing order: for every edge u -> v, v comes first.
    std::vector<RestoreEntry> order;
    order.reserve(count);
    if (!utils::VisitDepthFirst(utils::GroupedValues<std::uint32_t>(count, edges), count,
                                [&](std::size_t vertex) { order.push_back(objects[vertex]); })) {
        MW_THROW(boost::not_a_dag());
    }
    return order;
}

void Snapshot::ValidateObject(StateObject& object, const SnapshotObject& record, ObjectManager& objectManager) const
{
    Memento memento(const_cast<Snapshot&>(*this), const_cast<SnapshotObject&>(record), Memento::VALIDATE,
                    &objectManager);
    object.ManageState(memento);
    object.RestoreSubjects();
    object.SetCreated();
}

}  // namespace mw::serialization
