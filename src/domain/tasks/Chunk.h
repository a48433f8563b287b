#pragma once

#include <optional>
#include <vector>

#include "date/Date.h"
#include "domain/tasks/QuantityIntervalMap.h"

namespace mw::date {
class Calendar;
}

namespace mw::domain {

class Task;

/// A station range of one task with its amount, the part of it already hauled and, for a
/// scheduled task, when its work runs and between which times its material can move.
struct Chunk {
    double amountStart = 0.0;   ///< start of the part that holds amount (the cell when none)
    double amountCenter = 0.0;  ///< amount-weighted centre station
    double amountEnd = 0.0;     ///< end of the part that holds amount
    double cellStart = 0.0;     ///< first station of the cell
    double cellEnd = 0.0;       ///< end station of the cell (excluded)
    double amount = 0.0;
    double hauledAmount = 0.0;  ///< what existing hauls already take away or bring
    date::Date workStart;
    date::Date workFinish;
    date::Date earliestHaulTime;
    date::Date latestHaulTime;
    const Task* task = nullptr;
    bool ignored = false;   ///< chunk readers of the views pass over such a chunk
    bool hasTimes = false;  ///< the times were assigned
};

using ChunkVector = std::vector<Chunk>;

/// The chunks of a task on the grid of multiples of `stationResolution` (one chunk per
/// element when it is 0), with their hauled amounts. The resolution is a length in station
/// units and may be fractional.
ChunkVector GetChunks(const Task& task, double stationResolution, bool skipZero);
/// The chunk of the map's part inside [station1, station2), none when that part is empty
/// (or holds no amount while `skipZero` is set).
std::optional<Chunk> GetChunk(const QuantityIntervalMap& map, double station1, double station2, const Task& task,
                              bool skipZero);
/// Fills `hauledAmount` of the task's chunks from its hauls.
void CalculateHauledChunks(const Task& task, ChunkVector& chunks);
/// The task's hauls spread over the stations they take from or bring to.
QuantityIntervalMap GetHauledIntervals(const Task& task);
/// The chunks whose hauled amount has not reached their amount; chunks without amount stay.
ChunkVector GetUnhauledChunks(const ChunkVector& chunks);
/// The chunks with work times and haul windows inside the task's timing; none when the
/// task's start or finish is invalid.
ChunkVector GetTimedChunks(const Task& task, double stationResolution, bool skipZero);
/// Same as GetTimedChunks (the haul calculator's name for it).
inline ChunkVector GetScheduledChunks(const Task& task, double stationResolution, bool skipZero)
{
    return GetTimedChunks(task, stationResolution, skipZero);
}
/// Spreads the work time from start to finish over the chunks at the task's production
/// rate. For an order other than LOW the vector is reversed in place.
void AssignChunkTimes(const Task& task, ChunkVector& chunks, const date::Date& start, const date::Date& finish);
/// The task's quantity per second of work time between start and finish.
double MakeProductionRate(const Task& task, const date::Date& start, const date::Date& finish,
                          const date::Calendar& calendar);
/// One chunk per actual with a non-zero amount, in the order of the actuals.
ChunkVector GetActualChunks(const Task& task);
/// The chunks that the views draw: the actual ones, or the planned ones (timed when the
/// task has a valid timing).
ChunkVector GetTaskChunks(const Task& task, bool actuals);

}  // namespace mw::domain
