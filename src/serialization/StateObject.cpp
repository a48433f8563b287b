#include "serialization/StateObject.h"

#include <map>
#include <ostream>
#include <stdexcept>
#include <utility>

#include <boost/uuid/random_generator.hpp>

#include "serialization/DynamicProperty.h"
#include "serialization/Exception.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/Property.h"
#include "serialization/PropertyLayout.h"
#include "serialization/SnapshotObject.h"
#include "serialization/StateManager.h"
#include "serialization/StringConversion.h"
#include "serialization/Transaction.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::serialization {

namespace {

ObjectIdType MakeRandomId()
{
    thread_local boost::uuids::random_generator generator;
    return generator();
}

const char* const kNoTransaction = "no active transaction during NotifyChange";

/// Sets a flag for a scope and puts the previous value back, without the allocation of a
/// type-erased rollback (RestoreSubjects runs after every property change).
class FlagRollback {
public:
    FlagRollback(bool& flag, bool value) : m_flag(flag), m_previous(flag) { m_flag = value; }
    FlagRollback(const FlagRollback&) = delete;
    FlagRollback& operator=(const FlagRollback&) = delete;
    ~FlagRollback() { m_flag = m_previous; }

private:
    bool& m_flag;
    bool m_previous;
};

}  // namespace

ObjectIdType ObjectIdOf(const StateObject* object)
{
    return object != nullptr ? object->GetObjectId() : ObjectIdType{};
}

bool ObjectIdLess::operator()(const StateObject* a, const StateObject* b) const
{
    if (b == nullptr) {
        return false;
    }
    if (a == nullptr) {
        return true;
    }
    return a->GetObjectId() < b->GetObjectId();
}

StateObject::StateObject(StateManager& manager, const ObjectIdType& objectId)
    : m_manager(manager), m_objectId(objectId), m_creationTime(manager.GetCurrentTime())
{
    CheckTransaction();
    m_manager.GetObjectManager().Add(*this);
    try {
        m_manager.GetHistoryManager().NotifyCreate(m_objectId);
    } catch (...) {
        m_manager.GetObjectManager().Remove(m_objectId);
        throw;
    }
}

StateObject::StateObject(const StateObject& other) : StateObject(other.m_manager, MakeRandomId())
{
    for (const auto& [name, property] : other.m_dynamicProperties) {
        SetDynamicProperty(name, property->GetValue());
    }
}

StateObject::~StateObject()
{
    // A destructor cannot report a broken rule by exception: log it and end cleanly. The
    // class name is gone with the derived part, so the id alone names the object.
    if (m_created && !m_destroying) {
        MW_LOG(utils::Severity::Error) << "!m_created || m_destroying: object " << UuidToString(m_objectId)
                                       << " deleted without Destroy";
    }
    if (m_manager.IsTransactionRequired() && m_manager.GetTransactionManager().GetTransactionCount() == 0) {
        MW_LOG(utils::Severity::Error) << kNoTransaction << ": object " << UuidToString(m_objectId) << " destroyed";
    }
    ObjectManager& objects = m_manager.GetObjectManager();
    objects.RemoveObject(*this);
    if (!objects.IsTearingDown()) {
        try {
            m_manager.GetHistoryManager().NotifyDestroy(m_objectId);
        } catch (const std::exception& exception) {
            MW_LOG(utils::Severity::Error) << "destroying object " << UuidToString(m_objectId) << ": "
                                           << exception.what();
        }
    }
    RemoveDynamicProperties();
}

void StateObject::CheckObject() const
{
    ASSERT(m_created);
    ASSERT(!m_objectId.is_nil());
    ASSERT(m_manager.GetObjectManager().GetObject(m_objectId) == this);
    ASSERT(!m_creationTime.is_special());
}

void StateObject::Initialize() {}

bool StateObject::IsKindOf(const ClassIdType&) const
{
    return false;
}

