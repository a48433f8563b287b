// The tree of a restored project made whole before validation: a file from elsewhere may
// name parents that are missing, of the wrong kind or their own descendants. Every object
// ends up under a parent it may have, or is dropped; each repair is noted for the user.

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include "domain/locations/ActualHaul.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/TaskGraph.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::domain {

namespace {

/// By class id: a restore asks this many times of every object, and a failing dynamic
/// cast costs much more.
template <class T>
bool Is(const Object& object)
{
    return object.IsKindOf(T::GetStaticClassId());
}

/// The classes that belong to the project itself.
bool IsProjectChild(const Object& object)
{
    return Is<Material>(object) || Is<Resource>(object) || Is<HaulResource>(object) || Is<Calendar>(object) ||
           Is<Baseline>(object) || Is<ActualHaul>(object);
}

/// Cuts every loop of stored parent links at one of its objects: the root the project names
/// when it is in the loop (it keeps its place), else the object of the lowest id whose link
/// is one it may not have, else the object of the lowest id. Each object is walked once.
template <class Cut>
void BreakParentCycles(const std::vector<Object*>& all, const Object* rootTask, const Object* rootLocation, Cut cut)
{
    // The walk that met each object first (only looked up: a flat table spares a node per object).
    boost::unordered_flat_map<const Object*, std::size_t> walks;
    walks.reserve(all.size() + 1);
    std::vector<Object*> path;
    for (std::size_t walk = 0; walk < all.size(); ++walk) {
        path.clear();
        for (Object* current = all[walk]; current != nullptr; current = current->parent.GetStored()) {
            const auto [met, first] = walks.try_emplace(current, walk);
            if (!first) {
                if (met->second == walk) {
                    const auto loop = std::find(path.begin(), path.end(), current);
                    const auto rank = [&](const Object* object) {
                        const bool root = object == rootTask || object == rootLocation;
                        const bool bad = !object->IsValidParent(*object->parent.GetStored());
                        return std::make_tuple(!root, !bad, object->GetObjectId());
                    };
                    cut(**std::min_element(loop, path.end(), [&](const Object* a, const Object* b) {
                        return rank(a) < rank(b);
                    }));
                }
                break;
            }
            path.push_back(current);
        }
    }
}

}  // namespace

bool Object::IsValidParent(const Object& candidate) const
{
    if (Is<Project>(*this)) {
        return false;
    }
    if (Is<Project>(candidate)) {
        const auto* project = static_cast<const Project*>(&candidate);
        if (Is<Task>(*this)) {
            return project->rootTask.Get() == this;
        }
        if (Is<Location>(*this)) {
            return project->rootLocation.Get() == this;
        }
        if (Is<Haul>(*this) || Is<Dependency>(*this) || Is<Intersection>(*this) || Is<UsageBreak>(*this)) {
            return false;
        }
        return true;
    }
    if (Is<Task>(*this) || Is<Haul>(*this) || Is<Dependency>(*this)) {
        return Is<Task>(candidate);
    }
    if (Is<Location>(*this) || Is<Intersection>(*this) || Is<UsageBreak>(*this)) {
        return Is<Location>(candidate);
    }
    // Old files hold resources below tasks; the task's validation removes them.
    if (Is<Resource>(*this)) {
        return Is<Task>(candidate);
    }
    if (IsProjectChild(*this)) {
        return false;
    }
    // The presentation's objects have owners of many kinds; only the domain's are checked.
    return !Is<Task>(candidate) && !Is<Location>(candidate) && !Is<Haul>(candidate) && !Is<Dependency>(candidate) &&
           !IsProjectChild(candidate);
}

Object* Object::GetRepairParent(Project& project) const
{
    if (Is<Task>(*this)) {
        return project.rootTask.Get();
    }
    if (Is<Location>(*this)) {
        return project.rootLocation.Get();
    }
    if (IsProjectChild(*this)) {
        return &project;
    }
    // A haul or a dependency is defined by its parent task, an intersection or a usage
    // break by its location: without it there is nothing to keep.
    return nullptr;
}

void Object::ReleaseRestoredLinks()
{
    if (auto* haul = dynamic_cast<Haul*>(this)) {
        if (Task* target = haul->destination.Get()) {
            std::erase(target->incomingHauls.GetMutable(), haul);
        }
    } else if (auto* dependency = dynamic_cast<Dependency*>(this)) {
        if (Task* target = dependency->successor.Get()) {
            std::erase(target->predecessors.GetMutable(), dependency);
        }
        if (auto* owner = dynamic_cast<Task*>(parent.GetStored())) {
            std::erase(owner->successors.GetMutable(), dependency);
        }
    } else if (auto* intersection = dynamic_cast<Intersection*>(this)) {
        if (Location* target = intersection->locationTo.GetStored()) {
            target->objects.GetMutable().erase(intersection);
        }
    }
}

void Project::ReconcileRestored(ReconcilePass pass, bool wholeDocument)
{
    Object::ReconcileRestored(pass, wholeDocument);
    // An undo or redo step restores states the document had: only a file can be damaged.
    if (pass == ReconcilePass::Attach && wholeDocument) {
        RepairRestoredTree();
    }
}

void Project::FinishRestore(bool wholeDocument)
{
    Object::FinishRestore(wholeDocument);
    if (wholeDocument) {
        SoftenHardLinkCycles(*this);
    }
}

