#include "serialization/ObjectManager.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <boost/uuid/uuid_io.hpp>

#include "serialization/ObjectFactory.h"
#include "serialization/Snapshot.h"
#include "serialization/StateObject.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/ScopedValueRollback.h"

namespace mw::serialization {

namespace {

/// Below this many objects a check runs on the calling thread alone: starting threads
/// would cost more than it saves.
constexpr std::size_t kConcurrentCheckFrom = 4096;

using CheckOrder = std::vector<const StateObject*>;

/// CheckObject, whose failure names the object that failed.
void CheckOne(const StateObject& object)
{
    try {
        object.CheckObject();
    } catch (boost::exception& error) {
        error << CheckedObjectInfo(object.GetObjectId());
        throw;
    }
}

/// The failure of a check that runs on several threads that comes first in the order.
class FirstFailure {
public:
    void Record(std::size_t index, std::exception_ptr error)
    {
        const std::lock_guard lock(m_mutex);
        if (index < m_index.load(std::memory_order_relaxed)) {
            m_index.store(index, std::memory_order_relaxed);
            m_error = std::move(error);
        }
    }
    /// The place of the first failure so far; objects after it need no check.
    std::size_t GetIndex() const noexcept { return m_index.load(std::memory_order_relaxed); }
    void Rethrow() const
    {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
    }

private:
    std::mutex m_mutex;
    std::atomic<std::size_t> m_index{std::numeric_limits<std::size_t>::max()};
    std::exception_ptr m_error;
};

/// Checks the objects that allow it on `threads` threads in chunks of the order, then the
/// others on this thread, so that no check that may fill a cache runs beside another one.
void CheckConcurrently(const CheckOrder& order, unsigned threads)
{
    FirstFailure failure;
    const std::size_t chunk = std::clamp<std::size_t>(order.size() / (std::size_t{threads} * 16), 64, 4096);
    std::atomic<std::size_t> next{0};
    std::vector<std::vector<std::size_t>> serial(threads);
    const auto work = [&](std::vector<std::size_t>& others) {
        for (;;) {
            const std::size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= order.size() || begin > failure.GetIndex()) {
                return;
            }
            const std::size_t end = std::min(begin + chunk, order.size());
            for (std::size_t i = begin; i < end; ++i) {
                const StateObject& object = *order[i];
                if (!object.IsReadConcurrently()) {
                    others.push_back(i);
                    continue;
                }
                try {
                    CheckOne(object);
                } catch (...) {
                    failure.Record(i, std::current_exception());
                    break;
                }
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        workers.reserve(threads - 1);
        for (unsigned t = 1; t < threads; ++t) {
            workers.emplace_back(work, std::ref(serial[t]));
        }
        work(serial[0]);
    }
    std::vector<std::size_t> others;
    for (const std::vector<std::size_t>& part : serial) {
        others.insert(others.end(), part.begin(), part.end());
    }
    std::sort(others.begin(), others.end());
    for (const std::size_t i : others) {
        if (i > failure.GetIndex()) {
            break;
        }
        try {
            CheckOne(*order[i]);
        } catch (...) {
            failure.Record(i, std::current_exception());
            break;
        }
    }
    failure.Rethrow();
}

}  // namespace

namespace {

/// Where a new manager's removal count starts: far from every other manager's, so that a
/// count kept with a manager's address never matches a later manager made at that address.
std::uint64_t NextRemovalStart() noexcept
{
    static std::atomic<std::uint64_t> managers{0};
    return managers.fetch_add(1, std::memory_order_relaxed) << 32;
}

}  // namespace

ObjectManager::ObjectManager(StateManager& manager) : m_removals(NextRemovalStart()), m_manager(manager) {}

ObjectManager::~ObjectManager()
{
    if (!m_objects.empty()) {
        MW_LOG(utils::Severity::Error) << "m_objects.empty(): " << m_objects.size()
                                       << " objects outlive their object manager";
    }
}

void ObjectManager::Add(StateObject& object)
{
    // Noted first: an id noted in vain costs a lookup, one missed would go unchecked.
    m_registrations.push_back(object.GetObjectId());
    // One search both checks the id and registers it.
    if (!m_objects.try_emplace(object.GetObjectId(), &object).second) {
        m_registrations.pop_back();
        ASSERT_MSG(false, "m_objects.find(object.GetObjectId()) == m_objects.end()");
    }
    ++m_additions;
}

void ObjectManager::Remove(const ObjectIdType& id)
{
    m_registrations.push_back(id);
    if (m_objects.erase(id) == 0) {
        m_registrations.pop_back();
        return;
    }
    ++m_removals;
    m_lastRemoved = 0;
}

bool ObjectManager::RemoveObject(const StateObject& object)
{
    // One search for both the check and the removal.
    const auto it = m_objects.find(object.GetObjectId());
    if (it == m_objects.end() || it->second != &object) {
        return false;
    }
    m_registrations.push_back(object.GetObjectId());
    m_objects.erase(it);
    ++m_removals;
    m_lastRemoved = reinterpret_cast<std::uintptr_t>(&object);
    return true;
}

StateObject* ObjectManager::GetObject(const ObjectIdType& id)
{
    const auto it = m_objects.find(id);
    return it != m_objects.end() ? it->second : nullptr;
}

const StateObject* ObjectManager::GetObject(const ObjectIdType& id) const
{
    const auto it = m_objects.find(id);
    return it != m_objects.end() ? it->second : nullptr;
}

StateObject* ObjectManager::CreateObject(const ClassIdType& classId, const ObjectIdType& id)
{
    return ObjectFactory::Instance().CreateInstance(m_manager, classId, id);
}

void ObjectManager::RecordRepair(std::string text)
{
    MW_LOG(utils::Severity::Warning) << text;
    m_repairs.push_back(std::move(text));
}

std::string DescribeObject(std::string_view className, std::string_view name, const ObjectIdType& id)
{
    const std::size_t scope = className.rfind("::");
    std::string text(scope == std::string_view::npos ? className : className.substr(scope + 2));
    if (name.empty()) {
        return text + " " + boost::uuids::to_string(id);
    }
    text += " \"";
    text += name;
    text += "\"";
    return text;
}

void ObjectManager::DestroyObject(StateObject& object)
{
    Snapshot scratch(Snapshot::MakeTag(), {}, nullptr, 1);
    DestroyObject(object, scratch);
}

void ObjectManager::DestroyObject(StateObject& object, Snapshot& scratch)
{
    scratch.ResetObject(object);
    object.Destroy();
}

void ObjectManager::DropAfterRestore(const StateObject& object, std::string reason)
{
    if (!reason.empty()) {
        RecordRepair(std::move(reason));
    }
    if (m_drops.insert(object.GetObjectId()).second) {
        m_dropOrder.push_back(object.GetObjectId());
    }
}

void ObjectManager::DestroyDroppedObjects()
{
    const std::vector<ObjectIdType> order = std::move(m_dropOrder);
    m_dropOrder.clear();
    m_drops.clear();
    for (const ObjectIdType& id : order) {
        if (StateObject* object = GetObject(id)) {
            object->Destroy();
        }
    }
}

std::vector<std::pair<const StateObject*, ObjectIdType>> ObjectManager::GetObjectsByAddress() const
{
    std::vector<std::pair<const StateObject*, ObjectIdType>> order;
    order.reserve(m_objects.size());
    for (const auto& entry : m_objects) {
        order.emplace_back(entry.second, entry.first);
    }
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return std::less<const StateObject*>()(a.first, b.first);
    });
    return order;
}

