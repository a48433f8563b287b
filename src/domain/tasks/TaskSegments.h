#pragma once

#include <vector>

#include "date/Date.h"

namespace mw::date {
class Calendar;
}

namespace mw::domain {

class Task;

/// A point of a task's progress: when it reaches which station.
struct TaskSegmentPoint {
    date::Date time;
    double station = 0.0;
};

/// A stretch of work without non-work time inside: from `start` to `finish`; for a task
/// worked from high to low stations `finish.station` lies below `start.station`.
struct TaskSegment {
    TaskSegmentPoint start;
    TaskSegmentPoint finish;
};

/// In the order in which the task passes its stations.
using TaskSegmentVector = std::vector<TaskSegment>;

/// Where the segments of a task whose order is NON_LINEAR lie in time.
enum NonLinearPlacement : int {
    WholeTask = 0,  ///< each segment spans the task's start to its finish
    AtStart = 1,    ///< each segment sits at the task's start
    AtFinish = 2,   ///< each segment sits at the task's finish
};

/// The task's segments in work order, split at the non-work time of its calendar; empty
/// without valid start and finish or without a station range.
TaskSegmentVector MakeTaskSegments(const Task& task, NonLinearPlacement placement = WholeTask);

/// The time at which the segment reaches `station`; invalid outside its station range.
date::Date GetTimeAtStation(const TaskSegment& segment, double station);

/// Appends `part` split at the non-work periods of `calendar`; the stations are divided in
/// proportion to work seconds unless `keepStations`, which gives every piece both stations.
void AddWorkTimeSegments(TaskSegmentVector& segments, const TaskSegment& part, const date::Calendar& calendar,
                         bool keepStations);

}  // namespace mw::domain