void Project::RepairRestoredTree()
{
    serialization::ObjectManager& objects = GetManager().GetObjectManager();
    if (parent.GetStored() != nullptr) {
        objects.RecordRepair(DescribeStored() + ": the parent of the project removed");
        parent.Assign(nullptr);
        m_iterator = ObjectList::iterator{};
    }

    // Every object, in id order, so that repairs do not depend on hashing. The ids are sorted
    // beside their objects: comparing through the objects would miss the caches on each.
    std::vector<std::pair<serialization::ObjectIdType, Object*>> byId;
    byId.reserve(objects.GetObjects().size());
    for (const auto& entry : objects.GetObjects()) {
        if (auto* object = dynamic_cast<Object*>(entry.second); object != nullptr && object != this) {
            byId.emplace_back(entry.first, object);
        }
    }
    std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Object*> all;
    all.reserve(byId.size());
    for (const auto& entry : byId) {
        all.push_back(entry.second);
    }
    byId = {};

    const auto attach = [](Object& child, Object& owner) {
        child.parent.Assign(&owner);
        auto& list = owner.children.GetMutable();
        child.m_iterator = list.insert(list.end(), &child);
        // Restored owners number their children when they are validated; a root made here
        // is not validated.
        if (owner.ManageChildIndexes()) {
            child.childIndex.Assign(int(list.size()) - 1);
        }
    };
    const auto detach = [](Object& child) {
        if (Object* up = child.parent.GetStored(); up != nullptr && child.m_iterator != ObjectList::iterator{}) {
            up->children.GetMutable().erase(child.m_iterator);
        }
        child.m_iterator = ObjectList::iterator{};
    };

    // A chain of parents that runs into itself would never end an ancestor walk (a new
    // object's SetParent makes one): each loop is cut before anything walks up the tree.
    BreakParentCycles(all, rootTask.Get(), rootLocation.Get(), [&](Object& object) {
        detach(object);
        object.parent.Assign(nullptr);
        objects.RecordRepair(object.DescribeStored() + " was its own ancestor: its parent link removed");
    });

    // The roots: the one the file names when it is a child of the project, else an
    // object of that class the project lists (the one without a number first), else new.
    const auto adopt = [&](auto& property, auto* named, const char* what) {
        using T = std::remove_pointer_t<decltype(named)>;
        if (named != nullptr && named->parent.GetStored() == this) {
            return;
        }
        // The named root keeps its place when only its own parent link is lost.
        if (named != nullptr && (named->parent.GetStored() == nullptr || !Is<T>(*named->parent.GetStored()))) {
            detach(*named);
            attach(*named, *this);
            objects.RecordRepair(named->DescribeStored() + ": the lost parent of the " + what + " restored");
            return;
        }
        T* found = nullptr;
        for (Object* object : all) {
            auto* candidate = dynamic_cast<T*>(object);
            if (candidate != nullptr && candidate->parent.GetStored() == this &&
                (found == nullptr || (found->id() != 0 && candidate->id() == 0))) {
                found = candidate;
            }
        }
        if (found == nullptr) {
            // A new object goes under the root the project names; that one is not a root.
            property.Assign(nullptr);
            found = new T(*this);
            found->NotifyCreated();
            objects.RecordRepair(DescribeStored() + ": a new " + what + " made");
        } else {
            objects.RecordRepair(DescribeStored() + ": " + found->DescribeStored() + " taken as the " + what);
        }
        property.Assign(found);
        if (found->m_iterator == ObjectList::iterator{}) {
            auto& list = children.GetMutable();
            found->m_iterator = list.insert(list.end(), found);
        }
    };
    adopt(rootTask, rootTask.Get(), "root task");
    adopt(rootLocation, rootLocation.Get(), "root location");

    // Each object reaches the project through parents it may have, or the first object of
    // its chain whose own link is bad (a missing parent, one of the wrong kind) is broken.
    // Repairing the broken ones top-down keeps their subtrees whole.
    enum class State { Unknown, Visiting, Reaches, Below };
    boost::unordered_flat_map<const Object*, State> states;
    states.reserve(all.size() + 1);
    states[this] = State::Reaches;
    std::vector<Object*> broken;
    std::vector<Object*> path;
    for (Object* start : all) {
        path.clear();
        Object* current = start;
        State result = State::Below;
        while (true) {
            const auto found = states.find(current);
            // The chains end: their loops are cut.
            if (found != states.end() && found->second != State::Unknown) {
                result = found->second;
                break;
            }
            states[current] = State::Visiting;
            path.push_back(current);
            Object* up = current->parent.GetStored();
            if (objects.IsDropQueued(current->GetObjectId())) {
                result = State::Below;
                break;
            }
            if (up == nullptr || !current->IsValidParent(*up)) {
                broken.push_back(current);
                result = State::Below;
                break;
            }
            current = up;
        }
        for (Object* visited : path) {
            states[visited] = result;
        }
    }

    // In id order.
    std::sort(broken.begin(), broken.end(),
              [](const Object* a, const Object* b) { return a->GetObjectId() < b->GetObjectId(); });
    for (Object* object : broken) {
        if (objects.IsDropQueued(object->GetObjectId())) {
            continue;
        }
        Object* target = object->GetRepairParent(*this);
        detach(*object);
        if (target != nullptr && target != object && !object->IsAncestorOf(*target)) {
            attach(*object, *target);
            objects.RecordRepair(object->DescribeStored() + " had no valid parent: moved under " +
                                 target->DescribeStored());
        } else {
            object->parent.Assign(nullptr);
            object->ReleaseRestoredLinks();
            objects.DropAfterRestore(*object, object->DescribeStored() + " dropped: it had no valid parent");
        }
    }
}

}  // namespace mw::domain
