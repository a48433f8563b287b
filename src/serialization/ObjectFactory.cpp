/*
 * Keeps a process-wide registry that turns class ids into objects through stored creator
 * functions. Registering a class also builds one sample object in a manager of its own, and the
 * class's name and version are read from that object. Later lookups by id or by type only read the
 * tables filled then. Registration must therefore come before creation or any name or version
 * query for that id.
 */
#include "serialization/ObjectFactory.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include <boost/format.hpp>
#include <boost/uuid/random_generator.hpp>

#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/StateObject.h"
#include "serialization/StringConversion.h"
#include "utils/Exception.h"

namespace mw::serialization {

ObjectFactory& ObjectFactory::Instance()
{
    static ObjectFactory factory;
    return factory;
}

ObjectFactory::ObjectFactory() = default;

ObjectFactory::~ObjectFactory()
{
    // The prototypes first: their managers destroy objects whose classes the other tables
    // describe.
    m_prototypes.clear();
}

void ObjectFactory::RegisterClass(const ClassIdType& classId, std::type_index type, Creator creator)
{
    if (m_classes.count(classId) != 0) {
        MW_THROW(std::runtime_error((boost::format("class id already registered: %1%") % UuidToString(classId)).str()));
    }
    // The entry goes in before the prototype exists because CreateInstance finds the creator
    // through this table. Until the prototype is built, the name is empty and the version is 0.
    m_classes.emplace(classId, Entry{std::move(creator), {}, 0});
    try {
        auto manager = std::make_unique<StateManager>(classId, std::uint8_t(0));
        StateObject* prototype = CreateInstance(*manager, classId, boost::uuids::random_generator()());
        prototype->SetCreated();
        Entry& entry = m_classes.at(classId);
        entry.name = prototype->GetClassName();
        entry.version = prototype->GetClassVersion();
        // Only class ids are checked for duplicates: a type registered under a second id maps to
        // the later one.
        m_types[type] = classId;
        m_prototypes[classId] = std::move(manager);
    } catch (...) {
        // A class that cannot build its prototype stays unregistered.
        m_classes.erase(classId);
        throw;
    }
}

StateObject* ObjectFactory::CreateInstance(StateManager& manager, const ClassIdType& classId,
                                           const ObjectIdType& objectId) const
{
    const auto it = m_classes.find(classId);
    if (it == m_classes.end()) {
        return nullptr;
    }
    // A creator must add exactly one object to the manager it is given: with 4 objects before the
    // call, 5 must be there after it.
    const std::size_t objectCountBeforeCreate = manager.GetObjectManager().GetObjects().size();
    StateObject* object = it->second.creator(manager, objectId);
    ASSERT(manager.GetObjectManager().GetObjects().size() == objectCountBeforeCreate + 1);
    return object;
}

const char* ObjectFactory::GetClassName(const ClassIdType& classId) const
{
    const auto it = m_classes.find(classId);
    ASSERT_MSG(it != m_classes.end(), "unknown class id");
    // The pointer refers to the string in the entry; later registrations do not move it, since
    // unordered_map keeps its elements in place when it rehashes.
    return it->second.name.c_str();
}

ObjectFactory::VersionType ObjectFactory::GetClassVersion(const ClassIdType& classId) const
{
    const auto it = m_classes.find(classId);
    ASSERT_MSG(it != m_classes.end(), "unknown class id");
    return it->second.version;
}

bool ObjectFactory::IsRegistered(const ClassIdType& classId) const
{
    return m_classes.count(classId) != 0;
}

ClassIdType ObjectFactory::GetClassId(std::type_index type) const
{
    const auto it = m_types.find(type);
    return it != m_types.end() ? it->second : ClassIdType{};
}

StateObject* ObjectFactory::GetPrototype(const ClassIdType& classId) const
{
    const auto it = m_prototypes.find(classId);
    if (it == m_prototypes.end()) {
        return nullptr;
    }
    const auto& objects = it->second->GetObjectManager().GetObjects();
    // The prototype's random id is not kept, so the prototype is taken as the first object of its
    // manager.
    return objects.empty() ? nullptr : objects.begin()->second;
}

std::vector<ClassIdType> ObjectFactory::GetClassIds() const
{
    // The ids come in the hash table's order, not in order of registration.
    std::vector<ClassIdType> ids;
    ids.reserve(m_classes.size());
    for (const auto& entry : m_classes) {
        ids.push_back(entry.first);
    }
    return ids;
}

void RegisterClasses()
{
    // The serialization module defines no persistent class of its own; the function keeps
    // the registration pattern the same for every module.
    static std::once_flag once;
    std::call_once(once, [] {});
}

}  // namespace mw::serialization
