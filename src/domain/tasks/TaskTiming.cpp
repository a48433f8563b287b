/*
 * Keeps the start, finish and duration of a leaf task consistent under its own calendar, and
 * derives floats, variances and actual dates from stored values. Setting one planned value
 * recomputes another through the other setters; the chain ends where a snapped date equals the
 * stored one. A setter that stored a value ends with RunTimingTail, which rolls dates up to the
 * parent, refreshes the status and updates the project's timings. Setting a sum task's start
 * shifts the leaves below it, while its finish and duration cannot be set here. Float and actual
 * dates have roll-ups of their own.
 */
#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "domain/core/Exception.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

// The planned-date setters of a leaf all work through its calendar, so a leaf needs one before its
// dates are set.
const Calendar& GetOwnCalendar(const Task& task)
{
    const Calendar* calendar = task.calendar.Get();
    ASSERT(calendar != nullptr);
    return *calendar;
}

/// What every setter of start, finish and duration ends with once it stored a value.
void RunTimingTail(Task& task)
{
    // Runs after the store, since UpdateStatus compares the new dates with the status period.
    // Nested setters end here too, so one change may pass through more than once.
    if (Task* parentTask = task.GetTaskParent()) {
        parentTask->UpdateTimingFromChildren();
    }
    task.UpdateStatus();
    task.GetProject().UpdateTimings(false);
}

/// The work time from the task's start (its finish without a start) to `until`.
date::TimeDuration GetWorkTimeFromStartTo(const Task& task, const date::Date& until)
{
    const date::Date& from = task.startTime.Get().IsValid() ? task.startTime.Get() : task.finishTime.Get();
    return GetOwnCalendar(task).GetWorkTimeBetween(from, until);
}

}  // namespace

// ---- planned dates ----

void Task::SetStartTime(const date::Date& start)
{
    if (IsSumTask()) {
        SetSumTaskStartTime(start);
        return;
    }
    const Calendar& ownCalendar = GetOwnCalendar(*this);
    const date::Date snapped = ownCalendar.GetNextBeginOfWorkIfHoliday(start);
    // Comparing the snapped date ends the mutual calls of the setters. It also means that a free
    // day which snaps to the present start changes nothing.
    if (snapped == startTime.Get()) {
        return;
    }
    const date::Date oldStart = startTime.Get();
    NotifyChange();
    startTime.Assign(snapped);
    if (snapped.IsValid()) {
        if (duration.Get().IsValid()) {
            // The duration is kept and the finish follows: with work from 08:00 to 16:00, a start
            // on Tuesday 08:00 and 12 hours end on Wednesday 12:00.
            const date::Date finish = ownCalendar.AddWorkTime(snapped, duration.Get(), date::FINISH);
            if (finish.IsValid()) {
                SetFinishTime(finish);
            } else {
                // With no valid finish from the calendar the new start is taken back, so the three
                // values still fit together. The tail below runs all the same.
                NotifyChange();
                startTime.Assign(oldStart);
            }
        } else if (finishTime.Get().IsValid()) {
            // There is no duration yet, so the two dates give it; a start moved past the finish
            // gives zero and not a negative length.
            if (finishTime.Get() < snapped) {
                duration.Set(date::Seconds(0));
            } else {
                duration.Set(ownCalendar.GetWorkTimeBetween(snapped, finishTime.Get()));
            }
        }
    } else if (IsAutomaticDuration()) {
        // The finish goes first, because SetDuration with a finish and no start would derive a
        // start again.
        finishTime.Set(date::Date());
        duration.Set(MakeDurationFromResources());
    } else {
        // A duration left beside the finish would let a later SetFinishTime derive the start that
        // was just cleared.
        duration.Set(date::TimeDuration());
    }
    RunTimingTail(*this);
}