void StateObject::ManageState(Memento& memento)
{
    const Memento::Operation operation = memento.GetOperation();
    switch (operation) {
    case Memento::STORE:
        ASSERT(!memento.IsStoring() || m_created);
        break;
    case Memento::RESTORE: {
        StopFollowing();
        const SnapshotObject& stored = memento.GetObject();
        m_creationTime = stored.GetCreationTime();
        if (m_creationTime.is_special()) {
            m_creationTime = m_manager.GetCurrentTime();
        }
        m_modificationTime = stored.GetModificationTime();
        break;
    }
    case Memento::RESET:
        DetachFollowers();
        break;
    case Memento::VALIDATE:
        break;
    }

    static const Property::IdType kOwnName;
    // Validation reads no property here; a walk over all of them would be idle.
    if (operation != Memento::VALIDATE) {
        static const std::vector<PropertyLayout::Entry> kNoEntries;
        const auto& entries = m_layout != nullptr ? m_layout->GetEntries() : kNoEntries;
        for (const PropertyLayout::Entry& entry : entries) {
            Property* property = reinterpret_cast<Property*>(reinterpret_cast<char*>(this) + entry.offset);
            switch (operation) {
            case Memento::RESTORE:
                property->Restore(memento, kOwnName);
                break;
            case Memento::STORE:
                property->Store(memento);
                break;
            case Memento::RESET:
                property->Reset(memento);
                break;
            case Memento::VALIDATE:
                break;
            }
        }
    }

    switch (operation) {
    case Memento::STORE:
        StoreDynamicProperties(memento);
        break;
    case Memento::RESET:
        RemoveDynamicProperties();
        break;
    case Memento::RESTORE:
        RestoreDynamicProperties(memento);
        break;
    case Memento::VALIDATE:
        Initialize();
        break;
    }
}

void StateObject::ReconcileRestored(ReconcilePass, bool) {}

void StateObject::FinishRestore(bool) {}

void StateObject::StoreDynamicProperties(Memento& memento) const
{
    // std::map orders the names byte-wise (as unsigned), a prefix first.
    std::map<std::string, std::any> values;
    for (const auto& [name, property] : m_dynamicProperties) {
        values.emplace(name, property->GetValue());
    }
    memento.Set("_dynamic", values);
}

void StateObject::RestoreDynamicProperties(Memento& memento)
{
    RemoveDynamicProperties();
    std::map<std::string, std::any> values;
    std::map<std::string, DynamicValueVariant> legacy;
    memento.ManageField("dynamicProperties", legacy);
    if (!legacy.empty()) {
        for (const auto& [name, value] : legacy) {
            values.emplace(name, ToDynamicValue(value));
        }
    } else {
        memento.ManageField("_dynamic", values);
    }
    for (auto& [name, value] : values) {
        // Stored data reaches only this object's own dynamic values: no dotted paths into
        // other objects, no static property (whose custom setter would run), no notice.
        if (!IsValidPropertyName(name)) {
            MW_THROW(Exception(ExceptionCode::InvalidFieldId));
        }
        if (name.find('.') != std::string::npos || FindStaticProperty(name) != nullptr || !IsStorableValue(value)) {
            MW_LOG(utils::Severity::Warning) << *this << ": stored dynamic property \"" << name << "\" ignored";
            continue;
        }
        auto property = std::make_unique<DynamicProperty>(this, name);
        // Direct, like every other restored member: no notice, log line or signal.
        property->Assign(std::move(value));
        m_dynamicProperties.emplace(name, std::move(property));
        AddDynamicNameBit(name);
    }
}

void StateObject::NotifyChange() const
{
    CheckTransaction();
    // The history goes with a document that is torn down: changes are not recorded then.
    if (m_manager.GetObjectManager().IsTearingDown()) {
        return;
    }
    m_manager.GetHistoryManager().NotifyChange(m_objectId);
}

void StateObject::RestoreSubjects()
{
    ASSERT(!m_restoringSubjects);
    FlagRollback guard(m_restoringSubjects, true);
    // Overrides connect again to most of what was followed: suspended connections are
    // reused for that without allocating.
    SuspendAll();
    if (m_followed) {
        m_followed->Clear();
    }
}

void StateObject::NotifyCreated()
{
    Initialize();
    RestoreSubjects();
    ASSERT(!m_created);
    m_created = true;
    if (m_manager.GetLogMode() == 1) {
        MW_LOG(utils::Severity::Info) << *this << ": Create";
    }
    m_manager.GetObjectManager().GetCreatedSignal().Emit(this);
}

