/*
 * Does arithmetic on maps from station intervals to a density, the quantity per station unit, so
 * that an amount is interval width times density. The small functions cut, sum and search such
 * maps, and GetAmountStation turns an amount back into a station. NetIntervals builds on them: it
 * subtracts one map from another and lets OffsetNearbyDeficit cancel surplus against deficit lying
 * within a margin beside it.
 */
#include "domain/tasks/QuantityIntervalMap.h"

#include <algorithm>

#include <boost/icl/interval_set.hpp>

#include "domain/tasks/Task.h"
#include "utils/Algorithm.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

QuantityIntervalMap Intersect(const QuantityIntervalMap& map, double from, double to)
{
    QuantityIntervalMap part;
    for (const auto& [interval, density] : map) {
        const double lower = std::max(boost::icl::lower(interval), from);
        const double upper = std::min(boost::icl::upper(interval), to);
        // Drops elements outside the range and those that only touch its border, which would give
        // an empty interval.
        if (lower < upper) {
            part.add(std::make_pair(QuantityInterval::right_open(lower, upper), density));
        }
    }
    return part;
}

double GetAmount(const QuantityIntervalMap::value_type& value)
{
    // Example: the interval from 10 to 30 with density 2.5 holds 20 * 2.5 = 50.
    return (boost::icl::upper(value.first) - boost::icl::lower(value.first)) * value.second;
}

double GetAmount(const QuantityIntervalMap& map)
{
    double amount = 0.0;
    for (const auto& value : map) {
        amount += GetAmount(value);
    }
    return amount;
}

std::pair<double, double> GetAmountAndCenter(const QuantityIntervalMap& map)
{
    if (map.empty()) {
        return {0.0, 0.0};
    }
    double amount = 0.0;
    double weighted = 0.0;
    for (const auto& value : map) {
        const double elementAmount = GetAmount(value);
        amount += elementAmount;
        // Each element counts with its middle station. Example: density 1 on 0 to 10 and density 3
        // on 10 to 20 give amounts 10 and 30 and the centre (5 * 10 + 15 * 30) / 40 = 12.5.
        weighted += (boost::icl::lower(value.first) + boost::icl::upper(value.first)) * 0.5 * elementAmount;
    }
    // Guards the division; densities of opposite sign can cancel to no amount in a map that is not
    // empty.
    if (!utils::AreEqual(amount, 0.0, 1e-9, 1e-9)) {
        return {amount, weighted / amount};
    }
    // Without amount the centre is the middle of the covered range.
    return {amount, (utils::GetIntervalContainerStart(map) + utils::GetIntervalContainerEnd(map)) * 0.5};
}

// The map must hold a density that differs from zero; a negative one counts too.
double GetBeginOfNonZero(const QuantityIntervalMap& map)
{
    for (const auto& [interval, density] : map) {
        if (!utils::AreEqual(density, 0.0, 1e-9, 1e-9)) {
            return boost::icl::lower(interval);
        }
    }
    ASSERT_MSG(false, "GetBeginOfNonzero: no amount");
    return 0.0;
}

double GetEndOfNonZero(const QuantityIntervalMap& map)
{
    for (auto it = map.rbegin(); it != map.rend(); ++it) {
        if (!utils::AreEqual(it->second, 0.0, 1e-9, 1e-9)) {
            return boost::icl::upper(it->first);
        }
    }
    ASSERT_MSG(false, "GetEndOfNonZero: no amount");
    return 0.0;
}

double GetAmountStation(const QuantityIntervalMap& map, double amount)
{
    double cumulative = 0.0;
    for (const auto& value : map) {
        const double next = cumulative + GetAmount(value);
        // Example: with amounts 10 on 0 to 10 and 30 on 10 to 20, amount 25 is reached in the
        // second element, at 10 + (25 - 10) / 30 * 10 = 15. An amount above the map's total runs
        // into the ASSERT below.
        if (utils::IsGreaterOrEqual(next, amount)) {
            return utils::MapRange(amount, cumulative, next, boost::icl::lower(value.first),
                                   boost::icl::upper(value.first));
        }
        cumulative = next;
    }
    ASSERT(false);
    return 0.0;
}

