// Amounts, stations and edits of a task's quantity distribution.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "domain/core/Exception.h"
#include "domain/core/Repair.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Baseline.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/QuantityIntervalMap.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "utils/Algorithm.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

// The tolerance matters where the result guards a division: a total of 1e-12 counts as zero in
// SetQuantity, which then spreads the new amount instead of scaling by a huge factor.
bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, 1e-9, 1e-9);
}

// The density plays no part, so an element without amount also blocks its range. With [10, 20) in
// the map, the range 5 to 15 overlaps because 10 < 15 and 5 < 20.
bool Overlaps(const QuantityIntervalMap& map, double from, double to)
{
    // Touching right-open ranges ([a, b) and [b, c)) do not overlap.
    for (const auto& [interval, density] : map) {
        if (boost::icl::lower(interval) < to && from < boost::icl::upper(interval)) {
            return true;
        }
    }
    return false;
}

// No location, the top location and those directly below it all count as root, as the second test
// reaches one level further down than the first.
bool IsRootLocation(const Location* location)
{
    return location == nullptr || location->parent() == nullptr || location->parent()->parent() == nullptr;
}

/// Where a task without distribution gets its first, empty element: the range of the
/// other distributions on its location, else the location's stations, else [0, 1).
std::pair<double, double> ChooseInitialRange(const Task& task)
{
    const Location* location = task.location();
    if (IsRootLocation(location)) {
        return {0.0, 1.0};
    }
    std::optional<double> low;
    std::optional<double> high;
    for (const Task* other : task.GetProject().GetTasks(true)) {
        // HasIntervals also rules out sum tasks, and it is what makes the two station dereferences
        // below valid.
        if (other == &task || other->location() != location || !HasIntervals(*other)) {
            continue;
        }
        const double start = *other->GetStartStation();
        const double end = *other->GetEndStation();
        // Builds the envelope of the other distributions: [100, 200) and [150, 400) give 100 to
        // 400, gaps between them included.
        low = low ? std::min(*low, start) : start;
        high = high ? std::max(*high, end) : end;
    }
    if (low && high) {
        return {*low, *high};
    }
    low = location->GetStartStation();
    high = location->GetEndStation();
    // Written as a negation so that equal bounds and bounds that are not numbers fall back as
    // well; MakeInterval would throw on such a range.
    if (!low || !high || !(*high > *low)) {
        return {0.0, 1.0};
    }
    return {*low, *high};
}

/// What the station setters share: no station clears the distribution, a sum task has none of
/// its own to move, and a task without one gets an empty range [station + lowerOffset,
/// station + upperOffset). Returns the current start station only when the distribution is
/// still to be moved.
std::optional<double> GetStartToMove(Task& task, std::optional<double> station, double lowerOffset,
                                     double upperOffset)
{
    if (!station) {
        task.intervals.Set(QuantityIntervalMap());
        return std::nullopt;
    }
    if (task.IsSumTask()) {
        return std::nullopt;
    }
    const std::optional<double> start = task.GetStartStation();
    // The start is read before the new range is added. The caller thus gets no value and stops,
    // since the fresh range already lies where it should: a start station of 50 gives [50, 60), an
    // end station of 50 gives [40, 50).
    if (!start) {
        task.Add(*station + lowerOffset, *station + upperOffset, 0.0, true);
    }
    return start;
}

}  // namespace

QuantityInterval Task::MakeInterval(double begin, double end)
{
    // The negated comparison refuses a bound that is not a number as well as an empty or reversed
    // range.
    if (!(begin < end)) {
        MW_THROW(Exception(ExceptionCode::BEGIN_STATION_GREATER_THAN_OR_EQUAL_TO_END_STATION));
    }
    return QuantityInterval::right_open(begin, end);
}

