/*
 * Cuts a task's quantity along the stations into chunks and adds hauled amounts, work times and
 * haul windows. GetTaskChunks is the general entry: it picks recorded actuals, timed chunks or
 * plain ones. GetTimedChunks builds on GetChunks, which has already filled the hauled amounts
 * while the chunks lie in station order; only afterwards may AssignChunkTimes reverse them into
 * the order of work. Tasks that need no hauling get at most one chunk for their whole length, the
 * others one per grid cell or per interval.
 */
#include "domain/tasks/Chunk.h"

#include <algorithm>
#include <cmath>

#include "date/Calendar.h"
#include "date/DateTypes.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Task.h"
#include "utils/Algorithm.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

MassUsage GetMassUsage(const Task& task)
{
    const Material* material = task.GetMaterial();
    return material != nullptr ? material->GetMassUsage() : MassUsage::None;
}

bool IsFacility(const Task& task)
{
    return GetMassUsage(task) == MassUsage::Facility;
}

/// The first multiple of `resolution` above `station` by more than the tolerance, so that
/// no cell of a rounding error's width appears at a grid line.
double GetNextGridLine(double station, double resolution)
{
    // With a resolution of 10, station 25 gives floor(2.5) + 1 = 3, so 30, and station 30 gives
    // 40. A station a rounding error below 30 first gets 30 too, which does not count as above it,
    // so the loop moves on to 40.
    double index = std::floor(station / resolution) + 1.0;
    while (utils::IsLessOrEqual(index * resolution, station)) {
        index += 1.0;
    }
    return index * resolution;
}

// Amount and cell bounds start out equal; GetChunk narrows the amount bounds afterwards.
Chunk MakeGridChunk(double lower, double upper, double amount, double center, const Task& task)
{
    Chunk chunk;
    chunk.amountStart = lower;
    chunk.cellStart = lower;
    chunk.amountEnd = upper;
    chunk.cellEnd = upper;
    chunk.amountCenter = center;
    chunk.amount = amount;
    chunk.task = &task;
    return chunk;
}

// Gives the times a defined value without setting hasTimes, so these chunks do not pass for timed
// ones.
void SetMinimumTimes(Chunk& chunk)
{
    chunk.workStart = date::Date::GetMinimum();
    chunk.workFinish = date::Date::GetMinimum();
    chunk.earliestHaulTime = date::Date::GetMinimum();
    chunk.latestHaulTime = date::Date::GetMinimum();
}

const date::Calendar& GetWorkCalendar(const Task& task)
{
    const Calendar* calendar = task.calendar();
    ASSERT(calendar != nullptr);
    return *calendar;
}

}  // namespace

ChunkVector GetChunks(const Task& task, double stationResolution, bool skipZero)
{
    ChunkVector chunks;
    const QuantityIntervalMap map = task.GetIntervals();
    if (!task.IsMustHaul()) {
        // One chunk for the whole task.
        if (map.empty()) {
            return chunks;
        }
        const double amount = task.GetQuantity().value_or(0.0);
        if (skipZero && IsZero(amount) && !IsFacility(task)) {
            return chunks;
        }
        // CalculateHauledChunks relies on this being the only chunk of a task that needs no
        // hauling.
        chunks.push_back(MakeGridChunk(task.GetStartStation().value_or(0.0), task.GetEndStation().value_or(0.0),
                                       amount, task.GetCenterOfMass().value_or(0.0), task));
    } else {
        if (map.empty() || (skipZero && IsZero(GetAmount(map)))) {
            return chunks;
        }
        // A resolution that is not positive has no grid: one chunk per element.
        if (!(stationResolution > 0.0)) {
            for (const auto& element : map) {
                const double amount = GetAmount(element);
                if (skipZero && IsZero(amount)) {
                    continue;
                }
                const double lower = boost::icl::lower(element.first);
                const double upper = boost::icl::upper(element.first);
                chunks.push_back(MakeGridChunk(lower, upper, amount, 0.5 * lower + 0.5 * upper, task));
            }
        } else {
            const double end = utils::GetIntervalContainerEnd(map);
            double station = utils::GetIntervalContainerStart(map);
            // Grid lines are multiples of the resolution, not offsets from the first station.
            // Intervals from 3 to 25 at resolution 10 give the cells 3 to 10, 10 to 20 and 20 to
            // 25; the last step sets `station` to 30, which ends the loop.
            while (station < end) {
                const double next = GetNextGridLine(station, stationResolution);
                if (std::optional<Chunk> chunk = GetChunk(map, station, std::min(next, end), task, skipZero)) {
                    chunks.push_back(*chunk);
                }
                station = next;
            }
        }
        for (Chunk& chunk : chunks) {
            SetMinimumTimes(chunk);
        }
    }
    // Hauled amounts need the chunks; a task without chunks has nothing to fill.
    if (!chunks.empty()) {
        CalculateHauledChunks(task, chunks);
    }
    return chunks;
}