void Task::SetFinishTime(const date::Date& finish)
{
    // The call is ignored without an error, as a sum task's finish comes from its children.
    if (IsSumTask()) {
        return;
    }
    const Calendar& ownCalendar = GetOwnCalendar(*this);
    // A zero-length task keeps its finish on its start, even outside work time.
    const date::Date snapped = finish == startTime.Get() ? finish : ownCalendar.GetPreviousEndOfWorkIfHoliday(finish);
    if (snapped == finishTime.Get()) {
        return;
    }
    const date::Date oldFinish = finishTime.Get();
    NotifyChange();
    finishTime.Assign(snapped);
    if (!snapped.IsValid()) {
        // Clearing the finish keeps the start, and a start alone has no duration.
        duration.Set(date::TimeDuration());
    } else if (startTime.Get().IsValid()) {
        if (snapped < startTime.Get()) {
            // SetStartTime still sees the old duration and, if that is valid, pushes the finish
            // out by it, so the zero has to be set afterwards.
            SetStartTime(snapped);
            duration.Set(date::Seconds(0));
        } else {
            duration.Set(ownCalendar.GetWorkTimeBetween(startTime.Get(), snapped));
        }
    } else if (duration.Get().IsValid()) {
        // Finish and duration are known and the start is not, so the start is counted back in work
        // time.
        const date::Date start = ownCalendar.AddWorkTime(snapped, -duration.Get(), date::START);
        if (start.IsValid()) {
            SetStartTime(start);
        } else {
            NotifyChange();
            finishTime.Assign(oldFinish);
        }
    }
    RunTimingTail(*this);
}

void Task::SetDuration(const date::TimeDuration& newDuration)
{
    // Checked before anything is stored and before the exit for sum tasks, so a negative value
    // throws for those too. Zero is accepted, and so is an invalid duration, which clears the
    // stored one.
    if (newDuration.IsValid() && newDuration.IsNegative()) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    if (IsSumTask()) {
        return;
    }
    // A duration typed by hand ends the automatic duration.
    if (IsAutomaticDuration() && !(MakeDurationFromResources() == newDuration)) {
        // The comparison above lets the value that the resources yield pass without ending the
        // automatic mode, as when UpdateAutomaticDuration sets it.
        autoDuration.Set(false);
    }
    const Calendar& ownCalendar = GetOwnCalendar(*this);
    const date::TimeDuration oldDuration = duration.Get();
    // Unlike the date setters, this one has no early return for an equal value. OnCalendarChanged
    // needs that: the same duration can give another finish under a new calendar.
    NotifyChange();
    duration.Assign(newDuration);
    if (newDuration.IsValid()) {
        // With both dates set the start stays and the finish moves; a start is derived only when
        // the finish stands alone.
        if (startTime.Get().IsValid()) {
            const date::Date finish = ownCalendar.AddWorkTime(startTime.Get(), newDuration, date::FINISH);
            if (finish.IsValid()) {
                SetFinishTime(finish);
            } else {
                NotifyChange();
                duration.Assign(oldDuration);
            }
        } else if (finishTime.Get().IsValid()) {
            const date::Date start = ownCalendar.AddWorkTime(finishTime.Get(), -newDuration, date::START);
            if (start.IsValid()) {
                SetStartTime(start);
            } else {
                NotifyChange();
                duration.Assign(oldDuration);
            }
        }
    } else if (startTime.Get().IsValid()) {
        // Dropping the duration drops the finish as well, and the start stays.
        SetFinishTime(date::Date());
    }
    RunTimingTail(*this);
}

