/*
 * Turns the station intervals of a task into segments that say when the work reaches which
 * station. Each interval gets work time from its amount and the production rate, and the intervals
 * are chained from the task's start through its calendar. Every resulting segment is then cut at
 * non-work time, with its stations divided over the pieces. Tasks of NON_LINEAR order have no
 * progress along the stations, so their times come from the chosen placement instead. A single
 * segment can also be asked for the time at a given station.
 */
#include "domain/tasks/TaskSegments.h"

#include <algorithm>

#include "date/Calendar.h"
#include "date/TimeDuration.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

// Example: stations 0 to 100 at density 2 and 100 to 200 at density 4, with 0.1 produced per
// second, take 2000 and 4000 work seconds. In LOW order the second stretch starts when the first
// finishes; in HIGH order the upper one comes first and runs from 200 down to 100.
TaskSegmentVector MakeTaskSegments(const Task& task, NonLinearPlacement placement)
{
    TaskSegmentVector result;
    const date::Date& taskStart = task.startTime.Get();
    const date::Date& taskFinish = task.finishTime.Get();
    if (!taskStart.IsValid() || !taskFinish.IsValid() || !task.GetStartStation() || !task.GetEndStation()) {
        return result;
    }
    const Calendar* calendar = task.calendar.Get();
    ASSERT(calendar != nullptr);

    const Task::Order order = task.GetOrder();
    const double productionPerSecond = task.GetProductionPerSecond().value_or(0.0);
    const date::TimeDuration& taskDuration = task.duration.Get();
    const double durationSeconds =
        taskDuration.IsValid() ? static_cast<double>(taskDuration.GetTotalSeconds()) : 0.0;

    struct Piece {
        double from;
        double to;
        double density;
    };
    std::vector<Piece> pieces;
    for (const auto& [interval, density] : task.GetIntervals()) {
        pieces.push_back({interval.lower(), interval.upper(), density});
    }
    if (order == Task::Order::HIGH) {
        std::reverse(pieces.begin(), pieces.end());
    }

    date::Date running = taskStart;
    for (const Piece& piece : pieces) {
        const double amount = (piece.to - piece.from) * piece.density;
        // Stays zero for a stretch that has an amount while the task has no rate; it then adds no
        // work time to the chain.
        double workSeconds = 0.0;
        if (utils::AreEqual(amount, 0.0, 1e-9, 1e-9)) {
            // An empty stretch takes an equal share of the whole duration.
            workSeconds = durationSeconds / static_cast<double>(pieces.size());
        } else if (!utils::AreEqual(productionPerSecond, 0.0, 1e-9, 1e-9)) {
            workSeconds = amount / productionPerSecond;
        }

        TaskSegment segment;
        segment.start.time = running;
        // The finish becomes the start of the next stretch, so the pieces must be in work order by
        // now.
        running = calendar->AddWorkTime(running, date::Seconds(workSeconds), date::FINISH);
        segment.finish.time = running;
        // Replaces the chained times just computed: every segment gets the same times, whatever
        // its amount.
        if (order == Task::Order::NON_LINEAR) {
            switch (placement) {
                case WholeTask:
                    segment.start.time = taskStart;
                    segment.finish.time = taskFinish;
                    break;
                case AtStart:
                    segment.start.time = taskStart;
                    segment.finish.time = taskStart;
                    break;
                case AtFinish:
                    segment.start.time = taskFinish;
                    segment.finish.time = taskFinish;
                    break;
            }
            running = segment.finish.time;
        }
        if (order == Task::Order::HIGH) {
            segment.start.station = piece.to;
            segment.finish.station = piece.from;
        } else {
            segment.start.station = piece.from;
            segment.finish.station = piece.to;
        }
        AddWorkTimeSegments(result, segment, *calendar, order == Task::Order::NON_LINEAR);
    }
    return result;
}

// Both ends of the range count as reached. The bounds are sorted first because stations fall along
// a segment worked from high to low: from 200 at 08:00 to 100 at 10:00, station 150 is reached at
// 09:00.
date::Date GetTimeAtStation(const TaskSegment& segment, double station)
{
    const double low = std::min(segment.start.station, segment.finish.station);
    const double high = std::max(segment.start.station, segment.finish.station);
    if (station < low || station > high) {
        return {};
    }
    // A segment without station extent has no slope; it is reached at its start.
    if (segment.start.station == segment.finish.station) {
        return segment.start.time;
    }
    return date::MapRangeToDate(station, segment.start.station, segment.finish.station, segment.start.time,
                                segment.finish.time);
}

void AddWorkTimeSegments(TaskSegmentVector& segments, const TaskSegment& part, const date::Calendar& calendar,
                         bool keepStations)
{
    const date::TimeDuration work = calendar.GetWorkDuration(part.start.time, part.finish.time);
    const long long workSeconds = work.IsValid() ? work.GetTotalSeconds() : 0;
    // Keeps a part without work time, such as one placed AtStart, as a single segment, and
    // protects the division below from a zero divisor. An invalid work duration is treated the
    // same way.
    if (workSeconds == 0) {
        segments.push_back(part);
        return;
    }
    // Negative when the stations fall, so the same sum serves both directions.
    const double stationRate = (part.finish.station - part.start.station) / static_cast<double>(workSeconds);
    double runningStation = part.start.station;
    // The stations are accumulated, which relies on the spans coming in time order. Stations 0 to
    // 80 over spans of 6 and 2 work hours give pieces 0 to 60 and 60 to 80, with the break between
    // them adding no progress.
    for (const auto& [spanStart, spanFinish] :
         date::GetWorkSpans(calendar, part.start.time, part.finish.time, date::Interval::Second, date::SUN)) {
        ASSERT_MSG(spanStart <= spanFinish, "part.start.time <= part.finish.time");
        TaskSegment piece;
        piece.start.time = spanStart;
        piece.finish.time = spanFinish;
        if (keepStations) {
            piece.start.station = part.start.station;
            piece.finish.station = part.finish.station;
        } else {
            piece.start.station = runningStation;
            runningStation += static_cast<double>((spanFinish - spanStart).GetTotalSeconds()) * stationRate;
            piece.finish.station = runningStation;
        }
        segments.push_back(piece);
    }
}

}  // namespace mw::domain
