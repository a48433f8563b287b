#pragma once

#include <utility>

#include <boost/icl/split_interval_map.hpp>

namespace mw::domain {

class Task;

/// A task's quantity along the road line: right-open station intervals mapped to a
/// density (amount per station unit). Boundaries once inserted stay, and zero densities
/// stay as elements: they mark a station range without amount.
using QuantityIntervalMap = boost::icl::split_interval_map<double, double, boost::icl::partial_enricher>;
using QuantityInterval = QuantityIntervalMap::interval_type;

/// The part of the map inside [from, to), its elements cut at both ends.
QuantityIntervalMap Intersect(const QuantityIntervalMap& map, double from, double to);
/// (upper - lower) x density of one element.
double GetAmount(const QuantityIntervalMap::value_type& value);
/// The sum of the element amounts of a map.
double GetAmount(const QuantityIntervalMap& map);
/// {amount, amount-weighted centre}; {0, 0} for an empty map, the middle of the covered
/// range when the amount is 0.
std::pair<double, double> GetAmountAndCenter(const QuantityIntervalMap& map);
/// Lower bound of the first element with a non-zero density (internal check without one).
double GetBeginOfNonZero(const QuantityIntervalMap& map);
/// Upper bound of the last element with a non-zero density (internal check without one).
double GetEndOfNonZero(const QuantityIntervalMap& map);
/// The station at which the amount counted from the low end reaches `amount`.
double GetAmountStation(const QuantityIntervalMap& map, double amount);
/// The map moved and stretched onto [newStart, newEnd), every element keeping its amount.
QuantityIntervalMap Transform(const QuantityIntervalMap& map, double newStart, double newEnd);
/// The surplus of `a` over `b`; with a margin, each surplus block is also cancelled
/// against the deficit within `margin` below and above it.
QuantityIntervalMap NetIntervals(const QuantityIntervalMap& a, const QuantityIntervalMap& b, double margin);
/// Cancels the surplus block [a, b) against the deficit inside the window [c, d), which
/// lies below the block when `below` is set, above it otherwise.
void OffsetNearbyDeficit(QuantityIntervalMap& surplus, QuantityIntervalMap& deficit, double a, double b, double c,
                         double d, bool below);

/// The task's distribution is not empty (always false for a sum task).
bool HasIntervals(const Task& task);
/// {amount below the station, amount from the station up}.
std::pair<double, double> GetAmountsAroundStation(const Task& task, double station);

/// Result of GetStationAtAmount: the amounts after and before the station, and the station.
struct StationAtAmount {
    double after = 0.0;
    double before = 0.0;
    double station = 0.0;
};
/// The station at which the task's cumulative amount from the low end reaches `amount`.
StationAtAmount GetStationAtAmount(const Task& task, double amount);

}  // namespace mw::domain