void Task::SetSumTaskStartTime(const date::Date& start)
{
    // Without both an old and a new start there is no distance to shift by, so an invalid date
    // does not clear the leaves.
    if (!start.IsValid() || !startTime.Get().IsValid()) {
        return;
    }
    // This is elapsed time, not work time: a sum start moved from day 10 to day 13 takes leaves at
    // 10 and 14 to 13 and 17. Each leaf then snaps to its own calendar, so the gaps between them
    // may change.
    const date::TimeDuration delta = start - startTime.Get();
    TaskList descendants;
    AppendDescendantTasks(descendants);
    // All new starts first: moving one leaf rolls the sum task's own start up meanwhile.
    std::vector<std::pair<Task*, date::Date>> moves;
    for (Task* task : descendants) {
        // Sum tasks below are skipped, as their starts roll up from their leaves; a leaf without a
        // start stays without one.
        if (!task->IsSumTask() && task->startTime.Get().IsValid()) {
            moves.emplace_back(task, task->startTime.Get() + delta);
        }
    }
    // Each move would roll the whole tree up again; once at the end is enough.
    const RollUpBatch batch(GetProject());
    // The batch lives until the function returns, so it covers all of these moves.
    for (const auto& [task, newStart] : moves) {
        task->SetStartTime(newStart);
    }
}

void Task::OnCalendarChanged()
{
    if (IsSumTask()) {
        UpdateTimingFromChildren();
        return;
    }
    // All values are read first, because each setter below may change the others.
    const date::Date oldStart = startTime.Get();
    const date::Date oldFinish = finishTime.Get();
    const date::TimeDuration oldDuration = duration.Get();
    const date::Date oldEarlyStart = earlyStart.Get();
    const date::Date oldLateStart = lateStart.Get();
    const date::Date oldEarliestFreeStart = earliestFreeStart.Get();
    const date::Date oldLatestFreeStart = latestFreeStart.Get();
    // The duration comes last and wins. Under the new calendar the first two calls may have
    // changed the length between the dates; SetDuration puts the old length back and moves the
    // finish to fit.
    SetStartTime(oldStart);
    SetFinishTime(oldFinish);
    SetDuration(oldDuration);
    SetEarlyStart(oldEarlyStart);
    SetLateStart(oldLateStart);
    SetEarliestFreeStart(oldEarliestFreeStart);
    SetLatestFreeStart(oldLatestFreeStart);

    const Calendar& ownCalendar = GetOwnCalendar(*this);
    // SetStartTime has already snapped the start, so this applies when snapping did not reach a
    // work day.
    if (startTime.Get().IsValid() && !ownCalendar.IsWorkDay(startTime.Get())) {
        // The task keeps its duration and loses its dates.
        startTime.Set(date::Date());
        finishTime.Set(date::Date());
        // Set last, since clearing a date can clear the duration with it.
        duration.Set(oldDuration);
    }
    if (earlyStart.Get().IsValid() && !ownCalendar.IsWorkDay(earlyStart.Get())) {
        SetEarlyStart(date::Date());
    }
    if (lateStart.Get().IsValid() && !ownCalendar.IsWorkDay(lateStart.Get())) {
        SetLateStart(date::Date());
    }
}

void Task::MoveStartTime(const date::Date& start)
{
    const date::Date snapped = GetOwnCalendar(*this).GetNextBeginOfWorkIfHoliday(start);
    if (snapped == startTime.Get()) {
        return;
    }
    NotifyChange();
    const date::TimeDuration oldDuration = duration.Get();
    // A task with only a finish is moved by that date. MoveFinishTime then finds the finish valid
    // and goes on to SetFinishTime, so the two methods do not call each other without end.
    if (startTime.Get().IsValid() || !finishTime.Get().IsValid()) {
        SetStartTime(snapped);
    } else {
        MoveFinishTime(snapped);
    }
    ASSERT(!duration().IsValid() || oldDuration == duration());
}

