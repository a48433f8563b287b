#pragma once

#include <cstdint>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <boost/describe/enum.hpp>

#include "date/Date.h"

// Enumerations and small types of tasks, for code that needs them without the Task class.

namespace mw::domain {

class Task;

/// Which hauls the material of a task sub-tree may take.
enum class TaskHaulConstraint : std::int32_t { None = 0, Prevent = 1, PreferInternal = 2, OnlyInternal = 3 };
BOOST_DESCRIBE_ENUM(TaskHaulConstraint, None, Prevent, PreferInternal, OnlyInternal)

/// The kind of precedence between two tasks that HasPredecessor looks for.
enum class DependencyHardness : std::int32_t { Soft = 0, Material = 1, Hard = 2 };
BOOST_DESCRIBE_ENUM(DependencyHardness, Soft, Material, Hard)

/// The project setting that chooses the calendar in which dependency lags count.
enum class DependencyCalendar : std::int32_t { Predecessor = 0, Successor = 1, NullCalendar = 2, DefaultCalendar = 3 };
BOOST_DESCRIBE_ENUM(DependencyCalendar, Predecessor, Successor, NullCalendar, DefaultCalendar)

/// The station direction in which a cut or fill task is worked (Task::Order).
enum class TaskOrder : std::int32_t { LOW = 0, HIGH = 1, NON_LINEAR = 2 };
BOOST_DESCRIBE_ENUM(TaskOrder, LOW, HIGH, NON_LINEAR)

/// The scheduling constraint of a task (Task::ConstraintType).
enum class TaskConstraintType : std::int32_t {
    NO_CONSTRAINT = -1,
    AS_SOON_AS_POSSIBLE = 0,
    AS_LATE_AS_POSSIBLE = 1,
    MUST_START_ON = 2,
    MUST_FINISH_ON = 3,
    START_NO_EARLIER_THAN = 4,
    START_NO_LATER_THAN = 5,
    FINISH_NO_EARLIER_THAN = 6,
    FINISH_NO_LATER_THAN = 7
};
BOOST_DESCRIBE_ENUM(TaskConstraintType, NO_CONSTRAINT, AS_SOON_AS_POSSIBLE, AS_LATE_AS_POSSIBLE, MUST_START_ON,
                    MUST_FINISH_ON, START_NO_EARLIER_THAN, START_NO_LATER_THAN, FINISH_NO_EARLIER_THAN,
                    FINISH_NO_LATER_THAN)

/// Work actually done: first station, second station, amount, start, finish.
using TaskActual = std::tuple<double, double, double, date::Date, date::Date>;
using TaskActualList = std::vector<TaskActual>;

using TaskSet = std::unordered_set<Task*>;
using TaskList = std::vector<Task*>;

}  // namespace mw::domain
