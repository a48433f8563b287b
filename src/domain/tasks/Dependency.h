#pragma once

#include <cstdint>
#include <vector>

#include <boost/describe/enum.hpp>

#include "date/TimeDuration.h"
#include "domain/core/Object.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/TaskTypes.h"
#include "serialization/Property.h"

namespace mw::domain {

class Calendar;
class Task;

/// Which end of each task a dependency links: the first word names the predecessor's end,
/// the second the successor's. Bit 0 set: predecessor end is the start; bit 1 set:
/// successor end is the start.
enum class DependencyType : std::int32_t { FinishFinish = 0, StartFinish = 1, FinishStart = 2, StartStart = 3 };
BOOST_DESCRIBE_ENUM(DependencyType, FinishFinish, StartFinish, FinishStart, StartStart)

/// A link from a predecessor task (its parent) to a successor task, with a lag in work time.
/// Only hard links (which need `min`) take part in scheduling; it is listed in the
/// predecessor's `successors` and in the successor's `predecessors`.
class Dependency : public Object {
public:
    MW_OBJECT_CLASS(Dependency, Object, "mw::domain::Dependency", "0d85e4ae-3f6a-5f3c-90f7-10df32821da6", 1)

    /// Factory constructor: nothing linked; the archive fills the fields and the parent.
    Dependency(serialization::StateManager& manager, const ObjectIdType& objectId);
    /// Links predecessor to successor. Fails with "!predecessor()->IsRoot() &&
    /// !successor()->IsRoot()" for the root task, with CIRCULAR_DEPENDENCY for one task at
    /// both ends or a hard link that closes a cycle. `hard` without `min` becomes soft.
    /// The caller announces the new object with NotifyCreated.
    Dependency(Task& predecessor, Task& successor, DependencyType type, const date::TimeDuration& delay, bool min,
               bool hard);
    /// Never used for copying tasks (IsCopyable is false); links the copy to the same ends.
    Dependency(const Dependency& other);
    ~Dependency() override;

    void CheckObject() const override;
    bool IsReadConcurrently() const override { return true; }
    void ManageState(serialization::Memento& memento) override;
    void FinishRestore(bool wholeDocument) override;
    bool IsCopyable() const override { return false; }

    /// The parent as a task, null when the parent is not a task.
    Task* GetPredecessor() const;
    /// The own calendar when `customCalendar` is set, else GetDependencyCalendar of the ends.
    const Calendar* GetCalendar() const;
    bool IsCalendarEditable() const;
    bool IsHardEditable() const;
    /// Both ends are critical.
    bool IsCritical() const;
    /// Throws CIRCULAR_DEPENDENCY when the link may not be made hard.
    void CheckForLoops() const;
    /// The type with each end replaced by the task's other end where it has no valid date.
    DependencyType GetEffectiveType() const;
    /// Moves one or both ends (null keeps an end). Returns this dependency when nothing
    /// changes, null when both ends become one task, else a new, announced dependency
    /// (soft when a hard one would close a cycle); this one is destroyed.
    Dependency* Reconnect(Task* newPredecessor, Task* newSuccessor);

private:
    void SetCalendar(const Calendar* calendar);
    void SetDelay(const date::TimeDuration& delay);
    void SetMin(bool min);
    void SetHard(bool hard);
    void SetType(DependencyType type);
    void SetCustomCalendar(bool customCalendar);
    /// Project::UpdateTimings(false) when hard.
    void UpdateTimingsIfHard();

    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;
    template <auto F>
    using Editable = serialization::CustomEditable<decltype(F), F>;
    using DefaultGet = serialization::DefaultGet;

public:
    ValueProperty<const Calendar*, "calendar", Getter<&Dependency::GetCalendar>, Setter<&Dependency::SetCalendar>,
                  Editable<&Dependency::IsCalendarEditable>>
        calendar{this};
    ReadProxyProperty<Task*, "predecessor", Getter<&Dependency::GetPredecessor>> predecessor{this};
    ReadValueProperty<Task*, "successor"> successor{this};
    ValueProperty<date::TimeDuration, "delay", DefaultGet, Setter<&Dependency::SetDelay>> delay{this, date::Seconds(0)};
    ValueProperty<bool, "min", DefaultGet, Setter<&Dependency::SetMin>> min{this, false};
    ValueProperty<bool, "hard", DefaultGet, Setter<&Dependency::SetHard>, Editable<&Dependency::IsHardEditable>> hard{
        this, false};
    ValueProperty<DependencyType, "type", DefaultGet, Setter<&Dependency::SetType>> type{this,
                                                                                     DependencyType::StartFinish};
    ReadProxyProperty<bool, "critical", Getter<&Dependency::IsCritical>> critical{this};
    ValueProperty<bool, "customCalendar", DefaultGet, Setter<&Dependency::SetCustomCalendar>> customCalendar{this,
                                                                                                          false};

protected:
    void RestoreSubjects() override;

private:
    /// Links this dependency into both tasks' lists and applies the hard-link rules.
    void Link();
};

/// One hard dependency (with `min`) for CreateHardDependencies.
struct HardLink {
    Task* predecessor = nullptr;
    Task* successor = nullptr;
    DependencyType type = DependencyType::FinishStart;
    date::TimeDuration delay = date::Seconds(0);
};

/// Creates and announces hard dependencies for `links` (both ends set) in the given order,
/// with what the constructor and NotifyCreated would do for each in turn, but with one loop
/// check for the whole set. When the set would close a cycle, the links are made one by one
/// instead: the first that the constructor refuses throws its error, those before it stay
/// created and those after it are not attempted.
std::vector<Dependency*> CreateHardDependencies(const std::vector<HardLink>& links);

/// The calendar in which the lag between the two tasks counts, by the project's
/// `dependencyCalendar`.
const Calendar* GetDependencyCalendar(const Task& predecessor, const Task& successor);

}  // namespace mw::domain

// The task properties above need the complete Task when their members are instantiated (at
// the end of the translation unit); Task.h includes this header first, so it comes last.
#include "domain/tasks/Task.h"
