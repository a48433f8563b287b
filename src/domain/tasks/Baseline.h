#pragma once

#include <tuple>
#include <unordered_map>
#include <utility>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/core/Object.h"
#include "domain/tasks/TaskTypes.h"
#include "serialization/Property.h"

namespace mw::domain {

class Task;

/// A stored snapshot of planned timings: per task a start, a finish and the work duration
/// between them in the task's calendar when the entry was written. A child of the project;
/// it drops the entry of a task that is destroyed.
class Baseline : public Object {
public:
    /// Start, finish, duration.
    using Timing = std::tuple<date::Date, date::Date, date::TimeDuration>;
    using TaskTimings = std::unordered_map<const Task*, Timing>;

    MW_OBJECT_CLASS(Baseline, Object, "mw::domain::Baseline", "0a0b4f0c-7f8b-41d0-8862-7f0936c5b7f0", 1)

    /// Factory constructor: empty.
    Baseline(serialization::StateManager& manager, const ObjectIdType& objectId);
    /// Holds the current timing of every task of the project. The caller announces it.
    explicit Baseline(Object& parent);
    Baseline(const Baseline& other);
    ~Baseline() override;

    void CheckObject() const override;
    /// This is the project's current baseline.
    bool IsDefault() const override;

    /// A finish before the start becomes the start; the duration is the work time between
    /// both in the task's calendar (invalid unless both are valid).
    void SetTiming(const Task& task, const date::Date& start, const date::Date& finish);
    void SetTimings(const TaskSet& tasks);
    /// Every task of the project, sum tasks included.
    void SetAllTimings();
    void SetStart(const Task& task, const date::Date& start);
    void SetFinish(const Task& task, const date::Date& finish);
    /// Moves the finish (or, without a start, the start) by work time of the task's calendar.
    void SetDuration(const Task& task, const date::TimeDuration& duration);

    /// Start and finish; two invalid dates without an entry.
    std::pair<date::Date, date::Date> GetTiming(const Task& task) const;
    date::Date GetStart(const Task& task) const;
    date::Date GetFinish(const Task& task) const;
    /// Invalid without an entry.
    date::TimeDuration GetDuration(const Task& task) const;
    TaskSet GetTasks() const;

    void RemoveTask(const Task& task);
    void Clear();

    ReadValueProperty<TaskTimings, "tasks"> tasks{this};

protected:
    void RestoreSubjects() override;
};

}  // namespace mw::domain

// The task properties above need the complete Task when their members are instantiated (at
// the end of the translation unit); Task.h includes this header first, so it comes last.
#include "domain/tasks/Task.h"