void Task::MoveFinishTime(const date::Date& finish)
{
    const Calendar& ownCalendar = GetOwnCalendar(*this);
    const date::Date snapped = finish == startTime.Get() ? finish : ownCalendar.GetPreviousEndOfWorkIfHoliday(finish);
    if (snapped == finishTime.Get()) {
        return;
    }
    NotifyChange();
    const date::TimeDuration oldDuration = duration.Get();
    if (duration.Get().IsValid()) {
        ASSERT(startTime().IsValid());
        // SetFinishTime alone would change the length, so the start moves first: with a length of
        // 4, a finish moved from 20 to 25 puts the start on 21, and the finish then lands on 25.
        SetStartTime(ownCalendar.AddWorkTime(snapped, -duration.Get(), date::START));
    }
    if (finishTime.Get().IsValid() || !startTime.Get().IsValid()) {
        SetFinishTime(snapped);
    } else {
        // Only the start is known, so that is the date to move.
        MoveStartTime(snapped);
    }
    ASSERT(!duration().IsValid() || oldDuration == duration());
}

void Task::InitializeStartTime()
{
    if (startTime.Get().IsValid()) {
        return;
    }
    NotifyChange();
    // A missing start falls back on the finish, then on the project's start. SetStartTime still
    // snaps it to work time and applies a stored duration.
    SetStartTime(finishTime.Get().IsValid() ? finishTime.Get() : GetProject().startTime.Get());
}

void Task::InitializeFinishTime()
{
    if (finishTime.Get().IsValid()) {
        return;
    }
    NotifyChange();
    // The other end of the task is again tried first; with no date at all, both initializers use
    // the project's start.
    SetFinishTime(startTime.Get().IsValid() ? startTime.Get() : GetProject().startTime.Get());
}

// ---- constraints ----

bool Task::HasConstraint() const
{
    if (IsSumTask()) {
        return false;
    }
    // Types 0 and 1 hold without a date, 2 to 7 count only with a valid one, and other values are
    // no constraint. The numbers tie this test to the values of ConstraintType.
    const int value = static_cast<int>(constraintType.Get());
    if (value == 0 || value == 1) {
        return true;
    }
    if (value >= 2 && value <= 7) {
        return constraintDate.Get().IsValid();
    }
    return false;
}

void Task::SetConstraintType(ConstraintType type)
{
    // A constraint can move the schedule, so a new type updates the project's timings at once, as
    // a new constraint date does.
    constraintType.Assign(type);
    GetProject().UpdateTimings(false);
}

void Task::SetConstraintDate(const date::Date& date)
{
    constraintDate.Assign(date);
    GetProject().UpdateTimings(false);
}

// ---- float dates ----

namespace {

/// The scheduler's write path of one float start: snapped to work time, rolled up.
template <class P>
void SetFloatStart(Task& task, P& property, const date::Date& start)
{
    const date::Date snapped = GetOwnCalendar(task).GetNextBeginOfWorkIfHoliday(start);
    // An equal date stops here and spares the roll-up. Unlike RunTimingTail, this path asks for
    // neither a status update nor UpdateTimings, so storing a float date does not itself request
    // another scheduling pass.
    if (snapped == property.Get()) {
        return;
    }
    task.NotifyChange();
    property.Assign(snapped);
    if (Task* parentTask = task.GetTaskParent()) {
        parentTask->UpdateFloatFromChildren();
    }
}

}  // namespace

void Task::SetEarlyStart(const date::Date& start)
{
    SetFloatStart(*this, earlyStart, start);
}

void Task::SetLateStart(const date::Date& start)
{
    SetFloatStart(*this, lateStart, start);
}

void Task::SetEarliestFreeStart(const date::Date& start)
{
    SetFloatStart(*this, earliestFreeStart, start);
}

void Task::SetLatestFreeStart(const date::Date& start)
{
    SetFloatStart(*this, latestFreeStart, start);
}

// An invalid start comes back invalid, and a valid start without a duration comes back as its own
// finish.
date::Date Task::MakeFinishTime(const date::Date& start) const
{
    if (!start.IsValid() || !duration.Get().IsValid()) {
        return start;
    }
    return GetOwnCalendar(*this).AddWorkTime(start, duration.Get(), date::FINISH);
}

// The four finishes are computed on each call from their float start and the present duration, so
// a changed duration shows at once.
date::Date Task::GetEarlyFinish() const
{
    return MakeFinishTime(earlyStart.Get());
}

