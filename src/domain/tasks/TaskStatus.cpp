/*
 * Derives a task's status from its dates and the project's status period, and carries it up the
 * task tree and to the task's location. UpdateStatus may leave a sum task to a running batch;
 * otherwise ApplyStatusUpdate computes the value, AssignStatus stores it and adjusts the parent's
 * tally, and the parent is then updated in turn. That tally is used only while its generation
 * equals the restore generation, and is recounted otherwise. GetStationStatusMap applies the same
 * period along the stations, cutting the segments of a running task where the period begins and
 * ends.
 */
#include "domain/tasks/TaskStatus.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <boost/numeric/conversion/cast.hpp>

#include "date/Date.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "domain/tasks/TaskSegments.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

// The tally and the status table index their five columns with the value plus one, so -1 to 3
// lands on 0 to 4. A new enumerator has to widen these bounds, the counts and the table together.
bool IsInEnumeration(TaskStatus status)
{
    const int value = static_cast<int>(status);
    return value >= -1 && value <= 3;
}

/// Nearest whole station, halves away from zero; a station beyond int fails the range check.
int ToStation(double station)
{
    return boost::numeric_cast<int>(std::round(station));
}

using StationInterval = StationStatusIntervalMap::interval_type;

// Drops empty pieces, so callers may cut a segment at its own end without a check. The interval
// excludes `high`, so pieces that meet at a station do not overlap and are not combined.
void AddSegment(StationStatusIntervalMap& map, int low, int high, TaskStatus status)
{
    if (low < high) {
        map += std::make_pair(StationInterval::right_open(low, high), status);
    }
}

}  // namespace

TaskStatus& operator+=(TaskStatus& left, const TaskStatus& right)
{
    using S = TaskStatus;
    ASSERT_MSG(IsInEnumeration(left), "false");
    // These two keep their value whatever is added, so the table has no rows for them and `right`
    // is not checked here.
    if (left == S::Unknown || left == S::InProgress) {
        return left;
    }
    ASSERT_MSG(IsInEnumeration(right), "false");
    // Rows NotStarted, Finished, Downtime; columns Unknown .. Downtime.
    static constexpr std::array<std::array<S, 5>, 3> table{{
        {S::Unknown, S::NotStarted, S::InProgress, S::Downtime, S::Downtime},
        {S::Unknown, S::Downtime, S::InProgress, S::Finished, S::Downtime},
        {S::Unknown, S::Downtime, S::InProgress, S::Downtime, S::Downtime},
    }};
    // Finished += NotStarted takes row 1 and column 0 + 1, which gives Downtime; Finished +=
    // Finished takes column 3 and stays Finished.
    const int row = left == S::NotStarted ? 0 : (left == S::Finished ? 1 : 2);
    left = table[row][static_cast<int>(right) + 1];
    return left;
}

TaskStatus GetStatusFromTasks(const TaskSet& tasks)
{
    if (tasks.empty()) {
        return TaskStatus::Unknown;
    }
    const auto any = [&tasks](TaskStatus wanted) {
        return std::any_of(tasks.begin(), tasks.end(),
                           [wanted](const Task* task) { return task->status.Get() == wanted; });
    };
    // InProgress is looked for before Unknown, so one running task decides even beside tasks of
    // unknown status. A value outside the enumeration reaches the assertion below only when
    // neither is present.
    if (any(TaskStatus::InProgress)) {
        return TaskStatus::InProgress;
    }
    if (any(TaskStatus::Unknown)) {
        return TaskStatus::Unknown;
    }
    StatusTally tally;
    for (const Task* task : tasks) {
        const TaskStatus status = task->status.Get();
        ASSERT_MSG(IsInEnumeration(status), "false");
        tally.Add(status);
    }
    return tally.GetStatus();
}

bool StatusTally::Add(TaskStatus status) noexcept
{
    if (!IsInEnumeration(status)) {
        return false;
    }
    ++m_counts[static_cast<std::size_t>(static_cast<int>(status) + 1)];
    return true;
}

bool StatusTally::Remove(TaskStatus status) noexcept
{
    if (!IsInEnumeration(status)) {
        return false;
    }
    std::size_t& count = m_counts[static_cast<std::size_t>(static_cast<int>(status) + 1)];
    // The counts are unsigned, so taking one from zero would wrap to a huge number and spoil the
    // total. False tells the owner that its tally no longer matches its tasks.
    if (count == 0) {
        return false;
    }
    --count;
    return true;
}

