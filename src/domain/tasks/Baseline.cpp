/*
 * Keeps a map from task to planned start, finish and work duration, and watches the tasks in it so
 * that a destroyed one loses its entry. The setters for start, finish, duration and whole sets all
 * end in SetTiming, which puts the dates in order and derives the duration, so the three values of
 * an entry agree when written. After a change to the set of entries RestoreSubjects registers the
 * watches again.
 */
#include "domain/tasks/Baseline.h"

#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

const Calendar& GetTaskCalendar(const Task& task)
{
    const Calendar* calendar = task.calendar.Get();
    ASSERT(calendar != nullptr);
    return *calendar;
}

}  // namespace

Baseline::Baseline(serialization::StateManager& manager, const ObjectIdType& objectId) : Object(manager, objectId) {}

Baseline::Baseline(Object& parent) : Object(parent)
{
    // Reads the tasks through GetProject, so the base class must already have placed the baseline
    // under its parent.
    SetAllTimings();
}

Baseline::Baseline(const Baseline& other) : Object(other), tasks(this, other.tasks.Get()) {}

Baseline::~Baseline() = default;

void Baseline::CheckObject() const
{
    Object::CheckObject();
    for (const auto& [task, timing] : tasks.Get()) {
        const auto& [start, finish, duration] = timing;
        // Entries that lack one of the dates pass; with both, the order and a non-negative
        // duration are required.
        ASSERT(!start.IsValid() || !finish.IsValid() ||
               (start <= finish && duration.IsValid() && duration >= mw::date::Seconds(0)));
    }
}

bool Baseline::IsDefault() const
{
    return GetProject().GetBaseline() == this;
}

void Baseline::SetTiming(const Task& task, const date::Date& start, const date::Date& finish)
{
    // The invalid date orders after every valid one: an invalid start invalidates the finish.
    const date::Date storedFinish = finish < start ? start : finish;
    date::TimeDuration duration;
    // The calendar is needed only here, so a task without one can still take an entry with a
    // missing date. Example: start 10 May with finish 8 May is stored as 10 May for both; start 10
    // May with an invalid finish keeps the start and gets no duration.
    if (start.IsValid() && storedFinish.IsValid()) {
        duration = GetTaskCalendar(task).GetWorkDuration(start, storedFinish);
    }
    ASSERT(!duration.IsNegative());
    NotifyChange();
    const Timing timing{start, storedFinish, duration};
    TaskTimings& map = tasks.GetMutable();
    // An equal entry is neither rewritten nor watched anew, though the change has been announced
    // by then.
    if (const auto it = map.find(&task); it != map.end() && it->second == timing) {
        return;
    }
    map[&task] = timing;
    RestoreSubjects();
}

void Baseline::SetTimings(const TaskSet& taskSet)
{
    for (const Task* task : taskSet) {
        SetTiming(*task, task->startTime.Get(), task->finishTime.Get());
    }
}

void Baseline::SetAllTimings()
{
    const std::vector<Task*> all = GetProject().GetTasks(true);
    SetTimings(TaskSet(all.begin(), all.end()));
}

void Baseline::SetStart(const Task& task, const date::Date& start)
{
    SetTiming(task, start, GetFinish(task));
}

void Baseline::SetFinish(const Task& task, const date::Date& finish)
{
    // Needs a valid start in the entry for the finish to be kept, because SetTiming invalidates a
    // finish without one. When filling an empty entry, set the start first.
    SetTiming(task, GetStart(task), finish);
}

void Baseline::SetDuration(const Task& task, const date::TimeDuration& duration)
{
    auto [start, finish] = GetTiming(task);
    const Calendar& calendar = GetTaskCalendar(task);
    // The start wins: when it is valid, the old finish is replaced. With neither date valid, both
    // stay so and the given duration is not kept, since SetTiming derives its own from the dates.
    if (start.IsValid()) {
        finish = calendar.AddWorkTime(start, duration, date::FINISH);
    } else if (finish.IsValid()) {
        start = calendar.AddWorkTime(finish, -duration, date::START);
    }
    SetTiming(task, start, finish);
}

std::pair<date::Date, date::Date> Baseline::GetTiming(const Task& task) const
{
    const TaskTimings& map = tasks.Get();
    if (const auto it = map.find(&task); it != map.end()) {
        return {std::get<0>(it->second), std::get<1>(it->second)};
    }
    return {};
}

date::Date Baseline::GetStart(const Task& task) const
{
    return GetTiming(task).first;
}

date::Date Baseline::GetFinish(const Task& task) const
{
    return GetTiming(task).second;
}

date::TimeDuration Baseline::GetDuration(const Task& task) const
{
    const TaskTimings& map = tasks.Get();
    if (const auto it = map.find(&task); it != map.end()) {
        return std::get<2>(it->second);
    }
    return {};
}

TaskSet Baseline::GetTasks() const
{
    TaskSet result;
    for (const auto& entry : tasks.Get()) {
        // The baseline only reads its tasks; the set type is the project-wide one.
        result.insert(const_cast<Task*>(entry.first));
    }
    return result;
}

void Baseline::RemoveTask(const Task& task)
{
    NotifyChange();
    // Also runs from the destruction callback, so the task serves only as a key here and its
    // members are not read.
    if (tasks.GetMutable().erase(&task) > 0) {
        RestoreSubjects();
    }
}

void Baseline::Clear()
{
    if (tasks.Get().empty()) {
        return;
    }
    NotifyChange();
    tasks.GetMutable().clear();
    RestoreSubjects();
}

void Baseline::RestoreSubjects()
{
    Object::RestoreSubjects();
    NotifyChange();
    for (const auto& entry : tasks.Get()) {
        const Task* task = entry.first;
        if (task != nullptr) {
            // The pointer is captured by value because the callback erases the map entry it came
            // from.
            WhenDestroyed(*task, [this, task] { RemoveTask(*task); });
        }
    }
}

}  // namespace mw::domain