date::Date Task::GetLateFinish() const
{
    return MakeFinishTime(lateStart.Get());
}

date::Date Task::GetEarliestFreeFinish() const
{
    return MakeFinishTime(earliestFreeStart.Get());
}

date::Date Task::GetLatestFreeFinish() const
{
    return MakeFinishTime(latestFreeStart.Get());
}

// With a start on Monday 08:00, a latest free start on Wednesday 08:00 and 8 work hours a day, the
// result is 16 hours. A sum task yields an invalid duration.
date::TimeDuration Task::GetFreeFloat() const
{
    if (IsSumTask()) {
        return {};
    }
    return GetWorkTimeFromStartTo(*this, latestFreeStart.Get());
}

date::TimeDuration Task::GetTotalFloat() const
{
    if (!IsSumTask()) {
        return GetWorkTimeFromStartTo(*this, lateStart.Get());
    }
    // Invalid means that no float was found yet. Children with 3 days, 1 day and no float give 1
    // day; without a valid child float the result stays invalid.
    date::TimeDuration smallest;
    for (const Task* child : GetTasks(false)) {
        const date::TimeDuration childFloat = child->GetTotalFloat();
        if (childFloat.IsValid() && (!smallest.IsValid() || childFloat < smallest)) {
            smallest = childFloat;
        }
    }
    return smallest;
}

// A sum task is critical as soon as one child has a total float of zero or less, since
// GetTotalFloat returns the smallest.
bool Task::IsCritical() const
{
    // An invalid float is never greater than zero, so an unscheduled task is critical.
    return !(date::Seconds(0) < GetTotalFloat());
}

void Task::UpdateAutomaticDuration()
{
    // A duration typed by hand is left alone.
    if (IsAutomaticDuration()) {
        duration.Set(MakeDurationFromResources());
    }
}

// Both stock pile dates are counted in work time outward from the planned dates: with 8 hours a
// day, a pile of 8 hours before a Tuesday 08:00 start reaches back into Monday.
date::Date Task::GetStockPileStartTime() const
{
    if (!startTime.Get().IsValid()) {
        return {};
    }
    return GetOwnCalendar(*this).AddWorkTime(startTime.Get(), -localStockPileBefore.Get(), date::START);
}

date::Date Task::GetStockPileFinishTime() const
{
    if (!finishTime.Get().IsValid()) {
        return {};
    }
    return GetOwnCalendar(*this).AddWorkTime(finishTime.Get(), localStockPileAfter.Get(), date::FINISH);
}

// ---- baseline ----

date::Date Task::GetBaselineStart() const
{
    // Reading does not create a baseline; without one, the three getters answer an invalid value.
    // The setters below create it on demand.
    const Baseline* current = GetProject().GetBaseline();
    return current != nullptr ? current->GetStart(*this) : date::Date();
}

date::Date Task::GetBaselineFinish() const
{
    const Baseline* current = GetProject().GetBaseline();
    return current != nullptr ? current->GetFinish(*this) : date::Date();
}

date::TimeDuration Task::GetBaselineDuration() const
{
    const Baseline* current = GetProject().GetBaseline();
    return current != nullptr ? current->GetDuration(*this) : date::TimeDuration();
}

void Task::SetBaselineStart(const date::Date& start)
{
    Baseline* target = GetProject().GetOrCreateBaseline();
    ASSERT(target != nullptr);
    target->SetStart(*this, start);
}

void Task::SetBaselineFinish(const date::Date& finish)
{
    Baseline* target = GetProject().GetOrCreateBaseline();
    ASSERT(target != nullptr);
    target->SetFinish(*this, finish);
}

// Elapsed time, positive when the task starts later than in the baseline: day 12 against day 10
// gives 2 days. If either date is missing the result is invalid, not zero.
date::TimeDuration Task::GetStartVariance() const
{
    const date::Date baselineDate = GetBaselineStart();
    if (!startTime.Get().IsValid() || !baselineDate.IsValid()) {
        return {};
    }
    return startTime.Get() - baselineDate;
}

