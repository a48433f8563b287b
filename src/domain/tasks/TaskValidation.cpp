// The consistency checks of a task, its state handling beyond the properties (older field
// names, the repairs after loading) and its links to the objects it refers to.

#include <algorithm>
#include <exception>
#include <type_traits>
#include <optional>
#include <vector>

#include "domain/core/Repair.h"
#include "domain/locations/Haul.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "utils/Algorithm.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/SeenSet.h"

namespace mw::domain {

namespace {

/// Older field names, in the order they are read; a later one wins over an earlier one and
/// over the current name.
template <class Restore>
void RestoreLegacyFields(Restore&& restore)
{
    restore("quantityType", "material");
    restore("materialType", "material");
    restore("materialTypeBasedId", "materialBasedId");
    restore("resourceTypes", "resourceUnits");
    restore("resourcePriority", "priority");
    restore("maximizeUsage", "mustHaul");
    restore("isDurationCalculated", "autoDuration");
    restore("haulPriority", "haulConstraint");
    restore("LSP1", "localStockPileBefore");
    restore("LSP2", "localStockPileAfter");
}

}  // namespace

void Task::CheckObject() const
{
    Object::CheckObject();
    ASSERT_MSG(calendar() && calendar.GetStored(), "calendar() && GetInternal(calendar)");
    for (const auto& v : resourceUnits()) {
        ASSERT_MSG(v.second > 0, "v.second > 0");
    }
    for (const Dependency* dep : predecessors()) {
        ASSERT_MSG(dep->successor() == this, "dep->successor() == this");
    }
    for (const Dependency* dep : successors()) {
        ASSERT_MSG(dep->GetPredecessor() == this, "dep->predecessor() == this");
    }

    const bool start = startTime().IsValid();
    const bool finish = finishTime().IsValid();
    const bool length = duration().IsValid();
    ASSERT_MSG((start && finish && length) || (start && !finish && !length) || (!start && finish && !length) ||
                   (!start && !finish && length) || (!start && !finish && !length),
               "(startTime().IsValid() && finishTime().IsValid() && duration().IsValid()) || (startTime().IsValid() "
               "&& !finishTime().IsValid() && !duration().IsValid()) || (!startTime().IsValid() && "
               "finishTime().IsValid() && !duration().IsValid()) || (!startTime().IsValid() && "
               "!finishTime().IsValid() && duration().IsValid()) || (!startTime().IsValid() && "
               "!finishTime().IsValid() && !duration().IsValid())");
    if (start && finish && length) {
        ASSERT_MSG(calendar()->GetWorkTimeBetween(startTime(), finishTime()) == duration(),
                   "calendar()->GetWorkTimeBetween(startTime(), finishTime()) == duration()");
    }

    const bool sumTask = IsSumTask();
    const Task* parentTask = GetTaskParent();
    if (!sumTask && parentTask != nullptr) {
        ASSERT_MSG(!startTime().IsValid() || startTime() >= parentTask->startTime(),
                   "!startTime().IsValid() || startTime() >= taskParent()->startTime()");
        ASSERT_MSG(!finishTime().IsValid() || finishTime() <= parentTask->finishTime(),
                   "!finishTime().IsValid() || finishTime() <= taskParent()->finishTime()");
        if (start && finish && length) {
            ASSERT_MSG(duration() <= parentTask->duration(), "duration() <= taskParent()->duration()");
        }
    } else {
        std::optional<date::Date> first;
        std::optional<date::Date> last;
        auto widen = [&](const date::Date& date) {
            if (!date.IsValid()) {
                return;
            }
            if (!first || date < *first) {
                first = date;
            }
            if (!last || *last < date) {
                last = date;
            }
        };
        for (const Task* childTask : GetTasks(false)) {
            ASSERT_MSG(!childTask->startTime().IsValid() || childTask->startTime() >= startTime(),
                       "!childTask->startTime().IsValid() || childTask->startTime() >= startTime()");
            ASSERT_MSG(!childTask->finishTime().IsValid() || childTask->finishTime() <= finishTime(),
                       "!childTask->finishTime().IsValid() || childTask->finishTime() <= finishTime()");
            if (childTask->duration().IsValid() && childTask->startTime().IsValid() &&
                childTask->finishTime().IsValid()) {
                ASSERT_MSG(childTask->duration() <= duration(), "childTask->duration() <= duration()");
            }
            widen(childTask->startTime());
            widen(childTask->finishTime());
        }
        const std::pair<date::Date, date::Date> timing{first.value_or(date::Date()), last.value_or(date::Date())};
        ASSERT_MSG(startTime() == timing.first, "startTime() == timing.first");
        ASSERT_MSG(finishTime() == timing.second, "finishTime() == timing.second");
    }

    ASSERT_MSG(location() && location.GetStored(), "location() && GetInternal(location)");
    ASSERT_MSG(GetMaterial() && material.GetStored(), "material() && GetInternal(material)");
    const bool root = parent() == nullptr || parent()->parent() == nullptr;
    ASSERT_MSG(!root || location.GetStored()->IsRoot(), "!IsRoot() || GetInternal(location)->IsRoot()");
    CheckIntervals(GetIntervals());
    if (!sumTask) {
        const Calendar* own = calendar();
        ASSERT_MSG(!startTime().IsValid() || own->IsWorkDay(startTime()),
                   "!startTime().IsValid() || calendar()->IsWorkDay(startTime())");
        ASSERT_MSG(!earlyStart().IsValid() || own->IsWorkDay(earlyStart()),
                   "!earlyStart().IsValid() || calendar()->IsWorkDay(earlyStart())");
        ASSERT_MSG(!lateStart().IsValid() || own->IsWorkDay(lateStart()),
                   "!lateStart().IsValid() || calendar()->IsWorkDay(lateStart())");
    }
    const Location::RegisteredObjects& objects = location()->objects();
    ASSERT_MSG(objects.find(const_cast<Task*>(this)) != objects.end(),
               "objects.find(const_cast<Task*>(this)) != objects.end()");
    if (sumTask) {
        const Calendar* p = nullptr;
        bool first = true;
        for (const Task* childTask : GetTasks(false)) {
            if (first) {
                p = childTask->calendar();
                first = false;
            } else if (p != childTask->calendar()) {
                p = nullptr;
            }
        }
        ASSERT_MSG((p && p == calendar()) || calendar() == GetProject().nullCalendar(),
                   "(p && p == calendar()) || calendar() == GetProject().nullCalendar()");
    }
    ASSERT_MSG(!IsAutomaticDuration() || duration() == MakeDurationFromResources(),
               "!IsAutomaticDuration() || duration() == MakeDurationFromResources()");
    if (sumTask) {
        ASSERT_MSG(!IsSumTask() || status() == GetStatusFromTasks(utils::MakeNonConst<TaskSet>(GetTasks())),
                   "!IsSumTask() || status() == GetStatusFromTasks(utils::MakeNonConst<TaskSet>(GetTasks()))");
    }
    ASSERT_MSG(completion() >= 0, "completion() >= 0");
}

void Task::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    switch (memento.GetOperation()) {
    case serialization::Memento::RESTORE:
        RestoreLegacyFields([&](const char* field, const char* property) {
            // Files of this version hold none of these: the property is not looked up for them.
            if (!memento.HasField(field)) {
                return;
            }
            serialization::Property* target = FindProperty(property);
            ASSERT(target != nullptr);
            target->Restore(memento, field);
        });
        break;
    case serialization::Memento::VALIDATE:
        ValidateState(memento);
        break;
    default:
        break;
    }
}

