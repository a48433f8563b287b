#include "domain/core/Object.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <iterator>
#include <utility>

#include <boost/uuid/random_generator.hpp>

#include "date/DateConversion.h"
#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/SeenSet.h"
#include "utils/StringConversion.h"

namespace mw::domain {

namespace {

std::atomic<std::uint64_t> g_restoreGeneration{1};

void RaiseRestoreGeneration() noexcept
{
    g_restoreGeneration.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

std::uint64_t GetRestoreGeneration() noexcept
{
    return g_restoreGeneration.load(std::memory_order_relaxed);
}

serialization::ObjectIdType MakeRandomObjectId()
{
    // Bytes of the operating system's random source, as random_generator reads them, but
    // fetched for many ids at once: a read per id is a system call per new object. Each id
    // gets the version 4 and variant bits, as random_generator sets them.
    struct RandomIds {
        boost::uuids::detail::random_provider provider;
        std::array<boost::uuids::uuid, 64> ids;
        std::size_t next = ids.size();
    };
    thread_local RandomIds random;
    if (random.next == random.ids.size()) {
        random.provider.get_random_bytes(random.ids.data(), sizeof(random.ids));
        random.next = 0;
    }
    return boost::uuids::detail::set_uuid_random_vv(random.ids[random.next++]);
}

Object::Object(StateManager& manager, const ObjectIdType& objectId)
    : StateObject(manager, objectId),
      parent(this, nullptr),
      children(this),
      name(this),
      id(this, 0),
      autoname(this, true),
      uuid(this),
      creationTime(this),
      childIndex(this, -1),
      isDefault(this),
      modificationTime(this),
      comment(this)
{
}

Object::Object(Object& parentObject) : Object(parentObject.GetManager(), MakeRandomObjectId())
{
    // Object's own, not an override: the derived part does not exist yet.
    Object::SetParent(&parentObject);
}

Object::Object(const Object& other)
    : StateObject(other),
      parent(this, nullptr),
      children(this),
      name(this, other.GetName()),
      id(this, 0),
      autoname(this, other.autoname()),
      uuid(this),
      creationTime(this),
      childIndex(this, -1),
      isDefault(this),
      modificationTime(this),
      comment(this, other.comment())
{
    // The project hands out numbers through a change of its own.
    if (const Project* project = other.FindProject()) {
        id.Assign(const_cast<Project*>(project)->MakeId(other));
    }
    Object::SetParent(other.parent());
}

Object::~Object()
{
    DisconnectAll();
    Object* const former = parent();
    if (former != nullptr && m_iterator != ObjectList::iterator{}) {
        try {
            former->RemoveChild(m_iterator);
        } catch (const std::exception& exception) {
            MW_LOG(utils::Severity::Error) << "removing a destroyed object from its parent: " << exception.what();
        }
    }
    DestroyChildren();
}

void Object::DestroyChildren() noexcept
{
    auto& list = children.GetMutable();
    while (!list.empty()) {
        Object* child = list.front();
        try {
            child->Destroy();
        } catch (const std::exception& exception) {
            MW_LOG(utils::Severity::Error) << "destroying a child object: " << exception.what();
        }
        // A child that is already on its way out, or whose destruction was refused, is
        // let go here: otherwise this loop would never end.
        if (!list.empty() && list.front() == child) {
            list.pop_front();
            child->m_iterator = ObjectList::iterator{};
            child->parent.Assign(nullptr);
        }
    }
}

Object::ObjectSet Object::GetDependencies() const
{
    if (parent() == nullptr) {
        return {};
    }
    return {parent()};
}

void Object::NotifyCreated()
{
    StateObject::NotifyCreated();
    if (id() == 0) {
        // An object outside any project tree (a class prototype) has no numbers to draw.
        if (FindProject() != nullptr) {
            const int drawn = GetProject().MakeId(*this);
            NotifyChange();
            id.Assign(drawn);
        }
    }
}

void Object::ManageState(Memento& memento)
{
    if (memento.GetOperation() != Memento::STORE) {
        RaiseRestoreGeneration();
    }
    StateObject::ManageState(memento);
    switch (memento.GetOperation()) {
    case Memento::RESTORE: {
        NotifyChange();
        auto& list = children.GetMutable();
        for (auto it = list.begin(); it != list.end(); ++it) {
            (*it)->m_iterator = it;
        }
        break;
    }
    case Memento::VALIDATE: {
        if (id() != 0 && IsInvisible()) {
            NotifyChange();
            id.Assign(0);
        }
        if (id() == 0 && !IsInvisible() && FindProject() != nullptr) {
            const int drawn = GetProject().MakeId(*this);
            NotifyChange();
            id.Assign(drawn);
        }
        // Older files have no indexes, damaged ones wrong ones, and a reconciled list may
        // have lost or gained entries: the positions decide.
        const auto& list = children();
        if (ManageChildIndexes()) {
            int index = 0;
            for (Object* child : list) {
                if (child->childIndex() != index) {
                    child->NotifyChange();
                    child->childIndex.Assign(index);
                }
                ++index;
            }
        }
        break;
    }
    case Memento::STORE:
    case Memento::RESET:
        break;
    }
}

Object* Object::Clone() const
{
    return AnnounceCreated(new Object(*this));
}

bool Object::IsPresent(const Object&) const
{
    return false;
}

bool Object::IsInvisible() const
{
    return false;
}

bool Object::IsCopyable() const
{
    return true;
}

bool Object::IsDefault() const
{
    return false;
}

bool Object::CanRemoveChild(ObjectList::iterator) const
{
    return true;
}

bool Object::IsNameEditable() const
{
    return !IsInvisible();
}

bool Object::ManageChildIndexes() const
{
    return false;
}

// Restore reconciliation.

// IsValidParent, GetRepairParent and ReleaseRestoredLinks know the domain's classes; they
// are with the project's repair of the restored tree.

std::string Object::DescribeStored() const
{
    return serialization::DescribeObject(GetClassName(), name.GetStored(), GetObjectId());
}

bool Object::ReadStoredIds(const Memento& memento, const char* field, std::vector<serialization::ObjectIdType>& ids)
{
    return memento.Get(field, ids);
}

serialization::StateObject* Object::FindLiveObject(const serialization::ObjectIdType& id) const
{
    serialization::ObjectManager& objects = GetManager().GetObjectManager();
    return objects.IsDropQueued(id) ? nullptr : objects.GetObject(id);
}

void Object::PurgeRestoredChildren()
{
    auto& list = children.GetMutable();
    utils::SeenSet<const Object*> seen(list.size());
    std::size_t purged = 0;
    for (auto it = list.begin(); it != list.end();) {
        Object* child = *it;
        const bool keep = child != nullptr && child->parent.GetStored() == this && child->IsValidParent(*this) &&
                          seen.Insert(child);
        if (keep) {
            child->m_iterator = it;
            ++it;
            continue;
        }
        if (child != nullptr && child->m_iterator == it) {
            child->m_iterator = ObjectList::iterator{};
        }
        it = list.erase(it);
        ++purged;
    }
    if (purged != 0) {
        GetManager().GetObjectManager().RecordRepair(DescribeStored() + ": " + std::to_string(purged) +
                                                     " entries of its children list that are not its children removed");
    }
}

void Object::ReconcileRestored(ReconcilePass pass, bool wholeDocument)
{
    RaiseRestoreGeneration();
    StateObject::ReconcileRestored(pass, wholeDocument);
    switch (pass) {
    case ReconcilePass::Detach:
        PurgeRestoredChildren();
        break;
    case ReconcilePass::Attach:
        // Listed nowhere after the purges, yet with a parent it may have: the parent's
        // list lacked it.
        if (Object* up = parent.GetStored(); up != nullptr && m_iterator == ObjectList::iterator{} &&
                                                IsValidParent(*up) && !GetManager().GetObjectManager().IsDropQueued(GetObjectId())) {
            auto& list = up->children.GetMutable();
            m_iterator = list.insert(list.end(), this);
            GetManager().GetObjectManager().RecordRepair(DescribeStored() + " added to the children of " +
                                                         up->DescribeStored());
        }
        break;
    }
}

// Names.

std::string Object::GetName() const
{
    if (!autoname()) {
        return name.GetStored();
    }
    const Project* project = FindProject();
    if (project == nullptr || !project->GetNameGenerator()) {
        return {};
    }
    return project->GetNameGenerator()(*this);
}

void Object::SetName(const std::string& newName)
{
    NotifyChange();
    autoname.Assign(newName.empty());
    NotifyChange();
    name.Assign(newName);
}

void Object::SetAutoname(bool on)
{
    if (!on) {
        NotifyChange();
        if (name.GetStored().empty()) {
            // Still generated at this point: the name shown so far becomes the typed one.
            const std::string shown = GetName();
            NotifyChange();
            name.Assign(shown);
        }
    }
    NotifyChange();
    autoname.Assign(on);
}

// Times.

date::Date Object::GetCreationTimeImpl() const
{
    return date::ToClampedDate(GetCreationTime());
}

date::Date Object::GetModificationTimeImpl() const
{
    const auto& modified = GetModificationTime();
    if (modified.is_special()) {
        return GetCreationTimeImpl();
    }
    return date::ToClampedDate(modified);
}

// Tree.

Project& Object::GetProject()
{
    return const_cast<Project&>(std::as_const(*this).GetProject());
}

const Project& Object::GetProject() const
{
    const Project* project = FindProject();
    ASSERT(project != nullptr);
    return *project;
}

const Project* Object::FindProject() const
{
    for (const Object* current = this; current != nullptr; current = current->parent()) {
        if (const Project* project = current->AsProject()) {
            return project;
        }
    }
    return nullptr;
}

const Project* Object::AsProject() const
{
    return nullptr;
}

std::vector<Object*> Object::GetChildrenOfClass(const ClassIdType& classId) const
{
    std::vector<Object*> result;
    for (Object* child : children()) {
        if (child->GetClassId() == classId) {
            result.push_back(child);
        }
    }
    return result;
}

bool Object::IsAncestorOf(const Object& other) const
{
    for (const Object* current = &other; current != nullptr; current = current->parent()) {
        if (current == this) {
            return true;
        }
    }
    return false;
}

void Object::Renumber(ObjectList::iterator from)
{
    auto& list = children.GetMutable();
    if (from == list.end()) {
        return;
    }
    int value = from == list.begin() ? 0 : (*std::prev(from))->childIndex() + 1;
    for (auto it = from; it != list.end(); ++it) {
        (*it)->NotifyChange();
        NotifyChange();
        (*it)->childIndex.Assign(value++);
    }
}

void Object::AddChild(Object* child)
{
    NotifyChange();
    NotifyChange();
    auto& list = children.GetMutable();
    const auto node = list.insert(list.end(), child);
    child->m_iterator = node;
    if (ManageChildIndexes()) {
        const int index = node == list.begin() ? 0 : (*std::prev(node))->childIndex() + 1;
        child->NotifyChange();
        NotifyChange();
        child->childIndex.Assign(index);
    }
}

void Object::RemoveChild(ObjectList::iterator position)
{
    auto& list = children.GetMutable();
    if (position == list.end()) {
        MW_THROW(Exception(ExceptionCode::INVALID_HIERARCHY));
    }
    NotifyChange();
    NotifyChange();
    Object* child = *position;
    const auto next = list.erase(position);
    child->m_iterator = list.end();
    if (ManageChildIndexes()) {
        Renumber(next);
    }
}

void Object::MoveChild(Object& child, Object* position)
{
    ASSERT(child.parent() == this);
    ASSERT(!position || position->parent() == this);
    if (&child == position) {
        return;
    }
    if (position == nullptr && children().size() == 1) {
        return;
    }
    ASSERT(children().size() >= 2);
    NotifyChange();
    NotifyChange();
    auto& list = children.GetMutable();
    const auto oldSuccessor = std::next(child.m_iterator);
    const bool towardsEnd = position == nullptr || child.childIndex() < position->childIndex();
    const auto target = position != nullptr ? position->m_iterator : list.end();
    if (target != child.m_iterator && target != oldSuccessor) {
        // splice keeps every iterator valid, so the children's positions stay exact.
        list.splice(target, list, child.m_iterator);
    }
    if (ManageChildIndexes()) {
        Renumber(towardsEnd ? oldSuccessor : child.m_iterator);
    }
}

void Object::SetParent(Object* newParent)
{
    if (newParent == nullptr) {
        MW_THROW(Exception(ExceptionCode::IS_NULL));
    }
    Object* const former = parent();
    if (newParent == former) {
        return;
    }
    if (IsAncestorOf(*newParent)) {
        MW_THROW(Exception(ExceptionCode::INVALID_HIERARCHY));
    }
    if (former != nullptr && !former->CanRemoveChild(m_iterator)) {
        MW_THROW(Exception(ExceptionCode::FIXED_PARENT));
    }
    NotifyChange();
    if (former != nullptr) {
        former->RemoveChild(m_iterator);
    }
    newParent->AddChild(this);
    NotifyChange();
    parent.Assign(newParent);
}

void Object::CheckObject() const
{
    StateObject::CheckObject();
    if (AsProject() != nullptr) {
        ASSERT(!parent());
    } else {
        ASSERT(parent());
    }
    if (const std::uint64_t run = GetManager().GetObjectManager().GetCheckRun(); run == 0) {
        if (AsProject() == nullptr) {
            CheckListedByParent();
        }
    } else {
        // A search of the siblings per object would make a check of all objects quadratic
        // under a parent of thousands: the first object checked counts for all of them, on
        // whichever thread of the run checks it. Runs of other managers at the same time
        // only make a run count again.
        static std::atomic<std::uint64_t> s_countedRun{0};
        if (s_countedRun.exchange(run, std::memory_order_relaxed) != run) {
            CheckEveryObjectListed(GetManager().GetObjectManager());
        }
    }
    int index = 0;
    const auto& list = children();
    for (auto it = list.begin(); it != list.end(); ++it, ++index) {
        ASSERT((*it)->parent() == this);
        ASSERT(it == (*it)->m_iterator);
        ASSERT(!ManageChildIndexes() || (*it)->childIndex() == index);
    }
    ASSERT(id() > 0 || IsInvisible());
    // Each time once: a check of every object of a large project would convert them four times.
    const auto created = creationTime();
    const auto modified = modificationTime();
    ASSERT_MSG(created.IsValid(), "creationTime().IsValid()");
    ASSERT_MSG(modified.IsValid() && modified >= created,
               "modificationTime().IsValid() && modificationTime() >= creationTime()");
}

void Object::CheckListedByParent() const
{
    ASSERT(std::find(parent()->children().begin(), parent()->children().end(), this) !=
           parent()->children().end());
}

void Object::CheckEveryObjectListed(const serialization::ObjectManager& objects)
{
    // Each object's own check makes every entry of its children list a child that names it
    // as parent and has that entry as its position, so no object is listed twice; the lists
    // then hold every object but the projects exactly when they hold as many entries.
    std::size_t listed = 0;
    std::size_t below = 0;
    const StateManager* manager = &objects.GetStateManager();
    for (const auto& entry : objects.GetObjects()) {
        const auto* object = dynamic_cast<const Object*>(entry.second);
        if (object == nullptr) {
            continue;
        }
        if (object->AsProject() == nullptr) {
            ++below;
        }
        for (const Object* child : object->children()) {
            listed += &child->GetManager() == manager ? 1 : 0;
        }
    }
    if (listed == below) {
        return;
    }
    // Some object is missing: the search of a lone check names it.
    for (const auto& entry : objects.GetObjects()) {
        if (const auto* object = dynamic_cast<const Object*>(entry.second);
            object != nullptr && object->AsProject() == nullptr && object->parent() != nullptr) {
            object->CheckListedByParent();
        }
    }
}

// Orderings.

bool Object::Less::operator()(const Object* a, const Object* b) const
{
    ASSERT(a && b);
    if (a == b) {
        return false;
    }
    return Compare(a, b);
}

bool Object::Less::Compare(const Object* a, const Object* b)
{
    // boost's uuid < compares the bytes as unsigned values, the order of the texts.
    const ClassIdType classA = a->GetClassId();
    const ClassIdType classB = b->GetClassId();
    if (classA < classB) {
        return true;
    }
    if (classB < classA) {
        return false;
    }
    if (a->id() != b->id()) {
        return a->id() < b->id();
    }
    return a->GetObjectId() < b->GetObjectId();
}

bool Object::NameLess::operator()(const Object* a, const Object* b) const
{
    ASSERT(a && b);
    if (a == b) {
        return false;
    }
    const std::string nameA = a->GetName();
    const std::string nameB = b->GetName();
    const int natural = utils::NaturalCompare(nameA.c_str(), nameB.c_str(), true);
    if (natural != 0) {
        return natural < 0;
    }
    // Names equal in natural order (case or white space aside) are ordered by their bytes
    // and then by Less, so that equivalence stays transitive and sorting is well defined.
    const int bytes = nameA.compare(nameB);
    if (bytes != 0) {
        return bytes < 0;
    }
    return Less::Compare(a, b);
}

}  // namespace mw::domain