TaskStatus StatusTally::GetStatus() const noexcept
{
    const auto count = [this](TaskStatus status) { return m_counts[static_cast<std::size_t>(static_cast<int>(status) + 1)]; };
    std::size_t total = 0;
    for (const std::size_t each : m_counts) {
        total += each;
    }
    if (total == 0) {
        return TaskStatus::Unknown;
    }
    if (count(TaskStatus::InProgress) > 0) {
        return TaskStatus::InProgress;
    }
    if (count(TaskStatus::Unknown) > 0) {
        return TaskStatus::Unknown;
    }
    // From here on only NotStarted, Finished and Downtime can be counted.
    const std::size_t notStarted = count(TaskStatus::NotStarted);
    const std::size_t finished = count(TaskStatus::Finished);
    if (notStarted == total) {
        return TaskStatus::NotStarted;
    }
    if (count(TaskStatus::Downtime) == total) {
        return TaskStatus::Downtime;
    }
    if (finished == total) {
        return TaskStatus::Finished;
    }
    // Two Finished and one NotStarted give Downtime, with or without Downtime tasks beside them.
    // Finished or NotStarted mixed with Downtime alone falls through to Unknown, where operator+=
    // would give Downtime.
    if (notStarted > 0 && finished > 0) {
        return TaskStatus::Downtime;
    }
    return TaskStatus::Unknown;
}

void Task::UpdateStatus()
{
    // A leaf's own status is cheap; what it passes on is deferred inside a batch.
    if (IsSumTask()) {
        // When the project takes the update over, nothing is computed now and the stored status
        // stays the old one until then.
        if (Project* project = FindBatchingProject(*this); project != nullptr && project->DeferStatusUpdate(*this)) {
            return;
        }
    }
    ApplyStatusUpdate();
}

void Task::AssignStatus(TaskStatus result)
{
    // The old value is read before the store, since the parent's tally has to take it out before
    // counting the new one. An unchanged status is passed on too; OnChildStatusChanged drops it.
    const TaskStatus previous = status.Get();
    NotifyChange();
    status.Assign(result);
    if (Location* taskLocation = location.Get()) {
        taskLocation->OnTaskStatusChanged(*this, previous, result);
    }
    if (Task* parentTask = GetTaskParent()) {
        parentTask->OnChildStatusChanged(previous, result);
    }
}

void Task::OnChildStatusChanged(TaskStatus from, TaskStatus to)
{
    // A tally of another generation is recounted by GetChildTasksStatus anyway, so it is not
    // adjusted.
    if (from == to || m_childStatusGeneration != GetRestoreGeneration()) {
        return;
    }
    // If Remove succeeds and Add fails, the tally is one task short; generation 0 marks it as
    // unusable and forces a recount.
    if (!m_childStatusTally.Remove(from) || !m_childStatusTally.Add(to)) {
        m_childStatusGeneration = 0;
    }
}

TaskStatus Task::GetChildTasksStatus()
{
    if (m_childStatusGeneration == 0 || m_childStatusGeneration != GetRestoreGeneration()) {
        m_childStatusTally.Clear();
        bool counted = true;
        for (const Task* child : GetTasks(false)) {
            // Add stands first in the expression, so that each child is still passed to it after
            // one has failed.
            counted = m_childStatusTally.Add(child->status.Get()) && counted;
        }
        if (!counted) {
            // A value outside the enumeration: the full count decides (or fails its check).
            m_childStatusGeneration = 0;
            const TaskList children = GetTasks(false);
            return GetStatusFromTasks(TaskSet(children.begin(), children.end()));
        }
        m_childStatusGeneration = GetRestoreGeneration();
    }
    return m_childStatusTally.GetStatus();
}

void Task::ApplyStatusUpdate()
{
    Project& project = GetProject();
    if (!IsSumTask()) {
        const auto [periodStart, periodFinish] = project.GetStatusTimeSpan();
        const date::Date& start = startTime.Get();
        const date::Date& finish = finishTime.Get();
        // Finished is what remains when the period starts at or after the finish. For a task from
        // day 10 to day 20, a period from day 8 to day 10 gives InProgress and one starting on day
        // 20 gives Finished. A zero-length task on day 10 is Finished for a period that is just
        // day 10.
        TaskStatus result = TaskStatus::Finished;
        if (!periodStart.IsValid() || !start.IsValid() || !finish.IsValid()) {
            result = TaskStatus::Unknown;
        } else if (periodFinish < start) {
            result = TaskStatus::NotStarted;
        } else if (periodStart < finish) {
            result = TaskStatus::InProgress;
        }
        AssignStatus(result);
    } else {
        TaskStatus result = TaskStatus::Unknown;
        // During destruction the children are not read and the status becomes Unknown.
        if (!IsDestroying()) {
            result = GetChildTasksStatus();
        }
        AssignStatus(result);
        const Object* parentObject = parent();
        // Only a sum task at the top, whose parent object is missing or has no parent itself,
        // updates the project; lower ones get there through their ancestors.
        if (parentObject == nullptr || parentObject->parent() == nullptr) {
            project.UpdateStatus();
        }
    }
    // The parent has to come after AssignStatus, because its new status rests on the tally
    // adjusted there.
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateStatus();
    }
    if (Location* taskLocation = location.Get()) {
        taskLocation->UpdateStatus();
    }
}

