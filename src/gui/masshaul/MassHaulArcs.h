#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mw::domain {
class Haul;
class Object;
class Project;
}

namespace mw::gui {

class GraphicalView;
class LocationAxis;
class MassHaulHaul;
class MassHaulItem;

// How the mass-haul view combines hauls into arcs and stacks the arcs above and below the
// centre line. The pure steps take plain numbers so that they can be checked alone.

/// Hauls that share one arc, all with the same source item and destination item.
using HaulVector = std::vector<const domain::Haul*>;
using HaulItemVector = std::vector<MassHaulHaul*>;

/// What decides which hauls share an arc; hauls with equal keys do.
struct HaulGroupKey {
    const MassHaulItem* source = nullptr;
    const MassHaulItem* destination = nullptr;
    bool calculated = false;
    /// 1 when the arc runs to higher x, -1 to lower x, 0 when that does not count.
    signed char direction = 0;
    /// Lower end of the haul distance's class; 0 without classes.
    double distanceClass = 0.0;
    double sourceBucket = 0.0;
    double destinationBucket = 0.0;
    std::string unit;

    /// NaN buckets are equal to each other, so that such hauls still find their group.
    bool operator==(const HaulGroupKey& other) const;
};

struct HaulGroupKeyHash {
    std::size_t operator()(const HaulGroupKey& key) const;
};

/// The groups in the order in which their first haul was met.
struct HaulGroups {
    std::vector<std::pair<HaulGroupKey, HaulVector>> groups;
    std::unordered_map<HaulGroupKey, std::size_t, HaulGroupKeyHash> index;

    void Add(const HaulGroupKey& key, const domain::Haul& haul);
};

/// The distance classes of the project: ascending bounds, and whether classes of the last
/// width go on beyond the last bound.
struct DistanceClasses {
    std::vector<double> bounds;
    bool repeat = false;
};

/// The numbers of a "haulDistanceCombinationIntervals" list: finite numbers are bounds in
/// list order, positive infinity asks for repeating classes, other entries are skipped.
DistanceClasses ReadDistanceClasses(const std::vector<std::any>& list);
/// The lower end of the class that holds the distance; none when the bounds make no class
/// for it (a single bound of 0, bounds not strictly ascending, a distance below the first
/// bound, a repeating width not above 0).
std::optional<double> FindDistanceClass(const DistanceClasses& classes, double distance);
/// The station floored to a multiple of the interval, in double so that huge stations
/// stay exact; an interval of 0 or less (or not finite) puts every station into bucket 0.
double GetStationBucket(double station, double interval);
/// 1 when the destination x lies to the right of the source x, -1 to the left, 0 when
/// equal or neither is known; one known end alone points away from or towards it.
signed char GetHaulDirection(std::optional<double> sourceX, std::optional<double> destinationX);

struct HaulGroupingOptions {
    DistanceClasses distanceClasses;
    double stationInterval = 300.0;
};

/// What grouping needs of the view: the item of an object on one side (source true: the
/// side where hauls leave), and the axis on which item locations are laid out.
struct HaulEndLookup {
    std::function<const MassHaulItem*(const domain::Object&, bool source)> findItem;
    const LocationAxis* axis = nullptr;
};

/// The ends of a haul: its source and destination tasks' items, else the markers of the
/// intersections on its route; none when either end has no item.
std::optional<std::pair<const MassHaulItem*, const MassHaulItem*>> FindHaulEnds(const domain::Haul& haul,
                                                                                  const HaulEndLookup& lookup);
/// The hauls, in order, by their keys; hauls without both ends are left out.
HaulGroups GroupHauls(const HaulVector& hauls, const HaulGroupingOptions& options, const HaulEndLookup& lookup);
/// Per unit, the largest total quantity of a group.
std::unordered_map<std::string, double> GetMaxGroupQuantities(const HaulGroups& groups);

/// True for an arc drawn above the centre line: into a destination marker, or between two
/// bars or two markers running to the right.
bool IsTopHaul(bool sourceIsMarker, bool destinationIsMarker, double sourceX, double destinationX);
/// 0 bar to bar, 1 bar to marker, 2 marker to bar, 3 marker to marker.
int GetHaulEndClass(bool sourceIsMarker, bool destinationIsMarker);
/// True when the arc of (class, span) a goes before b, nearer the centre line: lower classes
/// first, then shorter spans, except between two markers where longer spans go first.
bool CompareHaulEnds(int classA, double spanA, int classB, double spanB);
/// The apex height of the k-th of n arcs of a cluster (k from 1): spread between 0.5 and
/// 0.9 from the centre line, negative (upwards) above it.
double GetHaulLevel(int k, int n, bool above);

/// A run of x ranges that overlap directly or through a chain: [from, to), or [from, to]
/// when `closed`, and the indexes of the ranges in input order.
struct SpanCluster {
    double from = 0.0;
    double to = 0.0;
    bool closed = false;
    std::vector<std::size_t> members;
};
/// The clusters of the ranges (each given by its two ends in any order; ends equal within
/// 1e-9 make a closed point), in ascending x. Each range is merged once, and smaller member
/// lists join larger ones, so long chains stay cheap.
std::vector<SpanCluster> ClusterSpans(const std::vector<std::pair<double, double>>& spans);

bool IsMarker(const MassHaulItem& item);
/// Appends each arc to top or bottom (IsTopHaul).
void MakeTopBottomHauls(const HaulItemVector& all, HaulItemVector* top, HaulItemVector* bottom);
/// The arcs by clusters of overlapping x ranges, in ascending x.
std::vector<HaulItemVector> ClusterHaulItems(const HaulItemVector& arcs);
/// Sorts each cluster with CompareHaulItems and gives its arcs their default heights.
void SetHaulLevels(std::vector<HaulItemVector>& clusters, bool above);
bool CompareHaulItems(const MassHaulHaul* a, const MassHaulHaul* b);

/// The project's "haulDistanceCombinationIntervals" and "haulStationCombinationInterval";
/// values of the wrong type throw std::bad_any_cast.
HaulGroupingOptions ReadHaulGroupingOptions(const domain::Project& project);
/// Groups the hauls, adds one arc per group to the view's scene (registered for each of its
/// hauls), fades every other item when there is an arc, and gives the arcs their default
/// heights above and below the centre line. The arcs in group order.
HaulItemVector AddHaulArcs(GraphicalView& view, const HaulVector& hauls, const HaulGroupingOptions& options,
                           const HaulEndLookup& lookup);

}  // namespace mw::gui
