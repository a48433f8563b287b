#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <boost/describe/enum.hpp>
#include <boost/icl/interval_map.hpp>

#include "domain/tasks/TaskTypes.h"

namespace mw::domain {

/// Progress of planned work against the project's status period.
enum class TaskStatus : std::int32_t {
    Unknown = -1,
    NotStarted = 0,
    InProgress = 1,
    Finished = 2,
    Downtime = 3,
};
BOOST_DESCRIBE_ENUM(TaskStatus, Unknown, NotStarted, InProgress, Finished, Downtime)

/// Combines `right` into `left` by the fixed status table; the rule is not symmetric
/// (Unknown on the left absorbs everything, InProgress on the left absorbs Unknown).
TaskStatus& operator+=(TaskStatus& left, const TaskStatus& right);

/// The status of a set of tasks from their stored statuses; Unknown for an empty set.
TaskStatus GetStatusFromTasks(const TaskSet& tasks);

/// How many tasks of a set have each status: enough for the set's status, so that an owner
/// of many tasks adjusts it per change instead of counting all of them again.
class StatusTally {
public:
    /// False (and nothing counted) for a value outside the enumeration.
    bool Add(TaskStatus status) noexcept;
    /// False (and nothing changed) for a value outside the enumeration or not counted.
    bool Remove(TaskStatus status) noexcept;
    void Clear() noexcept { m_counts = {}; }
    /// What GetStatusFromTasks answers for the counted tasks.
    TaskStatus GetStatus() const noexcept;

private:
    std::array<std::size_t, 5> m_counts{};
};

/// Interval-map combiner that applies the status table with the stored value on the left.
/// No status is a left identity of the table (NotStarted += Finished is Downtime), so the
/// map fills gaps from a value outside the enumeration that the combiner simply replaces.
template <class T>
struct StatusCombine {
    using type = StatusCombine<T>;
    using first_argument_type = T;
    using second_argument_type = T;
    static T identity_element() { return static_cast<T>(-128); }
    void operator()(T& stored, const T& added) const
    {
        if (stored == identity_element()) {
            stored = added;
        } else {
            stored += added;
        }
    }
};

/// Whole-station, right-open intervals to status. NotStarted segments stay in the map
/// (enricher), equal neighbours are joined, overlaps combine through StatusCombine.
using StationStatusIntervalMap =
    boost::icl::interval_map<int, TaskStatus, boost::icl::partial_enricher, std::less, StatusCombine>;

/// The task's status along the stations of its location.
StationStatusIntervalMap GetStationStatusMap(const Task& task);

}  // namespace mw::domain
