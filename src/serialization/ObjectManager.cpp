#include "serialization/ObjectManager.h"

#include <algorithm>
#include <atomic>
#include <functional>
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

ObjectManager::ObjectManager(StateManager& manager) : m_manager(manager) {}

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
}

void ObjectManager::Remove(const ObjectIdType& id)
{
    m_registrations.push_back(id);
    if (m_objects.erase(id) == 0) {
        m_registrations.pop_back();
        return;
    }
    ++m_removals;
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
    for (const auto& entry : order) {
        if (StateObject* object = GetObject(entry.second)) {
            DestroyObject(*object, scratch);
        }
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

void ObjectManager::CheckObjects() const
{
    static std::atomic<std::uint64_t> runs{0};
    utils::ScopedValueRollback run(m_checkRun, runs.fetch_add(1, std::memory_order_relaxed) + 1);
    // In address order: a check reads much of each object, and hash order would jump over
    // the whole heap, missing the caches on every object of a large project.
    for (const auto& entry : GetObjectsByAddress()) {
        entry.first->CheckObject();
    }
}

}  // namespace mw::serialization