void Task::ValidateState(serialization::Memento& memento)
{
    RepairRestoredNumbers(memento);
    NotifyChange();
    RepairRestoredRegistrations(memento);
    Project& project = GetProject();
    if (calendar() == nullptr) {
        // Assigned, not set: the setter re-fits the dates and schedules, and tasks and links
        // validated later are not whole yet. The dates are fitted when the project schedules.
        GetManager().GetObjectManager().RecordRepair(DescribeStored() +
                                                     ": missing calendar replaced by the project's null calendar");
        NotifyChange();
        calendar.Assign(project.nullCalendar());
    }

    // Complete a timing that lacks one of its three values.
    const bool start = startTime().IsValid();
    const bool finish = finishTime().IsValid();
    const bool length = duration().IsValid();
    if (start && finish && !length) {
        NotifyChange();
        if (finishTime() < startTime()) {
            startTime.Assign(finishTime());
            duration.Assign(date::Seconds(0));
        } else {
            duration.Assign(calendar()->GetWorkDuration(startTime(), finishTime()));
        }
    } else if (length && start != finish) {
        const date::TimeDuration stored = duration();
        SetDuration(stored);
    }

    NotifyChange();
    if (material.GetStored() == nullptr) {
        NotifyChange();
        material.Assign(project.nullMaterial());
        UpdateMaterialBasedId();
    }

    serialization::ObjectManager& objects = GetManager().GetObjectManager();
    // A haul whose route no longer connects its ends cannot be laid out: it goes, rather
    // than failing the whole load. It is destroyed once everything is validated: its end
    // now could reach objects whose watches are not connected yet.
    const HaulList hauls = incomingHauls();
    for (Haul* haul : hauls) {
        if (haul == nullptr) {
            continue;
        }
        try {
            static_cast<void>(haul->GetHaulLocationSpans());
        } catch (const std::exception& exception) {
            NotifyChange();
            haul->ReleaseRestoredLinks();
            objects.DropAfterRestore(*haul, Describe(*this) + ": incoming haul removed: " + exception.what());
        }
    }

    bool asap = false;
    if (memento.Get("ASAP", asap)) {
        NotifyChange();
        constraintType.Assign(asap ? ConstraintType::AS_SOON_AS_POSSIBLE : ConstraintType::NO_CONSTRAINT);
    }

    NotifyChange();
    if (location() == nullptr) {
        // The hauls of a task that lost its location no longer fit it.
        objects.RecordRepair(DescribeStored() + ": missing location replaced by the root location");
        location.Assign(project.rootLocation());
        for (Object* child : GetChildrenOfClass(Haul::GetStaticClassId())) {
            auto* haul = static_cast<Haul*>(child);
            haul->ReleaseRestoredLinks();
            objects.DropAfterRestore(*haul, DescribeStored() + ": haul " + haul->DescribeStored() +
                                                " removed with the missing location");
        }
        for (Haul* haul : HaulList(incomingHauls())) {
            haul->ReleaseRestoredLinks();
            objects.DropAfterRestore(*haul, DescribeStored() + ": incoming haul " + haul->DescribeStored() +
                                                " removed with the missing location");
        }
    }
    NotifyChange();
    if (Location* current = location()) {
        if (current->objects().count(this) == 0) {
            NotifyChange();
            current->AddTask(*this);
        }
    }

    // Resources below a task come from old files and go. Other tasks not validated yet may
    // still count units of them, without the watch that would clear those: they are
    // destroyed once everything is validated.
    for (Object* child : children()) {
        if (auto* resource = dynamic_cast<Resource*>(child)) {
            objects.DropAfterRestore(*resource, {});
        }
    }

    if (IsSumTask()) {
        UpdateCalendarFromChildren();
        UpdateTimingFromChildren();
        UpdateLocationFromChildren();
        UpdateActualTimingFromChildren();
        UpdateFloatFromChildren();
        UpdateStatus();
    }
    if (IsAutomaticDuration()) {
        const date::TimeDuration automatic = MakeDurationFromResources();
        if (!(duration() == automatic)) {
            SetDuration(automatic);
        }
    }
}