std::optional<Chunk> GetChunk(const QuantityIntervalMap& map, double station1, double station2, const Task& task,
                              bool skipZero)
{
    ASSERT(station2 > station1);
    const QuantityIntervalMap part = Intersect(map, station1, station2);
    // A cell in a gap of the map yields no chunk even when `skipZero` is false; a cell that has
    // intervals with a zero amount then does.
    if (part.empty()) {
        return std::nullopt;
    }
    const auto [amount, center] = GetAmountAndCenter(part);
    const bool zero = IsZero(amount);
    if (skipZero && zero) {
        return std::nullopt;
    }
    Chunk chunk = MakeGridChunk(station1, station2, amount, center, task);
    // The cell bounds stay on the grid while the amount bounds close in on the quantity: in a cell
    // from 10 to 20 with quantity only from 12 to 15, the amount runs from 12 to 15. A zero amount
    // has no such stretch and keeps the cell bounds.
    if (!zero) {
        chunk.amountStart = GetBeginOfNonZero(part);
        chunk.amountEnd = GetEndOfNonZero(part);
    }
    return chunk;
}

// Works in two passes: each chunk first takes what is hauled within its own cell, up to its
// amount, and the rest is then handed to chunks that still have room. The chunks must be in
// station order, as the second pass derives the direction of work from it.
void CalculateHauledChunks(const Task& task, ChunkVector& chunks)
{
    if (!task.IsMustHaul()) {
        ASSERT(chunks.size() == 1);
        chunks.front().hauledAmount = task.GetHauledQuantity().value_or(0.0);
        return;
    }
    if (chunks.empty() || !HasIntervals(task)) {
        return;
    }
    const QuantityIntervalMap hauled = GetHauledIntervals(task);
    double remaining = GetAmount(hauled);
    for (Chunk& chunk : chunks) {
        const double inCell = GetAmount(Intersect(hauled, chunk.cellStart, chunk.cellEnd));
        // The cap leaves in `remaining` both the excess of this cell and whatever is hauled
        // outside all cells.
        chunk.hauledAmount = std::min(chunk.amount, inCell);
        remaining -= chunk.hauledAmount;
    }
    if (IsZero(remaining)) {
        return;
    }
    // What the cells could not take goes to chunks with room, in the direction of the work.
    auto giveRemaining = [&remaining](Chunk& chunk) {
        const double room = chunk.amount - chunk.hauledAmount;
        if (IsZero(room)) {
            return false;
        }
        if (remaining <= room) {
            chunk.hauledAmount += remaining;
            remaining = 0.0;
        } else {
            chunk.hauledAmount = chunk.amount;
            remaining -= room;
        }
        return IsZero(remaining);
    };
    if (task.GetOrder() == Task::Order::HIGH) {
        for (auto it = chunks.rbegin(); it != chunks.rend() && !giveRemaining(*it); ++it) {
        }
    } else {
        for (auto it = chunks.begin(); it != chunks.end() && !giveRemaining(*it); ++it) {
        }
    }
}