void StateObject::Print(std::ostream& stream) const
{
    // One buffer per thread: a record may list tens of thousands of objects.
    thread_local std::string text;
    text.assign(1, '<');
    text += m_created ? GetClassName() : "StateObject";
    text += ' ';
    AppendUuid(text, m_objectId);
    text += '>';
    stream << text;
}

StateObject::ObjectSet StateObject::GetDependents() const
{
    return {};
}

StateObject::ObjectSet StateObject::GetDependencies() const
{
    return {};
}

void StateObject::SetObjectId(const ObjectIdType& id)
{
    ASSERT_MSG(!id.is_nil(), "object cannot have null uuid");
    if (id == m_objectId) {
        return;
    }
    ObjectManager& objects = m_manager.GetObjectManager();
    ASSERT_MSG(objects.GetObject(id) == nullptr, "object cannot have duplicate uuid");
    HistoryManager& history = m_manager.GetHistoryManager();
    objects.Remove(m_objectId);
    history.NotifyDestroy(m_objectId);
    m_objectId = id;
    objects.Add(*this);
    history.NotifyCreate(m_objectId);
    m_creationTime = m_manager.GetCurrentTime();
    m_modificationTime = m_creationTime;
}

void StateObject::RenewObjectId()
{
    SetObjectId(MakeRandomId());
}

void StateObject::Destroy()
{
    if (m_destroying) {
        return;
    }
    m_destroying = true;
    if (m_manager.GetLogMode() == 1) {
        MW_LOG(utils::Severity::Info) << *this << ": Destroy";
    }
    try {
        m_destroyedSignal.Emit();
    } catch (...) {
        // The object lives on (an object it is protected by refused); a later Destroy
        // must still work.
        m_destroying = false;
        throw;
    }
    delete this;
}

void StateObject::UpdateModificationTime()
{
    m_modificationTime = m_manager.GetCurrentTime();
}

StateObject::ObjectSet StateObject::GetDependentObjects() const
{
    ObjectSet dependents;
    m_dependentsSignal.Emit(dependents);
    // The followers that go with this object are among the observers of its destruction:
    // asked here, they need no connection of their own.
    for (const signals::Observer* observer : m_destroyedSignal.GetObservers()) {
        const auto* follower = dynamic_cast<const StateObject*>(observer);
        if (follower == nullptr || !follower->m_followed) {
            continue;
        }
        if (const Followed* followed = follower->m_followed->Find(this);
            followed != nullptr && followed->selfDestruct) {
            dependents.insert(follower);
        }
    }
    return dependents;
}

void StateObject::WhenDestroyedSelfDestruct(const StateObject& other)
{
    Follow(other, {}, true);
}

void StateObject::WhenDestroyed(const StateObject& other, std::function<void()> reaction)
{
    Follow(other, std::move(reaction), false);
}

bool StateObject::IsFollowing(const StateObject& other) const
{
    if (!m_followed) {
        return false;
    }
    const Followed* followed = m_followed->Find(&other);
    return followed != nullptr && followed->generation == other.m_followGeneration &&
           other.m_destroyedSignal.IsConnected(*this);
}

std::size_t StateObject::GetPolicyCount(const StateObject& other) const
{
    if (!IsFollowing(other)) {
        return 0;
    }
    const Followed* followed = m_followed->Find(&other);
    return followed->reactions.size() + (followed->selfDestruct ? 1 : 0);
}

void StateObject::StopFollowing(const StateObject& other)
{
    if (m_followed) {
        m_followed->Erase(&other);
    }
    // Connecting to another object's signals leaves it const; so does ending that.
    const_cast<DestroyedSignal&>(other.m_destroyedSignal).Disconnect(*this);
    const_cast<DependentsSignal&>(other.m_dependentsSignal).Disconnect(*this);
}

void StateObject::ThrowIndestructible()
{
    MW_THROW(Exception(ExceptionCode::Indestructible));
}

