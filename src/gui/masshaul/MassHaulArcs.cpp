/*
 * Turns a list of hauls into arcs in the scene and stacks them so that arcs whose x ranges overlap
 * get different default heights. AddHaulArcs drives the path: GroupHauls finds the two end items
 * of each haul and builds a key, hauls with equal keys share an arc, and the arcs are then split
 * into top and bottom, clustered by x range, sorted and given their levels. Heights are set before
 * the arcs enter the scene. Groups, owned pointers and arcs keep the same index order, on which
 * the last loop relies.
 */
#include "gui/masshaul/MassHaulArcs.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>

#include <QGraphicsScene>

#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/LocationAxis.h"
#include "gui/masshaul/MassHaulHaul.h"
#include "gui/masshaul/MassHaulItem.h"
#include "gui/properties/ObjectHelpers.h"
#include "utils/Numeric.h"

namespace mw::gui {

namespace {

bool SameNumber(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Must agree with SameNumber: numbers that are equal there have to hash alike, or the index would
// miss an existing group. std::hash promises nothing of the kind for NaNs with different bits.
std::size_t HashNumber(double value)
{
    // Every NaN, and both zeros, hash alike.
    if (std::isnan(value)) {
        return 0x9e3779b9u;
    }
    return std::hash<double>()(value == 0.0 ? 0.0 : value);
}

// The shifts of the old seed make the result depend on the order of the calls, so swapping source
// and destination normally gives another hash.
void Combine(std::size_t& seed, std::size_t value)
{
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// The x of a haul's end on the axis; empty without an axis, without a location, or when the axis
// gives no coordinate. GetHaulDirection copes with an empty end.
std::optional<double> GetEndX(const MassHaulItem& item, double station, const LocationAxis* axis)
{
    const domain::Location* location = item.GetLocation();
    if (axis == nullptr || location == nullptr) {
        return std::nullopt;
    }
    return axis->GetCoordinate(*location, station, false, nullptr, true);
}

}  // namespace

bool HaulGroupKey::operator==(const HaulGroupKey& other) const
{
    return source == other.source && destination == other.destination && calculated == other.calculated &&
           direction == other.direction && SameNumber(distanceClass, other.distanceClass) &&
           SameNumber(sourceBucket, other.sourceBucket) && SameNumber(destinationBucket, other.destinationBucket) &&
           unit == other.unit;
}

std::size_t HaulGroupKeyHash::operator()(const HaulGroupKey& key) const
{
    std::size_t seed = std::hash<const void*>()(key.source);
    Combine(seed, std::hash<const void*>()(key.destination));
    Combine(seed, key.calculated ? 1u : 0u);
    // Moves -1, 0 and 1 to 0, 1 and 2, so that no negative number is cast to an unsigned one.
    Combine(seed, static_cast<std::size_t>(key.direction + 1));
    Combine(seed, HashNumber(key.distanceClass));
    Combine(seed, HashNumber(key.sourceBucket));
    Combine(seed, HashNumber(key.destinationBucket));
    Combine(seed, std::hash<std::string>()(key.unit));
    return seed;
}

void HaulGroups::Add(const HaulGroupKey& key, const domain::Haul& haul)
{
    // The size before the insertion is the position the new group will take. For a known key
    // emplace changes nothing and `found` leads to the existing position.
    const auto [found, added] = index.emplace(key, groups.size());
    if (added) {
        groups.emplace_back(key, HaulVector());
    }
    // Only the address is kept, so the hauls must outlive the groups.
    groups[found->second].second.push_back(&haul);
}

DistanceClasses ReadDistanceClasses(const std::vector<std::any>& list)
{
    DistanceClasses classes;
    for (const std::any& entry : list) {
        // The cast matches the exact type: an entry that holds an int is skipped like a string.
        const auto* number = std::any_cast<double>(&entry);
        if (number == nullptr || std::isnan(*number)) {
            continue;
        }
        if (std::isinf(*number)) {
            // Negative infinity is dropped here too, but does not ask for repetition.
            classes.repeat = classes.repeat || *number > 0.0;
            continue;
        }
        classes.bounds.push_back(*number);
    }
    return classes;
}

std::optional<double> FindDistanceClass(const DistanceClasses& classes, double distance)
{
    const std::vector<double>& bounds = classes.bounds;
    if (bounds.empty() || !std::isfinite(distance)) {
        return std::nullopt;
    }
    // A lone bound is a class width, not a limit: with 100, a distance of 250 gives floor(2.5) *
    // 100 = 200.
    if (bounds.size() == 1) {
        const double width = bounds.front();
        if (utils::AreEqual(width, 0.0, 1e-9, 1e-9)) {
            return std::nullopt;
        }
        return std::floor(distance / width) * width;
    }
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
        // Written as a negation so that equal neighbours are refused as well as falling ones; the
        // search below needs sorted bounds.
        if (!(bounds[i] < bounds[i + 1])) {
            return std::nullopt;
        }
    }
    // Finds the first bound greater than the distance, so a distance equal to a bound belongs to
    // the class that starts there. With 0, 100, 300 a distance of 100 yields 100.
    const auto above = std::upper_bound(bounds.begin(), bounds.end(), distance);
    if (above == bounds.begin()) {
        return std::nullopt;
    }
    // Without repetition the last class is open-ended: with bounds 0, 100, 300 a distance of 750
    // stays in class 300.
    if (above != bounds.end() || !classes.repeat) {
        return *(above - 1);
    }
    const double last = bounds.back();
    const double width = last - bounds[bounds.size() - 2];
    if (!(width > 0.0)) {
        return std::nullopt;
    }
    // With bounds 0, 100, 300 the repeated width is 200, so 750 gives 300 + floor(450 / 200) * 200
    // = 700.
    return last + std::floor((distance - last) / width) * width;
}

double GetStationBucket(double station, double interval)
{
    if (!(interval > 0.0) || !std::isfinite(interval)) {
        return 0.0;
    }
    // Floors rather than truncates, so buckets keep their width across zero: with an interval of
    // 300, station 650 falls into 600 and station -50 into -300.
    return std::floor(station / interval) * interval;
}

signed char GetHaulDirection(std::optional<double> sourceX, std::optional<double> destinationX)
{
    if (sourceX && destinationX) {
        return *destinationX > *sourceX ? 1 : (*sourceX > *destinationX ? -1 : 0);
    }
    if (destinationX) {
        return 1;
    }
    return sourceX ? -1 : 0;
}

std::optional<std::pair<const MassHaulItem*, const MassHaulItem*>> FindHaulEnds(const domain::Haul& haul,
                                                                                  const HaulEndLookup& lookup)
{
    const domain::Task* sourceTask = haul.GetSource();
    const domain::Task* destinationTask = haul.destination();
    // A task's own item takes precedence; the route is consulted just for an end that is still
    // open.
    const MassHaulItem* source = sourceTask != nullptr ? lookup.findItem(*sourceTask, true) : nullptr;
    const MassHaulItem* destination = destinationTask != nullptr ? lookup.findItem(*destinationTask, false) : nullptr;
    if (source == nullptr || destination == nullptr) {
        // The route names each crossed intersection twice, once per end.
        const domain::Intersection* previous = nullptr;
        for (const auto& [intersection, side] : haul.route()) {
            if (source != nullptr && destination != nullptr) {
                break;
            }
            if (intersection == nullptr || intersection == previous) {
                continue;
            }
            // Remembering the last intersection keeps its second mention from filling the other
            // end. On a route A, A, B, B with both ends open, A becomes the source, the second A
            // is skipped and B becomes the destination.
            previous = intersection;
            // The source is filled first. An intersection without a source item is passed over,
            // and the next one is tried for the source again.
            if (source == nullptr) {
                source = lookup.findItem(*intersection, true);
            } else if (destination == nullptr) {
                destination = lookup.findItem(*intersection, false);
            }
        }
    }
    if (source == nullptr || destination == nullptr) {
        return std::nullopt;
    }
    return std::make_pair(source, destination);
}

HaulGroups GroupHauls(const HaulVector& hauls, const HaulGroupingOptions& options, const HaulEndLookup& lookup)
{
    HaulGroups groups;
    for (const domain::Haul* haul : hauls) {
        const auto ends = FindHaulEnds(*haul, lookup);
        if (!ends) {
            continue;
        }
        HaulGroupKey key;
        key.source = ends->first;
        key.destination = ends->second;
        key.calculated = haul->calculated();
        // A haul without a class and a haul in the class that starts at 0 both get 0 here, and so
        // can share a group.
        key.distanceClass = FindDistanceClass(options.distanceClasses, haul->distance()).value_or(0.0);
        // For class 0 the direction stays 0, so hauls running either way between the same two
        // items are not separated by it.
        if (key.distanceClass != 0.0) {
            key.direction = GetHaulDirection(GetEndX(*key.source, haul->sourceCenterStation(), lookup.axis),
                                             GetEndX(*key.destination, haul->destinationCenterStation(), lookup.axis));
        }
        key.sourceBucket = GetStationBucket(haul->sourceCenterStation(), options.stationInterval);
        key.destinationBucket = GetStationBucket(haul->destinationCenterStation(), options.stationInterval);
        // Quantities are summed within a group, which has a meaning only when its hauls share one
        // unit.
        key.unit = haul->get_quantity_u().GetUnit();
        groups.Add(key, *haul);
    }
    return groups;
}

std::unordered_map<std::string, double> GetMaxGroupQuantities(const HaulGroups& groups)
{
    std::unordered_map<std::string, double> maxima;
    for (const auto& [key, hauls] : groups.groups) {
        double total = 0.0;
        for (const domain::Haul* haul : hauls) {
            total += haul->quantity();
        }
        // The first total of a unit is stored as it is, not compared with 0, so a unit whose
        // totals are all negative still gets its true maximum. Every unit among the groups ends up
        // with an entry.
        auto [found, added] = maxima.emplace(key.unit, total);
        if (!added) {
            found->second = std::max(found->second, total);
        }
    }
    return maxima;
}

bool IsTopHaul(bool sourceIsMarker, bool destinationIsMarker, double sourceX, double destinationX)
{
    // With one marker and one bar the x positions do not matter: bar to marker goes on top, marker
    // to bar below.
    if (sourceIsMarker != destinationIsMarker) {
        return destinationIsMarker;
    }
    // Ends at the same x count as running to the right, so such an arc goes on top.
    return !(destinationX < sourceX);
}

int GetHaulEndClass(bool sourceIsMarker, bool destinationIsMarker)
{
    if (sourceIsMarker) {
        return destinationIsMarker ? 3 : 2;
    }
    return destinationIsMarker ? 1 : 0;
}

bool CompareHaulEnds(int classA, double spanA, int classB, double spanB)
{
    if (classA != classB) {
        return classA < classB;
    }
    // Both comparisons are strict, as std::sort requires: two arcs of equal class and span come
    // before each other in neither order.
    return classA == 3 ? spanA > spanB : spanA < spanB;
}

double GetHaulLevel(int k, int n, bool above)
{
    const double sign = above ? -1.0 : 1.0;
    // Dividing by n + 1 keeps the levels strictly inside the band: one arc gets 0.7, three get
    // 0.6, 0.7 and 0.8. The product with 0.4 is formed first, so the division is not an integer
    // one.
    return sign * (0.5 + 0.4 * k / (n + 1));
}

std::vector<SpanCluster> ClusterSpans(const std::vector<std::pair<double, double>>& spans)
{
    // Disjoint clusters keyed by their lower ends; ranges are right-open [from, to), or a
    // closed point.
    std::map<double, SpanCluster> clusters;
    const auto contains = [](const SpanCluster& cluster, double x) {
        return cluster.from <= x && (x < cluster.to || (cluster.closed && x == cluster.to));
    };
    const auto overlap = [&contains](const SpanCluster& a, const SpanCluster& b) {
        // Two ranges overlap exactly when both hold the larger of their lower ends. [0.1, 0.3) and
        // [0.3, 0.5) are therefore separate, while a closed point at 0.3 joins the second alone.
        const double x = std::max(a.from, b.from);
        return contains(a, x) && contains(b, x);
    };
    for (std::size_t i = 0; i < spans.size(); ++i) {
        SpanCluster current;
        current.from = std::min(spans[i].first, spans[i].second);
        current.to = std::max(spans[i].first, spans[i].second);
        current.closed = utils::AreEqual(current.from, current.to, 1e-9, 1e-9);
        current.members.push_back(i);
        // The clusters are disjoint, so of those that start at or before the new range only the
        // last can reach into it; one step back is enough.
        auto entry = clusters.upper_bound(current.from);
        if (entry != clusters.begin()) {
            --entry;
        }
        // A range can bridge several clusters: [0.2, 0.6) absorbs both [0.1, 0.3) and [0.5, 0.8)
        // and ends as [0.1, 0.8).
        while (entry != clusters.end() && entry->second.from <= current.to) {
            SpanCluster& other = entry->second;
            if (!overlap(current, other)) {
                ++entry;
                continue;
            }
            // Swapping first means that the shorter list is the one copied; the mixed-up order is
            // mended by the sort at the end.
            if (other.members.size() > current.members.size()) {
                std::swap(other.members, current.members);
            }
            current.members.insert(current.members.end(), other.members.begin(), other.members.end());
            // The upper end and its closedness belong together: the range that reaches further
            // decides both, and at a tie one closed end is enough.
            if (other.to > current.to) {
                current.to = other.to;
                current.closed = other.closed;
            } else if (other.to == current.to) {
                current.closed = current.closed || other.closed;
            }
            current.from = std::min(current.from, other.from);
            entry = clusters.erase(entry);
        }
        // The key must be the merged lower end, so the insertion waits until everything that
        // overlaps has been erased.
        clusters.emplace(current.from, std::move(current));
    }
    std::vector<SpanCluster> result;
    result.reserve(clusters.size());
    for (auto& [from, cluster] : clusters) {
        std::sort(cluster.members.begin(), cluster.members.end());
        result.push_back(std::move(cluster));
    }
    return result;
}

bool IsMarker(const MassHaulItem& item)
{
    return item.IsIntersection() || item.IsTaskRect();
}

void MakeTopBottomHauls(const HaulItemVector& all, HaulItemVector* top, HaulItemVector* bottom)
{
    // Ties and mixed ends are settled by IsTopHaul, so each arc lands in exactly one of the two
    // lists.
    for (MassHaulHaul* arc : all) {
        const bool isTop = IsTopHaul(IsMarker(arc->GetSource()), IsMarker(arc->GetDestination()), arc->GetSourceX(),
                                     arc->GetDestinationX());
        (isTop ? top : bottom)->push_back(arc);
    }
}

std::vector<HaulItemVector> ClusterHaulItems(const HaulItemVector& arcs)
{
    std::vector<std::pair<double, double>> spans;
    spans.reserve(arcs.size());
    for (const MassHaulHaul* arc : arcs) {
        spans.emplace_back(arc->GetSourceX(), arc->GetDestinationX());
    }
    std::vector<HaulItemVector> result;
    for (const SpanCluster& cluster : ClusterSpans(spans)) {
        HaulItemVector& members = result.emplace_back();
        members.reserve(cluster.members.size());
        // Member indexes refer to `spans`, which was filled in the order of `arcs`, so they are
        // valid for `arcs` too.
        for (std::size_t index : cluster.members) {
            members.push_back(arcs[index]);
        }
    }
    return result;
}

void SetHaulLevels(std::vector<HaulItemVector>& clusters, bool above)
{
    for (HaulItemVector& cluster : clusters) {
        // The first after sorting gets k = 1, the level nearest the centre line. Arcs that compare
        // equal may come out in either order.
        std::sort(cluster.begin(), cluster.end(), &CompareHaulItems);
        const int n = static_cast<int>(cluster.size());
        for (int k = 1; k <= n; ++k) {
            // An arc with a stored height ignores this but still counts in n, so its level stays
            // empty.
            cluster[k - 1]->SetDefaultHeight(GetHaulLevel(k, n, above));
        }
    }
}

bool CompareHaulItems(const MassHaulHaul* a, const MassHaulHaul* b)
{
    return CompareHaulEnds(GetHaulEndClass(IsMarker(a->GetSource()), IsMarker(a->GetDestination())),
                           std::abs(a->GetSourceX() - a->GetDestinationX()),
                           GetHaulEndClass(IsMarker(b->GetSource()), IsMarker(b->GetDestination())),
                           std::abs(b->GetSourceX() - b->GetDestinationX()));
}

HaulGroupingOptions ReadHaulGroupingOptions(const domain::Project& project)
{
    HaulGroupingOptions options;
    const std::any intervals = GetPropertyValue(project, QStringLiteral("haulDistanceCombinationIntervals"));
    if (intervals.has_value()) {
        // The cast to a reference avoids copying the list; `intervals` keeps it alive during the
        // call.
        options.distanceClasses = ReadDistanceClasses(std::any_cast<const std::vector<std::any>&>(intervals));
    }
    const std::any interval = GetPropertyValue(project, QStringLiteral("haulStationCombinationInterval"));
    // Without the property the interval keeps its default of 300.
    if (interval.has_value()) {
        options.stationInterval = std::any_cast<double>(interval);
    }
    return options;
}

HaulItemVector AddHaulArcs(GraphicalView& view, const HaulVector& hauls, const HaulGroupingOptions& options,
                           const HaulEndLookup& lookup)
{
    const HaulGroups groups = GroupHauls(hauls, options, lookup);
    const std::unordered_map<std::string, double> maxima = GetMaxGroupQuantities(groups);
    // Owned here until they enter the scene, so that a failing arc leaves none behind.
    std::vector<std::unique_ptr<MassHaulHaul>> owned;
    owned.reserve(groups.groups.size());
    HaulItemVector arcs;
    arcs.reserve(groups.groups.size());
    // The bands stay as opaque as the arcs: faded, the tasks without a shown haul would be
    // almost invisible, and could not be told from the haul mode's passing highlight.
    for (const auto& [key, members] : groups.groups) {
        // at() finds every unit, since the maxima were collected from these same groups.
        owned.push_back(std::make_unique<MassHaulHaul>(view, *key.source, *key.destination, members, key.calculated,
                                                       maxima.at(key.unit)));
        arcs.push_back(owned.back().get());
    }
    HaulItemVector top;
    HaulItemVector bottom;
    MakeTopBottomHauls(arcs, &top, &bottom);
    std::vector<HaulItemVector> topClusters = ClusterHaulItems(top);
    SetHaulLevels(topClusters, true);
    std::vector<HaulItemVector> bottomClusters = ClusterHaulItems(bottom);
    SetHaulLevels(bottomClusters, false);
    // In the scene once their heights are known, so that each arc is laid out once.
    for (std::size_t i = 0; i < owned.size(); ++i) {
        // The scene takes ownership with addItem; from here on `arcs` holds plain pointers that
        // live as long as the scene keeps the items.
        view.GetScene().addItem(owned[i].release());
        for (const domain::Haul* haul : groups.groups[i].second) {
            view.AddObjectItem(arcs[i], haul);
        }
    }
    return arcs;
}

}  // namespace mw::gui