void ObjectManager::DestroyObjects()
{
    // In the order of the objects' addresses, which is close to the order they were made
    // in: each destruction then touches memory next to the one before, and the allocator
    // merges freed blocks with neighbours it has just seen. Hash order would touch the
    // whole heap at random.
    const std::vector<std::pair<const StateObject*, ObjectIdType>> order = GetObjectsByAddress();
    // One scratch snapshot for all: a reset adds no record to it.
    Snapshot scratch(Snapshot::MakeTag(), {}, nullptr, 1);
    // While every destruction has removed only the destroyed object, the objects after it
    // in the order are alive and need no lookup; once one took others along, which may
    // come later in the order, each is looked up.
    bool lookUp = false;
    for (const auto& entry : order) {
        StateObject* object = lookUp ? GetObject(entry.second) : const_cast<StateObject*>(entry.first);
        if (object == nullptr) {
            continue;
        }
        const std::uint64_t removals = m_removals;
        DestroyObject(*object, scratch);
        lookUp = lookUp || m_removals != removals + 1 || m_lastRemoved != reinterpret_cast<std::uintptr_t>(object);
    }
}

void ObjectManager::RenewObjectIds()
{
    std::vector<StateObject*> objects;
    objects.reserve(m_objects.size());
    for (const auto& entry : m_objects) {
        objects.push_back(entry.second);
    }
    for (StateObject* object : objects) {
        object->RenewObjectId();
    }
}

void ObjectManager::CheckObjects(unsigned threads) const
{
    static std::atomic<std::uint64_t> runs{0};
    const bool nestedRun = m_checkRun != 0;
    utils::ScopedValueRollback run(m_checkRun, runs.fetch_add(1, std::memory_order_relaxed) + 1);
    // In address order: a check reads much of each object, and hash order would jump over
    // the whole heap, missing the caches on every object of a large project.
    // The order is kept while no object comes or goes: saving a project again after edits of
    // its objects' values does not sort them again. A check run from a check sorts its own.
    CheckOrder nested;
    const CheckOrder& order = !nestedRun ? GetCheckOrder() : (nested = MakeCheckOrder());
    if (threads == 0) {
        threads = order.size() < kConcurrentCheckFrom ? 1U : std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    }
    if (threads > 1) {
        CheckConcurrently(order, threads);
        return;
    }
    for (const StateObject* object : order) {
        CheckOne(*object);
    }
}

std::vector<const StateObject*> ObjectManager::MakeCheckOrder() const
{
    std::vector<const StateObject*> order;
    order.reserve(m_objects.size());
    for (const auto& entry : m_objects) {
        order.push_back(entry.second);
    }
    std::sort(order.begin(), order.end(), std::less<const StateObject*>());
    return order;
}

const std::vector<const StateObject*>& ObjectManager::GetCheckOrder() const
{
    if (m_checkOrderAdditions != m_additions || m_checkOrderRemovals != m_removals ||
        m_checkOrder.size() != m_objects.size()) {
        m_checkOrder = MakeCheckOrder();
        m_checkOrderAdditions = m_additions;
        m_checkOrderRemovals = m_removals;
    }
    return m_checkOrder;
}

}  // namespace mw::serialization