void StateObject::Follow(const StateObject& other, std::function<void()> reaction, bool selfDestruct)
{
    if (!m_followed) {
        m_followed = std::make_unique<FollowedList>();
    }
    bool inserted = false;
    Followed& followed = m_followed->Insert(&other, inserted);
    const bool connected = !inserted && other.m_destroyedSignal.IsConnected(*this);
    if (!connected || followed.generation != other.m_followGeneration) {
        followed.reactions.clear();
        followed.selfDestruct = false;
        followed.generation = other.m_followGeneration;
    }
    if (!connected) {
        const StateObject* target = &other;
        other.m_destroyedSignal.Connect(*this, [this, target] {
            // Told on the dying object itself, which is at hand, without reading this one.
            if (!target->m_followersDetached) {
                OnFollowedDestroyed(*target);
            }
        });
    }
    other.m_followersDetached = false;
    if (reaction) {
        followed.reactions.push_back(std::move(reaction));
    }
    followed.selfDestruct = followed.selfDestruct || selfDestruct;
}

void StateObject::OnFollowedDestroyed(const StateObject& other)
{
    if (!m_followed) {
        return;
    }
    const Followed* followed = m_followed->Find(&other);
    if (followed == nullptr || followed->generation != other.m_followGeneration) {
        return;
    }
    if (followed->selfDestruct) {
        // Nothing else matters for an object that goes too.
        Destroy();
        return;
    }
    // A copy: each reaction may re-wire this object (a full Set runs RestoreSubjects).
    const std::vector<std::function<void()>> reactions = followed->reactions;
    for (const auto& reaction : reactions) {
        reaction();
    }
}

void StateObject::StopFollowing()
{
    DisconnectAll();
    if (m_followed) {
        m_followed->Clear();
    }
}

namespace {

/// Above this many followed objects the list keeps an index; below, a scan is cheaper.
constexpr std::size_t kFollowedIndexThreshold = 16;

}  // namespace

StateObject::Followed* StateObject::FollowedList::Find(const StateObject* other)
{
    if (m_index) {
        const auto it = m_index->find(other);
        return it != m_index->end() ? &m_entries[it->second].second : nullptr;
    }
    for (auto& [followed, entry] : m_entries) {
        if (followed == other) {
            return &entry;
        }
    }
    return nullptr;
}

StateObject::Followed& StateObject::FollowedList::Insert(const StateObject* other, bool& inserted)
{
    if (Followed* existing = Find(other)) {
        inserted = false;
        return *existing;
    }
    m_entries.emplace_back(other, Followed{});
    if (m_index) {
        m_index->emplace(other, m_entries.size() - 1);
    } else if (m_entries.size() > kFollowedIndexThreshold) {
        m_index = std::make_unique<std::unordered_map<const StateObject*, std::size_t>>();
        m_index->reserve(m_entries.size());
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            m_index->emplace(m_entries[i].first, i);
        }
    }
    inserted = true;
    return m_entries.back().second;
}

void StateObject::FollowedList::Erase(const StateObject* other)
{
    std::size_t position = m_entries.size();
    if (m_index) {
        const auto it = m_index->find(other);
        if (it == m_index->end()) {
            return;
        }
        position = it->second;
        m_index->erase(it);
    } else {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first == other) {
                position = i;
                break;
            }
        }
        if (position == m_entries.size()) {
            return;
        }
    }
    if (position + 1 != m_entries.size()) {
        m_entries[position] = std::move(m_entries.back());
        if (m_index) {
            (*m_index)[m_entries[position].first] = position;
        }
    }
    m_entries.pop_back();
}

void StateObject::FollowedList::Clear() noexcept
{
    m_entries.clear();
    m_index.reset();
}

void StateObject::DetachFollowers()
{
    ++m_followGeneration;
    m_followersDetached = true;
}

void StateObject::CheckTransaction() const
{
    if (m_manager.IsTransactionRequired() && m_manager.GetTransactionManager().GetTransactionCount() == 0) {
        MW_THROW(std::runtime_error(kNoTransaction));
    }
}

std::ostream& operator<<(std::ostream& stream, const StateObject& object)
{
    object.Print(stream);
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const StateObject* object)
{
    if (object == nullptr) {
        return stream << "nullptr";
    }
    object->Print(stream);
    return stream;
}

}  // namespace mw::serialization