QuantityIntervalMap Transform(const QuantityIntervalMap& map, double newStart, double newEnd)
{
    ASSERT(!utils::AreEqual(newStart, newEnd));
    ASSERT(!map.empty());
    const double oldStart = boost::icl::lower(map.begin()->first);
    const double oldEnd = utils::GetIntervalContainerEnd(map);
    const double factor = (newEnd - newStart) / (oldEnd - oldStart);
    QuantityIntervalMap result;
    for (const auto& value : map) {
        const double lower = (boost::icl::lower(value.first) - oldStart) * factor + newStart;
        const double upper = (boost::icl::upper(value.first) - oldStart) * factor + newStart;
        // Passes on the element's amount instead of its density, because the width changes by the
        // factor while the amount is to stay.
        result.add(Task::MakeMapValue(lower, upper, GetAmount(value)));
    }
    return result;
}

QuantityIntervalMap NetIntervals(const QuantityIntervalMap& a, const QuantityIntervalMap& b, double margin)
{
    QuantityIntervalMap difference = a;
    for (const auto& [interval, density] : b) {
        difference.add(std::make_pair(interval, -density));
    }

    QuantityIntervalMap result;
    QuantityIntervalMap deficit;
    boost::icl::interval_set<double> surplusBlocks;
    for (const auto& [interval, density] : difference) {
        if (utils::AreEqual(density, 0.0, 1e-9, 1e-9)) {
            continue;
        }
        if (density > 0.0) {
            result.add(std::make_pair(interval, density));
            // The set joins touching intervals, so neighbouring surplus of different densities is
            // offset as one block.
            surplusBlocks.add(interval);
        } else {
            deficit.add(std::make_pair(interval, -density));
        }
    }

    if (!utils::AreEqual(margin, 0.0, 1e-9, 1e-9)) {
        for (const auto& block : surplusBlocks) {
            const double lo = boost::icl::lower(block);
            const double hi = boost::icl::upper(block);
            // The stations below the block are served first, and both calls shrink the two maps,
            // so deficit used up here is gone for the calls that follow. The loop runs over
            // surplusBlocks, which these changes do not touch.
            OffsetNearbyDeficit(result, deficit, lo, hi, lo - margin, lo, true);
            OffsetNearbyDeficit(result, deficit, lo, hi, hi, hi + margin, false);
        }
    }
    return result;
}

void OffsetNearbyDeficit(QuantityIntervalMap& surplus, QuantityIntervalMap& deficit, double a, double b, double c,
                         double d, bool below)
{
    const QuantityInterval block = Task::MakeInterval(a, b);
    const QuantityInterval window = Task::MakeInterval(c, d);
    const QuantityIntervalMap s = Intersect(surplus, a, b);
    const QuantityIntervalMap w = Intersect(deficit, c, d);
    if (s.empty() || w.empty()) {
        return;
    }
    const double surplusAmount = GetAmount(s);
    const double deficitAmount = GetAmount(w);
    if (utils::AreEqual(deficitAmount, surplusAmount, 1e-9, 1e-9)) {
        surplus.erase(block);
        deficit.erase(window);
    } else if (deficitAmount < surplusAmount) {
        deficit.erase(window);
        if (below) {
            // Surplus is taken from the side facing the deficit. Example: density 2 on 10 to 20
            // holds 20; a deficit of 5 below it removes 10 to 12.5, the same deficit above it
            // removes 17.5 to 20.
            surplus.erase(Task::MakeInterval(a, GetAmountStation(s, deficitAmount)));
        } else {
            surplus.erase(Task::MakeInterval(GetAmountStation(s, surplusAmount - deficitAmount), b));
        }
    } else {
        // The deficit is the larger one: the block vanishes, and the deficit loses only a part
        // worth surplusAmount, so the rest can still offset another block.
        surplus.erase(block);
        deficit.erase(Task::MakeInterval(c, GetAmountStation(w, surplusAmount)));
    }
}

}  // namespace mw::domain