void Task::RepairRestoredRegistrations(const serialization::Memento& memento)
{
    // A file states these lists apart from the links and hauls they list, and by now an
    // object validated earlier may have destroyed some of them: the lists are made again
    // from the stored ids, keeping only live entries that name this task at their own end
    // (a dropped link names no predecessor).
    serialization::ObjectManager& objects = GetManager().GetObjectManager();
    const auto rebuild = [&](auto& property, const char* what, auto&& own) {
        using Entry = std::remove_pointer_t<typename std::decay_t<decltype(property.Get())>::value_type>;
        auto& list = property.GetMutable();
        const std::size_t before = list.size();
        list.clear();
        const std::vector<Entry*> stored = GetStoredLiveObjects<Entry>(memento, property.GetName());
        // A milestone may have thousands of links: repeats are found without a search each.
        utils::SeenSet<const Entry*> seen(stored.size());
        for (Entry* entry : stored) {
            if (own(*entry) && seen.Insert(entry)) {
                list.push_back(entry);
            }
        }
        if (list.size() < before) {
            objects.RecordRepair(Describe(*this) + ": " + std::to_string(before - list.size()) + " " + what +
                                 " that are not its own removed");
        }
    };
    rebuild(successors, "successor links", [this](const Dependency& link) { return link.parent.GetStored() == this; });
    rebuild(predecessors, "predecessor links", [this](const Dependency& link) { return link.successor.Get() == this; });
    rebuild(incomingHauls, "incoming hauls", [this](const Haul& haul) { return haul.destination.Get() == this; });
}

void Task::RestoreSubjects()
{
    Object::RestoreSubjects();
    if (const Calendar* own = calendar()) {
        WhenDestroyedNullify(calendar);
        own->changed.Connect(*this, [this] { OnCalendarChanged(); });
    }
    for (const auto& entry : resourceUnits()) {
        const Resource* resource = entry.first;
        if (resource == nullptr) {
            continue;
        }
        WhenDestroyed(*resource, [this, resource] { SetResourceUnits(resource, 0.0); });
        resource->productionRates.GetChangedSignal().Connect(*this, [this] { UpdateAutomaticDuration(); });
        resource->resourceUnits.GetChangedSignal().Connect(*this, [this] {
            UpdateAutomaticDuration();
            UpdateProjectTimings();
        });
    }
    // Once: the record of a change does not change while the subscriptions below are made,
    // so a second notification would record nothing more.
    NotifyChange();
    WhenDestroyedRemoveFromContainer(haulResources.GetMutable());
    WhenDestroyedRemoveFromContainer(successors.GetMutable());
    WhenDestroyedRemoveFromContainer(predecessors.GetMutable());
    if (const Material* own = material.GetStored()) {
        WhenDestroyedSelfDestruct(*own);
    }
    if (const Location* own = location()) {
        WhenDestroyedSelfDestruct(*own);
    }
    WhenDestroyedRemoveFromContainer(incomingHauls.GetMutable());
    WhenDestroyedRemoveFromContainer(haulExceptions.GetMutable());
}

}  // namespace mw::domain