// The map stores amount per unit of length, not the amount: 100 on 0 to 50 is stored as density 2.
// MakeInterval runs first and so guarantees a divisor above zero.
QuantityIntervalMap::value_type Task::MakeMapValue(double from, double to, double amount)
{
    const QuantityInterval interval = MakeInterval(from, to);
    if (amount < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    return {interval, amount / (to - from)};
}

// One negative density refuses the whole map. SetIntervals calls this before it touches anything,
// so the old distribution survives the error.
void Task::CheckIntervals(const QuantityIntervalMap& map) const
{
    for (const auto& element : map) {
        if (element.second < 0.0) {
            MW_THROW(Exception(ExceptionCode::NEGATIVE));
        }
    }
}

// Brings numbers read from a memento back into their valid ranges, recording repairs instead of
// failing the restore. Scalars are reset to a default, actuals are mended or dropped in place, and
// the distribution is rebuilt from the memento's raw elements if one of them is invalid.
void Task::RepairRestoredNumbers(const serialization::Memento& memento)
{
    RepairNumber(*this, offset, 0.0, NumberRange::NonNegative);
    RepairNumber(*this, completion, 0.0, NumberRange::NonNegative);
    RepairNumber(*this, maximumHaulDistance, std::nullopt, NumberRange::Positive);
    DropInvalidNumbers(*this, resourceUnits.GetName(), resourceUnits.GetMutable(), NumberRange::Positive);
    const auto stations = [](double lower, double upper) {
        return "[" + FormatNumber(lower) + ", " + FormatNumber(upper) + ")";
    };
    ActualList& done = actuals.GetMutable();
    for (auto it = done.begin(); it != done.end();) {
        auto& [lower, upper, amount, start, finish] = *it;
        if (!std::isfinite(lower) || !std::isfinite(upper)) {
            RecordRepair(*this, "invalid actual at stations " + stations(lower, upper) + " dropped");
            NotifyChange();
            // erase returns the next element, so the iterator is advanced separately only for
            // actuals that are kept.
            it = done.erase(it);
            continue;
        }
        // The binding refers into the stored list, so the repaired amount is written straight to
        // the actual.
        RepairNumber(*this, "actual amount", amount, 0.0, NumberRange::NonNegative);
        ++it;
    }

    // The stored elements decide, not the map made of them: an interval map leaves out
    // elements whose bounds are not numbers without a word.
    std::vector<std::tuple<double, double, double>> elements;
    if (!memento.Get(intervals.GetName(), elements)) {
        return;
    }
    const auto valid = [](const auto& element) {
        const auto& [lower, upper, density] = element;
        return std::isfinite(lower) && std::isfinite(upper) && IsInRange(density, NumberRange::NonNegative);
    };
    // With nothing to mend, the map made by the restore stays and no change is notified.
    if (std::all_of(elements.begin(), elements.end(), valid)) {
        return;
    }
    // Without finite bounds an element has no place; a damaged density leaves its
    // stations without amount.
    QuantityIntervalMap repaired;
    for (auto [lower, upper, density] : elements) {
        if (!std::isfinite(lower) || !std::isfinite(upper)) {
            RecordRepair(*this, "invalid interval " + stations(lower, upper) + " dropped");
            continue;
        }
        if (!IsInRange(density, NumberRange::NonNegative)) {
            RepairNumber(*this, "density of " + stations(lower, upper), density, 0.0, NumberRange::NonNegative);
        }
        // The interval is built directly because MakeInterval would throw on reversed bounds and
        // end the restore; Boost treats such an interval as empty and adding it has no effect.
        repaired.add(std::make_pair(QuantityInterval::right_open(lower, upper), density));
    }
    NotifyChange();
    // Assign stores the map without the follow-ups of SetIntervals, so no duration or timing is
    // recalculated from here.
    intervals.Assign(repaired);
}

namespace {

/// What GetIntervals gives, read in place: the readers below need no copy of the map.
const QuantityIntervalMap& ReadIntervals(const Task& task)
{
    // Static, because the function returns a reference that must outlive the call. For other tasks
    // the reference points into the stored map and shows later edits, so it should not be held
    // across them.
    static const QuantityIntervalMap kNone;
    return task.IsSumTask() ? kNone : task.intervals.GetStored();
}

}  // namespace

// False for a sum task whatever it has stored. A true result guarantees that GetStartStation and
// GetEndStation have a value.
bool HasIntervals(const Task& task)
{
    return !ReadIntervals(task).empty();
}

void Task::SetIntervals(const QuantityIntervalMap& map)
{
    CheckIntervals(map);
    NotifyChange();
    intervals.Assign(map);
    OnIntervalsChanged();
}

// Add, Replace, Remove, SetQuantity and SetIntervals end here, since an edit of the distribution
// can alter two derived things: the duration calculated from the resources, and the order of
// tasks, because material dependencies hold only where station ranges overlap.
void Task::OnIntervalsChanged()
{
    if (IsAutomaticDuration() && autoDuration.GetStored()) {
        duration.Set(MakeDurationFromResources());
    }
    if (HasMaterialDependencies()) {
        GetProject().UpdateTimings(false);
    }
}

bool Task::HasMaterialDependencies() const
{
    const Material* effective = GetMaterial();
    return effective != nullptr && effective->HasDependencies();
}

// No distribution gives no value, while a distribution whose densities are all zero gives 0.
// HasNoQuantity treats the two alike.
std::optional<double> Task::GetQuantity() const
{
    const QuantityIntervalMap& map = ReadIntervals(*this);
    if (map.empty()) {
        return std::nullopt;
    }
    return GetAmountAndCenter(map).first;
}

bool Task::HasNoQuantity() const
{
    const std::optional<double> amount = GetQuantity();
    return !amount || utils::IsLessOrEqual(*amount, 0.0);
}

std::optional<double> Task::GetStartStation() const
{
    const QuantityIntervalMap& map = ReadIntervals(*this);
    if (map.empty()) {
        return std::nullopt;
    }
    return utils::GetIntervalContainerStart(map);
}

std::optional<double> Task::GetEndStation() const
{
    const QuantityIntervalMap& map = ReadIntervals(*this);
    if (map.empty()) {
        return std::nullopt;
    }
    return utils::GetIntervalContainerEnd(map);
}

std::optional<double> Task::GetCenterOfMass() const
{
    const QuantityIntervalMap& map = ReadIntervals(*this);
    if (map.empty()) {
        return std::nullopt;
    }
    return GetAmountAndCenter(map).second;
}

void Task::SetQuantity(std::optional<double> amount)
{
    if (!amount) {
        intervals.Set(QuantityIntervalMap());
        return;
    }
    if (*amount < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    // A sum task ignores an amount without an error, although a negative one has been refused
    // above.
    if (IsSumTask()) {
        return;
    }
    NotifyChange();
    const double current = GetQuantity().value_or(0.0);
    QuantityIntervalMap& stored = intervals.GetMutable();
    if (!IsZero(current)) {
        // Keep the shape: boundaries stay, every density scales.
        const double factor = *amount / current;
        for (auto& element : stored) {
            element.second *= factor;
        }
    } else {
        if (stored.empty()) {
            const auto [lo, hi] = ChooseInitialRange(*this);
            // Creates an element of amount 0 just to give the spread below a length. This relies
            // on the map keeping elements of zero density.
            Add(lo, hi, 0.0, true);
        }
        double length = 0.0;
        for (const auto& element : intervals.GetStored()) {
            length += boost::icl::upper(element.first) - boost::icl::lower(element.first);
        }
        ASSERT(length > 0);
        NotifyChange();
        // Spread evenly, zero-density elements included.
        for (auto& element : intervals.GetMutable()) {
            // Gaps stay empty: 30 spread over [0, 10) and [20, 40) has a length of 30 and gives
            // both elements density 1.
            element.second = *amount / length;
        }
    }
    OnIntervalsChanged();
}

// Without `force`, a range that meets an existing element is refused. The station setters and
// SetQuantity pass true, as they add to an empty distribution.
void Task::Add(double from, double to, double amount, bool force)
{
    if (amount < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    const QuantityIntervalMap::value_type value = MakeMapValue(from, to, amount);
    if (!force) {
        NotifyChange();
        if (Overlaps(intervals.GetStored(), from, to)) {
            MW_THROW(Exception(ExceptionCode::QUANTITIES_INTERSECT));
        }
    }
    NotifyChange();
    intervals.GetMutable().add(value);
    OnIntervalsChanged();
}

void Task::Replace(double oldFrom, double oldTo, double newFrom, double newTo, double amount, bool force)
{
    if (amount < 0.0) {
        MW_THROW(Exception(ExceptionCode::NEGATIVE));
    }
    // Both ranges are built before the first change, so invalid bounds throw while the
    // distribution is still intact.
    const QuantityInterval oldInterval = MakeInterval(oldFrom, oldTo);
    const QuantityInterval newInterval = MakeInterval(newFrom, newTo);
    NotifyChange();
    // The old range goes first; a failed overlap test leaves that to the transaction's rollback.
    intervals.GetMutable().erase(oldInterval);
    if (!force) {
        NotifyChange();
        // Since the old range is already gone, an element may be moved onto part of itself: [0,
        // 10) can become [5, 15) unless another element lies there.
        if (Overlaps(intervals.GetStored(), newFrom, newTo)) {
            MW_THROW(Exception(ExceptionCode::QUANTITIES_INTERSECT));
        }
    }
    QuantityIntervalMap& stored = intervals.GetMutable();
    // With `force` other elements may still lie in the new range. They are cut out first because
    // add combines with what is there instead of replacing it.
    stored.erase(newInterval);
    stored.add(std::make_pair(newInterval, amount / (newTo - newFrom)));
    OnIntervalsChanged();
}

// Cuts the range out even where it covers only part of an element: removing 4 to 6 from [0, 10)
// leaves [0, 4) and [6, 10) at their old density, so the total falls by the amount in the cut.
void Task::Remove(double from, double to)
{
    NotifyChange();
    const QuantityInterval interval = MakeInterval(from, to);
    intervals.GetMutable().erase(interval);
    OnIntervalsChanged();
}

void Task::TransformIntervals(double newStart, double newEnd)
{
    intervals.Set(Transform(GetIntervals(), newStart, newEnd));
}

void Task::SetStartStation(std::optional<double> station)
{
    const std::optional<double> start = GetStartToMove(*this, station, 0.0, 10.0);
    if (!start) {
        return;
    }
    const double end = *GetEndStation();
    // A start before the end stretches or squeezes the distribution against its fixed end: [100,
    // 200) with start 150 becomes [150, 200). A start at or past the end would leave no range, so
    // the whole is moved at its old length: start 250 gives [250, 350).
    if (!utils::IsGreaterOrEqual(*station, end)) {
        TransformIntervals(*station, end);
    } else {
        TransformIntervals(*station, *station + (end - *start));
    }
}

void Task::SetEndStation(std::optional<double> station)
{
    const std::optional<double> start = GetStartToMove(*this, station, -10.0, 0.0);
    if (!start) {
        return;
    }
    const double end = *GetEndStation();
    // Mirrors SetStartStation with the start held fixed: [100, 200) with end 250 becomes [100,
    // 250), while end 50 moves the whole to [-50, 50).
    if (!utils::IsLessOrEqual(*station, *start)) {
        TransformIntervals(*start, *station);
    } else {
        TransformIntervals(*start + (*station - end), *station);
    }
}

void Task::SetCenterOfMass(std::optional<double> station)
{
    const std::optional<double> start = GetStartToMove(*this, station, -5.0, 5.0);
    if (!start) {
        return;
    }
    // Both ends move by the same distance, which keeps length and shape: with its center at 150,
    // [100, 200) moved to center 180 becomes [130, 230).
    const double shift = *station - *GetCenterOfMass();
    TransformIntervals(*start + shift, *GetEndStation() + shift);
}

Task::HaulList Task::GetOutgoingHauls() const
{
    HaulList hauls;
    // Outgoing hauls are children of the task they leave, next to other kinds of children, hence
    // the filter by type.
    for (Object* child : children()) {
        if (auto* haul = dynamic_cast<Haul*>(child)) {
            hauls.push_back(haul);
        }
    }
    return hauls;
}

// A cut is measured by the hauls that leave it, a fill or facility by what arrives, which is the
// haul's destination quantity and not its source quantity. Without hauls the result is 0; no value
// means that hauling does not apply to the task.
std::optional<double> Task::GetHauledQuantity() const
{
    if (IsSumTask() || !GetQuantity()) {
        return std::nullopt;
    }
    const Material* effective = GetMaterial();
    const MassUsage usage = effective != nullptr ? effective->GetMassUsage() : MassUsage::None;
    double hauled = 0.0;
    switch (usage) {
    case MassUsage::None:
        return std::nullopt;
    case MassUsage::Cut:
        for (const Haul* haul : GetOutgoingHauls()) {
            hauled += haul->quantity.Get();
        }
        return hauled;
    case MassUsage::Fill:
    case MassUsage::Facility:
        for (const Haul* haul : incomingHauls.GetStored()) {
            hauled += haul->destinationQuantity.Get();
        }
        return hauled;
    }
    return std::nullopt;
}

std::optional<double> Task::GetUnhauledQuantity() const
{
    if (IsSumTask()) {
        return std::nullopt;
    }
    const std::optional<double> amount = GetQuantity();
    const std::optional<double> hauled = GetHauledQuantity();
    if (!amount || !hauled) {
        return std::nullopt;
    }
    // A task that need not be hauled reports 0, not a missing value. Facilities end here too,
    // because IsMustHaul is false for them.
    if (!IsMustHaul()) {
        return 0.0;
    }
    // Hauling too much does not turn negative: 120 hauled of 100 leaves 0.
    return std::max(*amount - *hauled, 0.0);
}

Task::ActualList Task::GetActuals() const
{
    if (IsSumTask()) {
        return {};
    }
    return actuals.GetStored();
}

// A leaf task without actuals gives 0; only a sum task gives no value.
std::optional<double> Task::GetActualQuantity() const
{
    if (IsSumTask()) {
        return std::nullopt;
    }
    double amount = 0.0;
    for (const Actual& actual : actuals.GetStored()) {
        amount += std::get<2>(actual);
    }
    return amount;
}

std::optional<double> Task::GetRemainingQuantity() const
{
    if (IsSumTask()) {
        return std::nullopt;
    }
    return std::max(GetQuantity().value_or(0.0) - GetActualQuantity().value_or(0.0), 0.0);
}

double Task::GetCompletion() const
{
    if (!IsSumTask()) {
        // The completion typed by the user holds until there are both a distribution and actuals
        // to calculate it from. IsCompletionEditable repeats this condition and must change along
        // with it.
        if (!HasIntervals(*this) || actuals.GetStored().empty()) {
            return completion.GetStored();
        }
        // Actuals of 40 against a quantity of 160 give 0.25.
        const double ratio = GetActualQuantity().value_or(0.0) / GetQuantity().value_or(0.0);
        // A quotient that is not a number (0 / 0) counts as done, like any ratio of 1 or more.
        return ratio < 1.0 ? ratio : 1.0;
    }

    std::vector<std::pair<double, double>> leaves;  // completion, weight
    for (const Task* task : GetTasks(true)) {
        // The recursive list already holds the leaves of nested sum tasks, so counting those sum
        // tasks too would weigh their leaves twice.
        if (task->IsSumTask()) {
            continue;
        }
        const date::TimeDuration& leafDuration = task->duration.GetStored();
        const double weight = leafDuration.IsValid() ? static_cast<double>(leafDuration.GetTotalSeconds()) : 0.0;
        leaves.emplace_back(task->GetCompletion(), weight);
    }
    if (leaves.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    int count = 0;
    double weightSum = 0.0;
    for (const auto& leaf : leaves) {
        if (!IsZero(leaf.second)) {
            ++count;
            weightSum += leaf.second;
        }
    }
    // Leaves without duration weigh as much as the mean of the others, or all weigh 1.
    const double fallback = count == 0 ? 1.0 : weightSum / count;
    double weighted = 0.0;
    double total = 0.0;
    for (const auto& [value, weight] : leaves) {
        // Leaves of 100 s at 1.0, 300 s at 0.5 and one without duration at 0.0 give a fallback of
        // 200 s, so the result is (100 + 150 + 0) / 600, about 0.42.
        const double w = count == 0 ? 1.0 : (IsZero(weight) ? fallback : weight);
        weighted += value * w;
        total += w;
    }
    return weighted / total;
}

void Task::SetCompletion(double value)
{
    NotifyChange();
    // The test for NaN is needed because std::max returns its first argument when the comparison
    // fails, which would let NaN through.
    completion.Assign(std::isnan(value) ? 0.0 : std::max(value, 0.0));
}

bool Task::IsCompletionEditable() const
{
    if (IsSumTask()) {
        return false;
    }
    if (!HasIntervals(*this)) {
        return true;
    }
    return actuals.GetStored().empty();
}

void Task::AddIncomingHaul(Haul* haul)
{
    NotifyChange();
    incomingHauls.GetMutable().push_back(haul);
    // Only the new haul is followed: the others are already.
    WhenDestroyedRemoveFromContainer(incomingHauls.GetMutable(), haul);
}

// Returns the amount before the station, then the amount after it. With 100 spread evenly over [0,
// 50), station 20 gives 40 and 60.
std::pair<double, double> GetAmountsAroundStation(const Task& task, double station)
{
    const std::optional<double> amount = task.GetQuantity();
    if (!amount || utils::IsLessOrEqual(*amount, 0.0)) {
        return {0.0, 0.0};
    }
    const double start = *task.GetStartStation();
    if (utils::IsLessOrEqual(station, start)) {
        return {0.0, *amount};
    }
    if (utils::IsGreaterOrEqual(station, *task.GetEndStation())) {
        return {*amount, 0.0};
    }
    const double before = GetAmount(Intersect(task.GetIntervals(), start, station));
    // The second part is the remainder, not a second integration, so the two parts add up to the
    // task's quantity.
    return {before, *amount - before};
}

// The inverse of GetAmountsAroundStation, but with the amount after the station first, then the
// amount before it, then the station: 40 of 100 spread evenly over [0, 50) gives 60, 40 and 20.
// Amounts outside the total are held to its ends, and a task without distribution answers station
// 0.
StationAtAmount GetStationAtAmount(const Task& task, double amount)
{
    const double total = task.GetQuantity().value_or(0.0);
    if (utils::IsLessOrEqual(amount, 0.0)) {
        return {total, 0.0, task.GetStartStation().value_or(0.0)};
    }
    if (utils::IsGreaterOrEqual(amount, total)) {
        return {0.0, total, task.GetEndStation().value_or(0.0)};
    }
    return {total - amount, amount, GetAmountStation(task.GetIntervals(), amount)};
}

}  // namespace mw::domain