date::TimeDuration Task::GetFinishVariance() const
{
    const date::Date baselineDate = GetBaselineFinish();
    if (!finishTime.Get().IsValid() || !baselineDate.IsValid()) {
        return {};
    }
    return finishTime.Get() - baselineDate;
}

// Compares the stored lengths and not the dates, so a task that only moved has no duration
// variance.
date::TimeDuration Task::GetDurationVariance() const
{
    const date::TimeDuration baselineLength = GetBaselineDuration();
    if (!duration.Get().IsValid() || !baselineLength.IsValid()) {
        return {};
    }
    return duration.Get() - baselineLength;
}

// ---- actuals and value limits ----

void Task::SetActualStartTime(const date::Date& start)
{
    // Actual dates are stored as given, without snapping to the calendar and without touching the
    // planned dates.
    NotifyChange();
    actualStartTime.Assign(start);
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateActualTimingFromChildren();
    }
}

void Task::SetActualFinishTime(const date::Date& finish)
{
    NotifyChange();
    actualFinishTime.Assign(finish);
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateActualTimingFromChildren();
    }
}

bool Task::IsActualTimingEditable() const
{
    // With stored actuals the dates come from that list, and a date set by hand would be replaced
    // at the next UpdateActualTimingFromActuals.
    return !IsSumTask() && actuals.GetStored().empty();
}

date::TimeDuration Task::GetActualDuration() const
{
    if (!actualStartTime.Get().IsValid() || !actualFinishTime.Get().IsValid()) {
        return {};
    }
    return actualFinishTime.Get() - actualStartTime.Get();
}

void Task::AddActual(double firstStation, double secondStation, double amount, const date::Date& start,
                     const date::Date& finish)
{
    // Comes before GetMutable, because the list is changed in place.
    NotifyChange();
    actuals.GetMutable().emplace_back(firstStation, secondStation, amount, start, finish);
    UpdateActualTimingFromActuals();
}

void Task::UpdateActualTimingFromActuals()
{
    const ActualList list = GetActuals();
    // An empty list keeps the present actual dates, which may have been set by hand.
    if (list.empty()) {
        return;
    }
    date::Date low;
    date::Date high;
    // Each valid date may move both ends, whether it is a start or a finish. One actual from day 3
    // to day 5 and one with only a finish on day 9 give 3 to 9. With no valid date at all, both
    // actual dates are cleared.
    const auto add = [&](const date::Date& value) {
        if (!value.IsValid()) {
            return;
        }
        if (!low.IsValid() || value < low) {
            low = value;
        }
        if (!high.IsValid() || high < value) {
            high = value;
        }
    };
    for (const Actual& actual : list) {
        add(std::get<3>(actual));
        add(std::get<4>(actual));
    }
    if (!low.IsValid()) {
        low = high;
    }
    if (!high.IsValid()) {
        high = low;
    }
    NotifyChange();
    actualStartTime.Assign(low);
    NotifyChange();
    actualFinishTime.Assign(high);
    if (Task* parentTask = GetTaskParent()) {
        parentTask->UpdateActualTimingFromChildren();
    }
}

void Task::SetActuals(const ActualList& list)
{
    NotifyChange();
    actuals.Assign(list);
    NotifyChange();
    // The references point into the stored list, so the corrections change what the task holds and
    // not the caller's list. An actual with a missing date keeps the gap.
    for (Actual& actual : actuals.GetMutable()) {
        double& amount = std::get<2>(actual);
        const date::Date& start = std::get<3>(actual);
        date::Date& finish = std::get<4>(actual);
        if (amount <= 0.0) {
            amount = 0.0;
        }
        if (start.IsValid() && finish.IsValid() && finish < start) {
            finish = start;
        }
    }
    // Must follow the corrections, or a finish before its own start would pull the task's actual
    // start too early.
    UpdateActualTimingFromActuals();
}