QuantityIntervalMap GetHauledIntervals(const Task& task)
{
    QuantityIntervalMap spread;
    // A haul has its own stations and quantity at each end, so a cut reads the source side, and a
    // fill or facility the destination side.
    switch (GetMassUsage(task)) {
    case MassUsage::None:
        return spread;
    case MassUsage::Cut:
        for (const Haul* haul : task.GetOutgoingHauls()) {
            spread.add(Task::MakeMapValue(haul->sourceStartStation(), haul->sourceEndStation(), haul->quantity()));
        }
        break;
    case MassUsage::Fill:
    case MassUsage::Facility:
        for (const Haul* haul : task.incomingHauls.GetStored()) {
            spread.add(Task::MakeMapValue(haul->destinationStartStation(), haul->destinationEndStation(),
                                          haul->destinationQuantity()));
        }
        break;
    }
    QuantityIntervalMap result;
    // Checked after all hauls are added, so overlapping hauls count by their sum and not one by
    // one.
    for (const auto& element : spread) {
        if (element.second > 0.0 && !IsZero(element.second)) {
            result.add(element);
        }
    }
    return result;
}

ChunkVector GetUnhauledChunks(const ChunkVector& chunks)
{
    ChunkVector result;
    for (const Chunk& chunk : chunks) {
        // A chunk without an amount has nothing hauled either and would compare as fully hauled;
        // the first test keeps it in the result.
        if (IsZero(chunk.amount) || !utils::IsGreaterOrEqual(chunk.hauledAmount, chunk.amount)) {
            result.push_back(chunk);
        }
    }
    return result;
}

ChunkVector GetTimedChunks(const Task& task, double stationResolution, bool skipZero)
{
    const date::Date& startTime = task.startTime();
    const date::Date& finishTime = task.finishTime();
    if (!startTime.IsValid() || !finishTime.IsValid()) {
        return {};
    }
    const bool facility = IsFacility(task);
    if (skipZero && task.HasNoQuantity() && !facility) {
        return {};
    }
    const date::Calendar& calendar = GetWorkCalendar(task);
    // The start moves forward out of a holiday and the finish back, so a timing inside one holiday
    // crosses over. With free weekends, Saturday to Sunday becomes Monday to Friday before it; the
    // finish is then set to the Monday.
    const date::Date start = calendar.GetNextBeginOfWorkIfHoliday(startTime);
    date::Date finish = calendar.GetPreviousEndOfWorkIfHoliday(finishTime);
    if (finish < start) {
        finish = start;
    }

    ChunkVector chunks = GetChunks(task, stationResolution, skipZero);
    const bool mustHaul = task.IsMustHaul();
    // Chunk times of their own need a direction of work and a span with work time in it, since the
    // production rate divides by that time. In all other cases every chunk gets the whole span.
    if (!facility && mustHaul && task.GetOrder() != Task::Order::NON_LINEAR && start < finish) {
        AssignChunkTimes(task, chunks, start, finish);
    } else {
        for (Chunk& chunk : chunks) {
            chunk.workStart = start;
            chunk.workFinish = finish;
        }
    }

    // The haul window of a task without its own chunk times: the stockpile times around
    // the task's unadjusted timing.
    const date::Date stockpileStart = calendar.AddWorkTime(startTime, -task.localStockPileBefore(), date::START);
    const date::Date stockpileFinish = calendar.AddWorkTime(finishTime, task.localStockPileAfter(), date::FINISH);
    const Material* material = task.GetMaterial();
    const bool sends = material != nullptr && CanBeHaulSource(*material) && mustHaul;
    const bool receives = material != nullptr && CanBeHaulDestination(*material) && mustHaul;
    for (Chunk& chunk : chunks) {
        // Sending material is tied to the chunk's work start, receiving it to its work finish, and
        // the other end falls back to the stockpile time. A chunk that only sends has a window
        // from its work start to the stockpile finish; one that only receives, from the stockpile
        // start to its work finish.
        chunk.earliestHaulTime = sends ? chunk.workStart : stockpileStart;
        chunk.latestHaulTime = receives ? chunk.workFinish : stockpileFinish;
        // Keeps every window at least one second long: an earliest time of 10:00:00 with a latest
        // of 09:00:00 gives a latest of 10:00:01.
        if (!(chunk.earliestHaulTime < chunk.latestHaulTime)) {
            chunk.latestHaulTime = chunk.earliestHaulTime;
            chunk.latestHaulTime += date::Seconds(1);
        }
        chunk.hasTimes = true;
    }
    return chunks;
}