StationStatusIntervalMap GetStationStatusMap(const Task& task)
{
    StationStatusIntervalMap result;
    const TaskStatus taskStatus = task.status.Get();
    if (!task.GetStartStation() || !task.GetEndStation() || !IsInEnumeration(taskStatus)) {
        return result;
    }
    if (taskStatus != TaskStatus::InProgress) {
        for (const auto& [interval, density] : task.GetIntervals()) {
            // Rounding outward covers each station touched: 10.2 to 19.5 becomes [10, 20).
            // Neighbours may then overlap by a station, which changes nothing, as a status
            // combined with itself stays the same.
            AddSegment(result, static_cast<int>(std::floor(interval.lower())),
                       static_cast<int>(std::ceil(interval.upper())), taskStatus);
        }
        return result;
    }

    const auto [periodStart, periodFinish] = task.GetProject().GetStatusTimeSpan();
    const Task::Order direction = task.GetOrder();
    for (const TaskSegment& segment : MakeTaskSegments(task, WholeTask)) {
        int segmentLowStation = ToStation(segment.start.station);
        int segmentHighStation = ToStation(segment.finish.station);
        if (direction == Task::Order::HIGH) {
            // With HIGH the work runs towards lower stations, so the two change places to keep low
            // before high.
            std::swap(segmentLowStation, segmentHighStation);
        }
        // A short segment can round to nothing: 10.1 to 10.4 becomes 10 to 10.
        if (segmentLowStation == segmentHighStation) {
            continue;
        }
        ASSERT(segmentLowStation < segmentHighStation);
        // A segment without duration has no time range to map the period onto.
        if (segment.start.time == segment.finish.time) {
            continue;
        }
        ASSERT(segment.start.time < segment.finish.time);

        if (periodFinish < segment.start.time) {
            AddSegment(result, segmentLowStation, segmentHighStation, TaskStatus::NotStarted);
        } else if (!(periodStart < segment.finish.time)) {
            AddSegment(result, segmentLowStation, segmentHighStation, TaskStatus::Finished);
        } else if (direction == Task::Order::NON_LINEAR) {
            // Without a direction there is no front to place by date, so the whole segment counts
            // as running.
            AddSegment(result, segmentLowStation, segmentHighStation, TaskStatus::InProgress);
        } else {
            const int ia = ToStation(date::MapDateToRange(periodStart, segment.start.time, segment.finish.time,
                                                          segment.start.station, segment.finish.station));
            const int ib = ToStation(date::MapDateToRange(periodFinish, segment.start.time, segment.finish.time,
                                                          segment.start.station, segment.finish.station));
            if (direction == Task::Order::LOW) {
                // For stations 100 to 200 and a period mapped to 130 and 150 this gives Finished
                // [100, 130), InProgress [130, 150) and NotStarted [150, 200). A period that began
                // before the segment is clamped to 100, which leaves the Finished piece empty.
                const int statusLowStation = std::max(ia, segmentLowStation);
                const int statusHighStation = std::min(ib, segmentHighStation);
                ASSERT(statusLowStation <= statusHighStation);
                AddSegment(result, segmentLowStation, statusLowStation, TaskStatus::Finished);
                AddSegment(result, statusLowStation, statusHighStation, TaskStatus::InProgress);
                AddSegment(result, statusHighStation, segmentHighStation, TaskStatus::NotStarted);
            } else {
                // Work comes from the high end, so the period's finish maps to the lower station.
                // From 200 down to 100, with the period mapped to 170 and 150, this gives
                // NotStarted [100, 150), InProgress [150, 170) and Finished [170, 200).
                const int statusLowStation = std::max(ib, segmentLowStation);
                const int statusHighStation = std::min(ia, segmentHighStation);
                ASSERT(statusLowStation <= statusHighStation);
                AddSegment(result, segmentLowStation, statusLowStation, TaskStatus::NotStarted);
                AddSegment(result, statusLowStation, statusHighStation, TaskStatus::InProgress);
                AddSegment(result, statusHighStation, segmentHighStation, TaskStatus::Finished);
            }
        }
    }
    return result;
}

}  // namespace mw::domain