std::optional<double> Task::GetActualStartStation() const
{
    const ActualList list = GetActuals();
    if (list.empty()) {
        return std::nullopt;
    }
    // An actual may run in either direction, so both stations are compared: one from 300 to 100
    // has its lowest station at 100.
    double lowest = std::min(std::get<0>(list.front()), std::get<1>(list.front()));
    for (const Actual& actual : list) {
        lowest = std::min({lowest, std::get<0>(actual), std::get<1>(actual)});
    }
    return lowest;
}

std::optional<double> Task::GetActualEndStation() const
{
    const ActualList list = GetActuals();
    if (list.empty()) {
        return std::nullopt;
    }
    // Starting from the first actual and not from 0 keeps the result right when all stations are
    // negative.
    double highest = std::max(std::get<0>(list.front()), std::get<1>(list.front()));
    for (const Actual& actual : list) {
        highest = std::max({highest, std::get<0>(actual), std::get<1>(actual)});
    }
    return highest;
}

void Task::ConvertIntervalsToActuals()
{
    ActualList list;
    for (const auto& [interval, density] : GetIntervals()) {
        const double from = interval.lower();
        const double to = interval.upper();
        // The density is an amount per unit of length: 100 to 150 at density 4 becomes an actual
        // of 200. The new actuals share the task's present actual dates.
        list.emplace_back(from, to, (to - from) * density, actualStartTime.Get(), actualFinishTime.Get());
    }
    // Earlier actuals are replaced, not extended. The list is complete before the intervals are
    // emptied, as it is built from them.
    actuals.Set(list);
    intervals.Set(QuantityIntervalMap());
}

void Task::SetLocalStockPileBefore(const date::TimeDuration& stockPile)
{
    NotifyChange();
    // A negative pile would put the stock pile's start after the task's start, so it is stored as
    // zero, as is an invalid one.
    localStockPileBefore.Assign(!stockPile.IsValid() || stockPile.IsNegative() ? date::Seconds(0) : stockPile);
}

void Task::SetLocalStockPileAfter(const date::TimeDuration& stockPile)
{
    NotifyChange();
    localStockPileAfter.Assign(!stockPile.IsValid() || stockPile.IsNegative() ? date::Seconds(0) : stockPile);
}

bool Task::IsDoNotLevel() const
{
    // The priority itself carries the flag, so setting 1000 directly has the same effect as
    // SetDoNotLevel(true).
    return priority.Get() == 1000;
}

void Task::SetDoNotLevel(bool doNotLevelTask)
{
    // The former priority is not kept: 700 switched on and off again comes back as 500.
    priority.Set(doNotLevelTask ? 1000 : 500);
}

void Task::SetMaximumHaulDistance(const std::optional<double>& distance)
{
    NotifyChange();
    // Zero or less is stored as no distance at all, not as a limit of zero.
    if (distance && *distance <= 0.0) {
        maximumHaulDistance.Assign(std::nullopt);
    } else {
        maximumHaulDistance.Assign(distance);
    }
}

void Task::SetOffset(double newOffset)
{
    NotifyChange();
    offset.Assign(newOffset < 0.0 ? 0.0 : newOffset);
}

std::string Task::GetProductionPerHourUnit() const
{
    const Material* taskMaterial = GetMaterial();
    // Without a material the result is "-/h".
    return (taskMaterial != nullptr ? taskMaterial->unit.Get() : std::string("-")) + "/h";
}

double Task::GetIntervalsLength() const
{
    if (IsSumTask()) {
        return 0.0;
    }
    // Gaps do not count: [0, 100) and [150, 200) give 150, not 200.
    double length = 0.0;
    for (const auto& entry : GetIntervals()) {
        const double lower = entry.first.lower();
        const double upper = entry.first.upper();
        if (lower < upper) {
            length += upper - lower;
        }
    }
    return length;
}

}  // namespace mw::domain