// Quantity per second of work time: 7200 over two working hours gives 1.0. The span must contain
// work time, or the assertion fails.
double MakeProductionRate(const Task& task, const date::Date& start, const date::Date& finish,
                          const date::Calendar& calendar)
{
    const date::TimeDuration work = calendar.GetWorkTimeBetween(start, finish);
    const long long secs = work.IsValid() ? work.GetTotalSeconds() : 0;
    ASSERT(secs > 0);
    return task.GetQuantity().value_or(0.0) / static_cast<double>(secs);
}

void AssignChunkTimes(const Task& task, ChunkVector& chunks, const date::Date& start, const date::Date& finish)
{
    const date::Calendar& calendar = GetWorkCalendar(task);
    double rate = MakeProductionRate(task, start, finish, calendar);
    // Without quantity every chunk takes an equal share of the work time.
    const bool equalShares = IsZero(rate);
    // The rate now counts chunks per second, and each chunk below counts as 1. Four chunks over
    // eight working hours have a rate of 4 / 28800, so each takes 7200 seconds.
    if (equalShares) {
        const double secs = static_cast<double>(calendar.GetWorkTimeBetween(start, finish).GetTotalSeconds());
        rate = static_cast<double>(chunks.size()) / secs;
    }
    // The caller's vector stays reversed, so the chunks come back in order of work and not of
    // station.
    if (task.GetOrder() != Task::Order::LOW) {
        std::reverse(chunks.begin(), chunks.end());
    }
    double elapsed = 0.0;
    for (Chunk& chunk : chunks) {
        // Both times are counted from the task's start with the running total, so rounding down to
        // whole seconds does not add up over the chunks, and each chunk starts at the offset where
        // the one before it ended. At a rate of 0.01, amounts of 30 and 60 take the offsets 0 to
        // 3000 and 3000 to 9000.
        chunk.workStart =
            calendar.AddWorkTime(start, date::Seconds(static_cast<long long>(std::floor(elapsed))), date::START);
        elapsed += (equalShares ? 1.0 : chunk.amount) / rate;
        chunk.workFinish =
            calendar.AddWorkTime(start, date::Seconds(static_cast<long long>(std::floor(elapsed))), date::FINISH);
    }
}

ChunkVector GetActualChunks(const Task& task)
{
    ChunkVector chunks;
    for (const Task::Actual& actual : task.GetActuals()) {
        const auto& [from, to, amount, actualStart, actualFinish] = actual;
        if (IsZero(amount)) {
            continue;
        }
        Chunk chunk;
        chunk.amountStart = from;
        chunk.cellStart = from;
        chunk.amountEnd = to;
        chunk.cellEnd = to;
        chunk.amountCenter = (from + to) * 0.5;
        chunk.amount = amount;
        // An actual that lacks a date still gives a chunk with its stations and amount, but
        // hasTimes is not set for it.
        if (actualStart.IsValid() && actualFinish.IsValid()) {
            chunk.workStart = actualStart;
            chunk.workFinish = actualFinish;
            chunk.hasTimes = true;
            chunk.task = &task;
        }
        chunks.push_back(chunk);
    }
    return chunks;
}

ChunkVector GetTaskChunks(const Task& task, bool actuals)
{
    if (actuals) {
        return GetActualChunks(task);
    }
    const Object* parent = task.parent();
    const bool isRoot = parent == nullptr || parent->parent() == nullptr;
    // GetTimedChunks returns nothing for invalid dates, so a task without a usable timing goes to
    // GetChunks and keeps its quantities. The resolution of 0 passed in both calls means one chunk
    // per interval for tasks that must haul.
    if (!isRoot && task.startTime().IsValid() && task.finishTime().IsValid() &&
        !(task.finishTime() < task.startTime())) {
        return GetTimedChunks(task, 0, false);
    }
    return GetChunks(task, 0, false);
}

}  // namespace mw::domain
