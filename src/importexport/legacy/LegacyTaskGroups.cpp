/*
 * Restores summary tasks, dependencies, filters and actuals from legacy records, and holds the
 * passes that finish them. Handlers only note down what hinges on other records: milestone filters
 * go to m_milestoneFilters, actuals to m_actuals and work-day lags to m_workDayDelays. After the
 * record pass, CreateMilestones, AddActuals and SetWorkDayDelays turn these into milestone tasks,
 * actual entries and delays. By then second tasks, calendars and filter picks are known, whatever
 * order the records came in.
 */
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "date/TimeDuration.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/legacy/LegacyValues.h"
#include "importexport/legacy/MarlowenInputArchive.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/SnapshotObject.h"
#include "serialization/StateManager.h"
#include "utils/Exception.h"

namespace mw::importexport {

namespace {

using UuidType = MarlowenInputArchive::UuidType;

/// The legacy dependency type that stands for no dependency.
constexpr int kNoDependency = 4;

}  // namespace

void MarlowenInputArchive::RestoreSummaryTask(const Memento& record)
{
    domain::Task& task = *GetOrCreateObject<domain::Task>(record.GetObject().GetObjectId());
    task.parent.Set(GetOrCreateObject<domain::Task>(record.Get<UuidType>("206")));
    const auto comment = record.Get<std::string>("211");
    if (!comment.empty()) {
        task.comment.Set(comment);
    }
    RestoreGraphicStyle(task, *MakeMemento(record, "223"));
    if (record.Get<bool>("207")) {
        task.haulConstraint.Set(domain::TaskHaulConstraint::PreferInternal);
    }
    // Checked second so that OnlyInternal wins when both flags are set; with neither flag the
    // constraint is left as it was.
    if (record.Get<bool>("233")) {
        task.haulConstraint.Set(domain::TaskHaulConstraint::OnlyInternal);
    }
}

void MarlowenInputArchive::RestoreDependency(const Memento& record)
{
    domain::Task* predecessor = GetOrCreateObject<domain::Task>(record.Get<UuidType>("201"));
    domain::Task* successor = GetOrCreateObject<domain::Task>(record.Get<UuidType>("202"));
    const int firstDays = record.Get<int>("203");
    const int secondDays = record.Get<int>("206");
    const int type = record.Get<int>("207");
    const bool workDays = record.Get<bool>("209");
    const bool makeFirst = record.Get<bool>("210");
    const bool makeSecond = record.Get<bool>("211");
    // A link without both ends has nothing to link.
    if (type == kNoDependency || predecessor == nullptr || successor == nullptr) {
        return;
    }
    // Types 0 to 3 remain valid and are cast unchanged to domain::DependencyType below, so that
    // enum's numbering has to agree with the legacy one. The range check follows the early return,
    // so an unknown type on a link with a missing end is passed over, not rejected.
    if (type < 0 || type > kNoDependency) {
        MW_THROW(std::runtime_error("invalid file format"));
    }
    const auto make = [&](int days, bool first) {
        // Three calendar days become 72 hours at once. A lag in work days starts at zero, because
        // the predecessor's calendar and its hours may not have been read yet; SetWorkDayDelays
        // fills it in.
        const date::TimeDuration delay = workDays ? date::Seconds(0) : date::Hours(24) * days;
        // The first link is the binding one: a minimum lag, hard; the second is neither.
        auto* dependency = new domain::Dependency(*predecessor, *successor, static_cast<domain::DependencyType>(type),
                                                  delay, first, first);
        dependency->NotifyCreated();
        dependency->customCalendar.Set(true);
        if (workDays) {
            dependency->calendar.Set(predecessor->calendar.Get());
            m_workDayDelays[dependency] = days;
        } else {
            dependency->calendar.Set(m_project->nullCalendar.Get());
        }
    };
    // The two flags are independent, so one record can give two dependencies between the same
    // tasks, each with its own day count, or none.
    if (makeFirst) {
        make(firstDays, true);
    }
    if (makeSecond) {
        make(secondDays, false);
    }
}

void MarlowenInputArchive::RestoreFilter(const Memento& record)
{
    auto* filter = new presentation::Filter(*m_settings);
    filter->NotifyCreated();
    // The id comes first: RestoreNameAndDescription and RestoreMilestoneFilter both look the
    // filter up by it.
    filter->SetObjectId(record.GetObject().GetObjectId());
    RestoreNameAndDescription(record);
    const auto makeObjectFilter = [filter] {
        auto* objectFilter = new presentation::ObjectFilter(*filter);
        objectFilter->NotifyCreated();
        return objectFilter;
    };
    // A nil entry names nothing to pick, and is passed over.
    if (record.Get<bool>("210")) {
        presentation::ObjectFilter* materials = makeObjectFilter();
        filter->materialFilter.Set(materials);
        for (const UuidType& id : record.Get<std::vector<UuidType>>("202")) {
            if (!id.is_nil()) {
                materials->SetCherry(GetOrCreateObject<domain::Material>(id), true);
            }
        }
    }
    if (record.Get<bool>("212")) {
        presentation::ObjectFilter* locations = makeObjectFilter();
        filter->locationFilter.Set(locations);
        for (const auto& [id, unused] : record.Get<std::map<UuidType, std::pair<double, double>>>("204")) {
            if (!id.is_nil()) {
                locations->SetCherry(GetOrCreateObject<domain::Location>(id), true);
            }
        }
    }
    // The task filter has no flag of its own; either list being non-empty creates it, even if it
    // holds only nil entries.
    const auto excluded = record.Get<std::vector<UuidType>>("206");
    const auto included = record.Get<std::vector<UuidType>>("207");
    if (!excluded.empty() || !included.empty()) {
        presentation::ObjectFilter* tasks = makeObjectFilter();
        filter->taskFilter.Set(tasks);
        for (const UuidType& id : included) {
            if (!id.is_nil()) {
                tasks->SetCherry(GetOrCreateObject<domain::Task>(id), true);
            }
        }
        // Exclusions are applied last, so for a task in both lists the final call passes false.
        for (const UuidType& id : excluded) {
            if (!id.is_nil()) {
                tasks->SetCherry(GetOrCreateObject<domain::Task>(id), false);
            }
        }
    }
}

void MarlowenInputArchive::RestoreMilestoneFilter(const Memento& record)
{
    RestoreFilter(record);
    const UuidType& id = record.GetObject().GetObjectId();
    // RestoreFilter does not return what it makes, so the filter is fetched again by its id. It
    // lives only until CreateMilestones has picked tasks with it.
    auto* filter = dynamic_cast<presentation::Filter*>(m_stateManager->GetObjectManager().GetObject(id));
    ASSERT(filter != nullptr);
    m_milestoneFilters[id] = {filter, GetLegacyDate(record, "301"), GetLegacyDate(record, "302")};
}

void MarlowenInputArchive::RestoreWorkSiteActual(const Memento& record)
{
    domain::Task* task = GetOrCreateObject<domain::Task>(GetRequiredReference(record, "201"));
    // Called for its effect alone: the material exists from here on, though the actual does not
    // refer to it.
    GetOrCreateObject<domain::Material>(record.Get<UuidType>("206"));
    // The flag from field 211 becomes keepTask. If it is false, AddActuals may move the entry to
    // the second task of a transfer, which might not exist yet at this point.
    m_actuals.push_back({record.Get<double>("215"), GetLegacyDate(record, "203"), GetLegacyDate(record, "202"),
                         record.Get<bool>("211"), task});
}

void MarlowenInputArchive::RestoreTaskActual(const Memento& record)
{
    domain::Task* task = GetOrCreateObject<domain::Task>(GetRequiredReference(record, "201"));
    m_actuals.push_back(
        {record.Get<double>("300"), GetLegacyDate(record, "203"), GetLegacyDate(record, "202"), true, task});
}

void MarlowenInputArchive::CreateMilestones()
{
    for (const auto& [id, entry] : m_milestoneFilters) {
        auto* milestone = new domain::Task(*m_milestones);
        milestone->NotifyCreated();
        milestone->name.Set(entry.filter->name.Get());
        // Set before the tasks are walked, so that the check below passes over this milestone and
        // those made in earlier rounds.
        milestone->milestone.Set(true);
        milestone->startTime.Set(entry.start);
        milestone->finishTime.Set(entry.finish);
        for (domain::Task* task : m_project->GetTasks(true)) {
            if (task->milestone.Get() || !entry.filter->IsPresent(*task)) {
                continue;
            }
            // The start binds (a minimum lag), the finish only shows.
            auto* start = new domain::Dependency(*milestone, *task, domain::DependencyType::StartStart,
                                                 date::Seconds(0), true, false);
            start->NotifyCreated();
            auto* finish = new domain::Dependency(*milestone, *task, domain::DependencyType::FinishFinish,
                                                  date::Seconds(0), false, false);
            finish->NotifyCreated();
        }
        entry.filter->Destroy();
    }
}

void MarlowenInputArchive::AddActuals()
{
    for (const Actual& actual : m_actuals) {
        domain::Task* task = actual.task;
        if (!actual.keepTask) {
            // m_secondTasks is keyed by the record id, which is also the id of the first task. A
            // transfer's actual with keepTask false thus lands on the destination task; a work
            // site without a second task keeps its own.
            const auto it = m_secondTasks.find(task->GetObjectId());
            if (it != m_secondTasks.end()) {
                task = it->second;
            }
        }
        // The actual spans the task's whole station range; a missing station counts as 0.0.
        task->AddActual(task->GetStartStation().value_or(0.0), task->GetEndStation().value_or(0.0), actual.quantity,
                        actual.start, actual.finish);
    }
}

void MarlowenInputArchive::SetWorkDayDelays()
{
    for (const auto& [dependency, days] : m_workDayDelays) {
        domain::Task* predecessor = dependency->predecessor.Get();
        // Set again because RestoreDependency may have copied the calendar before the
        // predecessor's own record was read.
        dependency->calendar.Set(predecessor->calendar.Get());
        const domain::Calendar* calendar = dependency->GetCalendar();
        const double hours = calendar != nullptr ? calendar->hoursPerWorkDay.Get() : date::HOURS_PER_DAY;
        // With 8 hours per work day, a lag of 3 days becomes 24 hours; without a calendar each day
        // counts date::HOURS_PER_DAY.
        dependency->delay.Set(date::Hours(hours) * days);
    }
}

}  // namespace mw::importexport
