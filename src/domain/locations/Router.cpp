/*
 * Finds the shortest haul between stations on locations joined by intersections, and from that the
 * distance between tasks. Intersection ends become graph vertices; edges cross an intersection or
 * run along a location between neighbouring ends. Station spans marked free shorten the edges they
 * cover, so adding one drops the stored searches and makes the next query bring the graph up to
 * date. A station query tries the ends on both sides of its start and target, then compares the
 * direct way along one shared location. Distances to many partners can reuse one search per
 * neighbouring end, corrected per partner.
 */
#include "domain/locations/Router.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/icl/interval_set.hpp>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Task.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::domain {

namespace {

/// Each edge keeps its place in the edge list it was built from, so that a later list of
/// the same edges can bring in new weights without building the graph again.
using EdgeProperty = boost::property<boost::edge_weight_t, double, boost::property<boost::edge_index_t, std::size_t>>;
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property, EdgeProperty>;
using IntervalSet = boost::icl::interval_set<double>;
using Interval = IntervalSet::interval_type;

// Keeps the two ends of one intersection apart: for a pointer hash h the end with true gets 2h + 1
// and the end with false 2h.
struct RCHash {
    std::size_t operator()(const Router::RC& rc) const noexcept
    {
        return std::hash<const void*>{}(rc.first) * 2 + (rc.second ? 1 : 0);
    }
};

/// Dense vertex numbers in the order the ends were first asked for, looked up both ways;
/// every graph build looks up each end again, so by hash.
struct VertexIndexMap {
    std::vector<Router::RC> ends;
    std::unordered_map<Router::RC, std::size_t, RCHash> indexes;

    std::size_t size() const { return ends.size(); }
    const Router::RC& operator[](std::size_t index) const { return ends[index]; }
    // Adds an end that must not be there yet. For a known end emplace would keep the old number
    // while ends still grew, and the two lookups would disagree; GetIndex therefore searches
    // before it calls this.
    void push_back(const Router::RC& rc)
    {
        indexes.emplace(rc, ends.size());
        ends.push_back(rc);
    }
};

bool AreFinite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double value) { return std::isfinite(value); });
}

const Location& GetLocation(const Router::RC& rc)
{
    return mw::domain::GetLocation(*rc.first, rc.second);
}

double GetStation(const Router::RC& rc)
{
    return mw::domain::GetStation(*rc.first, rc.second);
}

constexpr double kUnreached = std::numeric_limits<double>::infinity();

/// A haul's distance with the offsets of its two tasks, when they are two; empty when it
/// is no finite number.
std::optional<double> AddTaskOffsets(double distance, const Task* source, const Task* destination)
{
    // The same task on both sides means a haul within it, and no offset is added; two null tasks
    // compare equal as well. With offsets 20 and 30, a distance of 500 between different tasks
    // becomes 550.
    if (source != destination) {
        if (source != nullptr) {
            distance += source->offset.Get();
        }
        if (destination != nullptr) {
            distance += destination->offset.Get();
        }
    }
    if (!std::isfinite(distance)) {
        return std::nullopt;
    }
    return distance;
}

/// An arc as a search walks it; `along` marks travel along a location, whose weight the
/// free stretches decide.
struct NetworkArc {
    std::size_t to;
    double weight;
    bool along;
};

/// The arcs that leave each vertex: those of v are arcs[first[v]] up to arcs[first[v + 1]].
struct NetworkAdjacency {
    std::vector<std::size_t> first;
    std::vector<NetworkArc> arcs;

    std::size_t GetVertexCount() const { return first.size() - 1; }
};

/// With `reversed` every edge is walked from its end to its start, for a search towards a
/// vertex instead of from it.
NetworkAdjacency MakeAdjacency(const Router::EdgeWeightVectorPair& edges, const std::vector<bool>& along,
                               std::size_t vertices, bool reversed)
{
    NetworkAdjacency adjacency;
    // A counting sort in three passes: count the arcs per vertex one place to the right, sum the
    // counts into start positions, then drop the arcs into their slots. Edges 0-1, 0-2 and 2-1
    // over three vertices give counts 0, 2, 0, 1 and starts 0, 2, 2, 3, so vertex 1 has the empty
    // range from 2 to 2.
    adjacency.first.assign(vertices + 1, 0);
    for (const auto& [from, to] : edges.first) {
        ++adjacency.first[(reversed ? to : from) + 1];
    }
    std::partial_sum(adjacency.first.begin(), adjacency.first.end(), adjacency.first.begin());
    adjacency.arcs.resize(edges.first.size());
    std::vector<std::size_t> next(adjacency.first.begin(), adjacency.first.end() - 1);
    for (std::size_t i = 0; i < edges.first.size(); ++i) {
        const auto [from, to] = edges.first[i];
        adjacency.arcs[next[reversed ? to : from]++] = NetworkArc{reversed ? from : to, edges.second[i], along[i]};
    }
    return adjacency;
}

/// The shortest distances from `start` (kUnreached where it leads nowhere), with the vertex
/// each was reached from and the weight of that arc.
struct SearchTree {
    std::size_t start = 0;
    std::vector<double> distances;
    std::vector<std::size_t> previous;
    std::vector<double> steps;
};

using SearchQueue =
    std::priority_queue<std::pair<double, std::size_t>, std::vector<std::pair<double, std::size_t>>, std::greater<>>;

// Dijkstra's search with a lazy queue: a shorter way pushes a second entry instead of changing the
// old one. Distances, predecessors and arc weights are kept for the whole network, because
// SearchFreed later reads them as its starting state.
SearchTree SearchNetwork(const NetworkAdjacency& adjacency, std::size_t start)
{
    SearchTree tree;
    tree.start = start;
    tree.distances.assign(adjacency.GetVertexCount(), kUnreached);
    // Unreached vertices also name start as their predecessor, so a reader must look at the
    // distance before following previous.
    tree.previous.assign(adjacency.GetVertexCount(), start);
    tree.steps.assign(adjacency.GetVertexCount(), 0.0);
    tree.distances[start] = 0.0;
    SearchQueue queue;
    queue.emplace(0.0, start);
    while (!queue.empty()) {
        const auto [distance, vertex] = queue.top();
        queue.pop();
        // An entry left over from before a shorter way was found; its vertex was already handled
        // at the smaller distance.
        if (distance > tree.distances[vertex]) {
            continue;
        }
        for (std::size_t a = adjacency.first[vertex]; a < adjacency.first[vertex + 1]; ++a) {
            const NetworkArc& arc = adjacency.arcs[a];
            const double reached = distance + arc.weight;
            // Strictly shorter, so among equally long ways the first one found stays.
            if (reached < tree.distances[arc.to]) {
                tree.distances[arc.to] = reached;
                tree.previous[arc.to] = vertex;
                tree.steps[arc.to] = arc.weight;
                queue.emplace(reached, arc.to);
            }
        }
    }
    return tree;
}

/// The intersection ends of one location in the order the edges join them, with their
/// stations and vertex numbers.
struct LocationEnds {
    std::vector<double> stations;
    std::vector<std::size_t> vertices;
};

/// The stretch of one location between two consecutive ends that a partner's free stretch
/// changes: the ends `vertices` (a run of the location's ends) and, for the gap after end
/// k, its weight and whether it may be driven up (k to k + 1) and down.
struct FreedStretch {
    // Holds one entry more than weights, up and down, since n ends have n - 1 gaps. Empty when the
    // partner's stretch meets no gap.
    std::vector<std::size_t> vertices;
    std::vector<double> weights;
    std::vector<char> up;
    std::vector<char> down;
};

/// A search tree brought up to date for one partner: the vertices whose distance its free
/// stretch made shorter, marked by the partner's run number.
struct PartnerSearch {
    explicit PartnerSearch(std::size_t vertices)
        : distances(vertices), previous(vertices), steps(vertices), runs(vertices, 0), blockRuns(vertices, 0),
          blockPositions(vertices, 0)
    {
    }

    std::vector<double> distances;
    std::vector<std::size_t> previous;
    std::vector<double> steps;
    // A vertex's distance, previous and steps count only where its mark equals run. Raising run
    // discards the values of the last search without clearing the arrays; the marks start at 0 and
    // run is raised before its first use, so a fresh vertex is untouched.
    std::vector<unsigned> runs;
    /// The freed stretch's ends carry the partner's number and their place in it.
    std::vector<unsigned> blockRuns;
    std::vector<std::size_t> blockPositions;
    unsigned run = 0;
    unsigned partner = 0;
};

}  // namespace

// The state kept between queries. Vertex numbers are handed out once and stay, while open spans,
// ends, graph and stored searches follow from the usage breaks and free spans and are renewed when
// the free spans change.
struct Router::Impl {
    using StationVertices = std::map<double, std::vector<RC>>;
    using RouteEntry = std::pair<double, Route>;
    /// One search from a start vertex; the route to a vertex is made when first asked for,
    /// since most searches are asked about a few vertices only.
    struct Search {
        std::size_t start = 0;
        std::vector<std::size_t> predecessors;
        std::vector<double> distances;
        std::map<std::size_t, RouteEntry> routes;
    };

    /// The part a task plays in a task-to-task route.
    struct TaskStretch {
        const Location* location;
        double start;
        double end;
        // Routes begin and end here; start and end merely bound the stretch that is made free, and
        // may come in either order.
        double center;
    };

    Impl(Project& project, const std::vector<const Object*>& objects);

    /// Empty when the task has no amount, no location or no stations.
    static std::optional<TaskStretch> GetTaskStretch(const Task& task);

    bool IsDirectionAllowed(const Location& location, double a, double b) const;
    void MakeLocationSpans();
    bool IsStationBlocked(const Location& location, double x) const;
    bool IsSpanBlocked(const Location& location, double a, double b) const;
    double GetSpanLength(const Location& location, double a, double b) const;
    void MakeVertices();
    /// The ends as the current usage breaks and free stretches leave them.
    void PrepareVertices();
    /// With `along`, each edge is marked there as travel along a location or not.
    EdgeWeightVectorPair GetEdges(std::vector<bool>* along = nullptr);
    void BuildGraph();
    std::size_t GetIndex(const RC& rc);
    std::optional<std::size_t> FindIndex(const RC& rc) const;
    const RC& GetRC(std::size_t index) const;
    void Calculate(const RC& source);
    bool IsCrossing(const RC& a, const RC& b) const;
    Route MakeRoute(const std::vector<std::size_t>& path) const;
    std::pair<std::optional<RC>, std::optional<RC>> GetNeighbours(const Location& location, double x) const;
    void AddStationSpan(const Location& location, double a, double b);

    Result GetRoute(const RC& from, const RC& to);
    Result GetRoute(const Location& from, double fromStation, const Location& to, double toStation);
    /// The station-to-station route on the built graph, the route between two ends given by
    /// `between(from end, to end)`.
    template <class Between>
    Result RouteBetween(const Location& from, double fromStation, const Location& to, double toStation,
                        Between&& between);

    std::vector<std::optional<double>> GetTaskDistances(const Task& task, const std::vector<const Task*>& partners,
                                                        bool taskIsSource);
    /// The ends of the location whose gaps the partner's stretch [start, end] reaches, as the
    /// current free stretches weigh them.
    FreedStretch GetFreedStretch(const Location& location, const LocationEnds& ends, double start, double end) const;
    /// The distances from the tree's start to `targets` (to it, when `reversed`) over the
    /// network with the freed stretch's weights; kUnreached where there is no way.
    void SearchFreed(const SearchTree& tree, const NetworkAdjacency& adjacency, const FreedStretch& freed,
                     bool reversed, const std::size_t* targets, std::size_t targetCount, PartnerSearch& search,
                     double* distances) const;

    Project& m_project;
    std::vector<const Intersection*> m_intersections;
    std::vector<const UsageBreak*> m_usageBreaks;
    // Project locations missing from the constructor's list. Intersections and breaks on them are
    // dropped, and a route that starts or finishes on one is refused.
    std::unordered_set<const Location*> m_excludedLocations;
    std::unique_ptr<Graph> m_graph;
    /// The edges m_graph was built from; its weights are stale after a station span change.
    std::vector<std::pair<std::size_t, std::size_t>> m_graphEdges;
    bool m_weightsStale = false;
    VertexIndexMap m_vertexIndexes;
    // Where hauls may pass on a location, kept just for locations with a usage break; no entry
    // means that nothing is blocked there.
    std::unordered_map<const Location*, IntervalSet> m_openSpans;
    std::unordered_map<const Location*, StationVertices> m_vertices;
    /// The locations of m_vertices in the order they were first met, so that the vertex
    /// numbers and the choice among equally short paths do not depend on hashing.
    std::vector<const Location*> m_vertexLocations;
    bool m_verticesMade = false;
    std::map<RC, Search> m_results;
    // Stretches that cost no distance, such as those of the two tasks of a haul; touching pieces
    // merge.
    std::unordered_map<const Location*, IntervalSet> m_stationSpans;
    bool m_ignoreDirections = false;
};

Router::Impl::Impl(Project& project, const std::vector<const Object*>& objects) : m_project(project)
{
    const std::unordered_set<const Object*> listed(objects.begin(), objects.end());
    // The exclusions must be known before the second loop, which keeps an intersection just when
    // both its locations take part. A location that the project does not return here cannot become
    // excluded.
    for (const Location* location : project.GetLocations(true)) {
        if (listed.count(location) == 0) {
            m_excludedLocations.insert(location);
        }
    }
    auto isIncluded = [this](const Location* location) {
        return location != nullptr && m_excludedLocations.count(location) == 0;
    };
    for (const Object* object : objects) {
        if (const auto* intersection = dynamic_cast<const Intersection*>(object)) {
            if (isIncluded(intersection->locationFrom.Get()) && isIncluded(intersection->locationTo.Get())) {
                m_intersections.push_back(intersection);
            }
        } else if (const auto* usageBreak = dynamic_cast<const UsageBreak*>(object)) {
            if (isIncluded(usageBreak->GetLocation())) {
                m_usageBreaks.push_back(usageBreak);
            }
        }
    }
}

// Travel between stations that count as equal is allowed whatever the haul direction, so a
// zero-length step is not refused. From 100 to 250 needs TWO_WAY or LOW_TO_HIGH, from 250 to 100
// TWO_WAY or HIGH_TO_LOW.
bool Router::Impl::IsDirectionAllowed(const Location& location, double a, double b) const
{
    const Location::Direction direction = location.haulDirection();
    return direction == Location::Direction::TWO_WAY || utils::AreEqual(a, b) ||
           (b > a && direction == Location::Direction::LOW_TO_HIGH) ||
           (!(b > a) && direction == Location::Direction::HIGH_TO_LOW);
}

void Router::Impl::MakeLocationSpans()
{
    m_openSpans.clear();
    // Full ranges first, cuts in a second loop: in a single loop the second break on a location
    // would add the full range again and undo the first cut.
    for (const UsageBreak* usageBreak : m_usageBreaks) {
        m_openSpans[usageBreak->GetLocation()] += Interval::right_open(-DBL_MAX, DBL_MAX);
    }
    for (const UsageBreak* usageBreak : m_usageBreaks) {
        IntervalSet& intervals = m_openSpans[usageBreak->GetLocation()];
        ASSERT(!intervals.empty());
        const double start = usageBreak->startStation.Get();
        const double end = usageBreak->endStation.Get();
        // A break with a non-finite station blocks nothing, like a reversed one.
        if (AreFinite({start, end}) && start <= end) {
            intervals -= Interval::closed(start, end);
        }
    }
    // Free stretches come after the cuts, so they win over breaks. A break from 100 to 200 with a
    // free stretch from 150 to 180 leaves 160 open and 120 blocked, and a haul from 160 to 250 is
    // still blocked, because the two lie in different open intervals. Locations without a break
    // need no entry.
    for (const auto& [location, spans] : m_stationSpans) {
        const auto open = m_openSpans.find(location);
        if (open != m_openSpans.end()) {
            open->second += spans;
        }
    }
}

bool Router::Impl::IsStationBlocked(const Location& location, double x) const
{
    const auto open = m_openSpans.find(&location);
    if (open == m_openSpans.end()) {
        return false;
    }
    return !boost::icl::contains(open->second, x);
}

bool Router::Impl::IsSpanBlocked(const Location& location, double a, double b) const
{
    const auto open = m_openSpans.find(&location);
    if (open == m_openSpans.end()) {
        return false;
    }
    const double lower = std::min(a, b);
    const double upper = std::max(a, b);
    // Finds the open interval that holds the lower station. The set joins touching intervals, so
    // the stretch is passable exactly when that same interval also holds the upper station.
    const auto interval = open->second.find(lower);
    return interval == open->second.end() || !boost::icl::contains(*interval, upper);
}

// The length that counts for a haul: the location's own length less its overlap with the free
// spans. If GetLength gives 300 from 0 to 300 and 100 to 150 is free, 250 remain; with 0 to 300
// free the result is 0.
double Router::Impl::GetSpanLength(const Location& location, double a, double b) const
{
    double length = location.GetLength(a, b);
    const auto spans = m_stationSpans.find(&location);
    if (spans != m_stationSpans.end()) {
        const double lower = std::min(a, b);
        const double upper = std::max(a, b);
        if (lower < upper) {
            // Piece by piece rather than through a set of the pieces, which costs a set per
            // stretch measured.
            const Interval range = Interval::right_open(lower, upper);
            const auto [first, last] = spans->second.equal_range(range);
            for (auto span = first; span != last; ++span) {
                const Interval piece = *span & range;
                length -= piece.upper() - piece.lower();
            }
        }
    }
    // Rounding, or a length that differs from the station difference, could push the result below
    // 0, and Dijkstra's method needs weights that are not negative.
    return std::max(length, 0.0);
}

// Both ends of an intersection are entered or neither is, so an edge across it finds a vertex on
// the other side. Vertex numbers are not reset here: an end that drops out behind a break and
// later returns keeps its number.
void Router::Impl::MakeVertices()
{
    m_vertices.clear();
    m_vertexLocations.clear();
    auto add = [this](const Location& location, double station, const RC& rc) {
        auto [entry, inserted] = m_vertices.try_emplace(&location);
        if (inserted) {
            m_vertexLocations.push_back(&location);
        }
        entry->second[station].push_back(rc);
    };
    for (const Intersection* intersection : m_intersections) {
        const Location* from = intersection->locationFrom.Get();
        const Location* to = intersection->locationTo.Get();
        const double stationFrom = intersection->stationFrom.Get();
        const double stationTo = intersection->stationTo.Get();
        // Non-finite numbers would poison the search's comparisons: such an intersection
        // takes no part, like one with a blocked end.
        if (from == nullptr || to == nullptr || !AreFinite({stationFrom, stationTo, intersection->length.Get()})) {
            continue;
        }
        if (IsStationBlocked(*from, stationFrom) || IsStationBlocked(*to, stationTo)) {
            continue;
        }
        add(*from, stationFrom, RC(intersection, true));
        add(*to, stationTo, RC(intersection, false));
    }
}

// Links neighbouring ends of a location instead of all pairs; longer trips add up over the gaps.
// Ends at 100, 100 and 250 on a two-way location have two gaps and so four edges, besides those
// across the intersections.
Router::EdgeWeightVectorPair Router::Impl::GetEdges(std::vector<bool>* along)
{
    EdgeWeightVectorPair result;
    auto addEdge = [&result, along](std::size_t from, std::size_t to, double weight, bool alongLocation = false) {
        result.first.emplace_back(from, to);
        result.second.push_back(weight);
        if (along != nullptr) {
            along->push_back(alongLocation);
        }
    };
    for (const Location* location : m_vertexLocations) {
        const RC* previous = nullptr;
        for (const auto& [station, rcs] : m_vertices.at(location)) {
            for (const RC& rc : rcs) {
                const Intersection& intersection = *rc.first;
                // From its true side an intersection can be crossed, from its false side just when
                // it is two-way or directions are ignored. As an end sits on one location, a
                // crossing is added once per direction.
                if (rc.second || intersection.twoWay.Get() || m_ignoreDirections) {
                    addEdge(GetIndex(rc), GetIndex(RC(rc.first, !rc.second)), intersection.length.Get());
                }
                if (previous != nullptr) {
                    ASSERT_MSG(&GetLocation(rc) == location, "&GetLocation(rc) == &location");
                    ASSERT_MSG(&GetLocation(*previous) == location, "&GetLocation(*previous) == &location");
                    const double previousStation = GetStation(*previous);
                    // Leaving out the edge at a blocked gap is enough to cut the location, since a
                    // longer stretch over that gap has no edge of its own.
                    if (!IsSpanBlocked(*location, previousStation, station)) {
                        const double weight = GetSpanLength(*location, previousStation, station);
                        // A gap that lies wholly in a free stretch may be driven both ways, even
                        // against a one-way haul direction.
                        const bool free = utils::AreEqual(weight, 0.0);
                        if (IsDirectionAllowed(*location, previousStation, station) || m_ignoreDirections || free) {
                            addEdge(GetIndex(*previous), GetIndex(rc), weight, true);
                        }
                        if (IsDirectionAllowed(*location, station, previousStation) || m_ignoreDirections || free) {
                            addEdge(GetIndex(rc), GetIndex(*previous), weight, true);
                        }
                    }
                }
                previous = &rc;
            }
        }
    }
    return result;
}

// The open spans have to be renewed first, because MakeVertices leaves out intersections with an
// end at a blocked station.
void Router::Impl::PrepareVertices()
{
    MakeLocationSpans();
    // Only usage breaks block stations, so without them the ends stay as first made.
    if (!m_verticesMade || !m_usageBreaks.empty()) {
        MakeVertices();
        m_verticesMade = true;
    }
}

void Router::Impl::BuildGraph()
{
    PrepareVertices();
    // Read before GetEdges, which numbers ends it meets for the first time; a count that has grown
    // means that the old graph lacks vertices.
    const std::size_t vertices = m_vertexIndexes.size();
    EdgeWeightVectorPair edges = GetEdges();
    m_weightsStale = false;
    // Free stretches change weights, seldom which edges there are: then only the weights.
    if (m_graph && vertices == m_vertexIndexes.size() && num_vertices(*m_graph) == vertices &&
        edges.first == m_graphEdges) {
        const auto weights = get(boost::edge_weight, *m_graph);
        const auto indexes = get(boost::edge_index, *m_graph);
        // The stored edge index leads from an edge back to its place in the list, whatever order
        // the graph visits its edges in.
        for (auto [edge, end] = boost::edges(*m_graph); edge != end; ++edge) {
            put(weights, *edge, edges.second[get(indexes, *edge)]);
        }
        return;
    }
    auto graph = std::make_unique<Graph>(m_vertexIndexes.size());
    for (std::size_t i = 0; i < edges.first.size(); ++i) {
        add_edge(edges.first[i].first, edges.first[i].second, EdgeProperty(edges.second[i], i), *graph);
    }
    m_graph = std::move(graph);
    m_graphEdges = std::move(edges.first);
}

std::size_t Router::Impl::GetIndex(const RC& rc)
{
    if (const std::optional<std::size_t> index = FindIndex(rc)) {
        return *index;
    }
    m_vertexIndexes.push_back(rc);
    return m_vertexIndexes.size() - 1;
}

std::optional<std::size_t> Router::Impl::FindIndex(const RC& rc) const
{
    const auto found = m_vertexIndexes.indexes.find(rc);
    if (found == m_vertexIndexes.indexes.end()) {
        return std::nullopt;
    }
    return found->second;
}

const Router::RC& Router::Impl::GetRC(std::size_t index) const
{
    ASSERT_MSG(index < m_vertexIndexes.size(), "Router::GetR: Unknown index");
    return m_vertexIndexes[index];
}

void Router::Impl::Calculate(const RC& source)
{
    const std::size_t vertices = m_vertexIndexes.size();
    ASSERT(vertices == num_vertices(*m_graph));
    // An end that is not part of the graph (its intersection takes no part) reaches nothing.
    const std::optional<std::size_t> start = FindIndex(source);
    if (!start || *start >= vertices) {
        // An empty search is stored all the same: its predecessors have size 0, so GetRoute
        // refuses the target by its size test, and the start is not calculated again.
        m_results[source];
        return;
    }

    Search search;
    search.start = *start;
    // The search leaves an unreached vertex as its own predecessor, which is how GetRoute tells
    // that there is no way.
    search.predecessors.resize(vertices);
    search.distances.resize(vertices);
    // Runs before anything is stored, so a failed search leaves the results as they were.
    boost::dijkstra_shortest_paths(
        *m_graph, *start,
        boost::predecessor_map(boost::make_iterator_property_map(search.predecessors.begin(),
                                                                 get(boost::vertex_index, *m_graph)))
            .distance_map(
                boost::make_iterator_property_map(search.distances.begin(), get(boost::vertex_index, *m_graph))));
    m_results[source] = std::move(search);
}

// Tells whether a path step goes over an intersection or along a location, which the path does not
// say, as it holds vertices and not the edges taken. A change of location settles it.
bool Router::Impl::IsCrossing(const RC& a, const RC& b) const
{
    const Location& location = GetLocation(a);
    if (&location != &GetLocation(b)) {
        return true;
    }
    const Intersection& intersection = *a.first;
    if (a.first != b.first || a.second == b.second) {
        return false;
    }
    if (intersection.locationFrom.Get() != &location || intersection.locationTo.Get() != &location) {
        return false;
    }
    if (!(a.second || intersection.twoWay.Get() || m_ignoreDirections)) {
        return false;
    }
    // Both ends lie on one location, so the step could also have followed it. The intersection
    // counts as taken when the way along is blocked or longer. With ends at 100 and 400 and 300 to
    // drive between them, an intersection length of 50 means a crossing, one of 300 travel along
    // the location.
    const double stationA = GetStation(a);
    const double stationB = GetStation(b);
    return IsSpanBlocked(location, stationA, stationB) ||
           GetSpanLength(location, stationA, stationB) > intersection.length.Get();
}

// Reduces a path to the ends where an intersection is entered or left; ends merely driven past are
// dropped. On a path P, Q, R where just the step from Q to R crosses, P goes and Q and R stay. The
// path must not be empty, or last would wrap round.
Router::Route Router::Impl::MakeRoute(const std::vector<std::size_t>& path) const
{
    Route route;
    const std::size_t last = path.size() - 1;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const RC& rc = GetRC(path[i]);
        if ((i > 0 && IsCrossing(GetRC(path[i - 1]), rc)) || (i < last && IsCrossing(rc, GetRC(path[i + 1])))) {
            route.push_back(rc);
        }
    }
    return route;
}

// The ends through which a station joins the graph: first the nearest above, second the nearest
// below, each empty when there is none or the gap to it is blocked. With ends at 100 and 200,
// station 150 gives the end at 200, then the one at 100.
std::pair<std::optional<Router::RC>, std::optional<Router::RC>> Router::Impl::GetNeighbours(const Location& location,
                                                                                          double x) const
{
    std::pair<std::optional<RC>, std::optional<RC>> result;
    const auto entry = m_vertices.find(&location);
    if (entry == m_vertices.end() || IsStationBlocked(location, x)) {
        return result;
    }
    const StationVertices& stations = entry->second;
    const auto exact = stations.find(x);
    // An end exactly at the station serves alone, and second stays empty. GetEdges links other
    // ends at the same station to it, so the front one is enough.
    if (exact != stations.end()) {
        result.first = exact->second.front();
        return result;
    }
    const auto above = stations.upper_bound(x);
    if (above != stations.end() && !IsSpanBlocked(location, x, above->first)) {
        result.first = above->second.front();
    }
    if (above != stations.begin()) {
        const auto below = std::prev(above);
        if (!IsSpanBlocked(location, x, below->first)) {
            result.second = below->second.front();
        }
    }
    return result;
}

// Takes the stations in either order and merges the span with those already free. Stored searches
// used the old weights and are dropped at once, while the rebuild waits for the next query, so
// several spans in a row cost one rebuild.
void Router::Impl::AddStationSpan(const Location& location, double a, double b)
{
    if (!AreFinite({a, b})) {
        return;
    }
    m_stationSpans[&location] += Interval::closed(std::min(a, b), std::max(a, b));
    m_results.clear();
    m_weightsStale = true;
}

Router::Result Router::Impl::GetRoute(const RC& from, const RC& to)
{
    if (from.first == nullptr || to.first == nullptr) {
        return std::nullopt;
    }
    if (!m_graph || m_weightsStale) {
        BuildGraph();
    }
    if (IsStationBlocked(GetLocation(from), GetStation(from)) || IsStationBlocked(GetLocation(to), GetStation(to))) {
        return std::nullopt;
    }
    auto i = m_results.find(from);
    if (i == m_results.end()) {
        Calculate(from);
        i = m_results.find(from);
    }
    ASSERT(i != m_results.end());
    Search& search = i->second;
    const std::optional<std::size_t> target = FindIndex(to);
    // The start itself and the vertices the search never reached have no route.
    if (!target || *target >= search.predecessors.size() || *target == search.start ||
        search.predecessors[*target] == *target) {
        return std::nullopt;
    }
    auto made = search.routes.find(*target);
    if (made == search.routes.end()) {
        std::vector<std::size_t> path;
        // Walks from the target back to the start, then turns the path round. The tests above make
        // sure that the target was reached, so the walk arrives at the start.
        for (std::size_t step = *target; step != search.start; step = search.predecessors[step]) {
            path.push_back(step);
        }
        path.push_back(search.start);
        std::reverse(path.begin(), path.end());
        made = search.routes.emplace(*target, RouteEntry(search.distances[*target], MakeRoute(path))).first;
    }
    return made->second;
}

Router::Result Router::Impl::GetRoute(const Location& from, double fromStation, const Location& to, double toStation)
{
    // Excluded locations have no ends, but without this test two stations on the same one would
    // still get a direct route.
    if (m_excludedLocations.count(&from) != 0 || m_excludedLocations.count(&to) != 0) {
        return std::nullopt;
    }
    if (!AreFinite({fromStation, toStation})) {
        return std::nullopt;
    }
    // Comes before RouteBetween, which reads the open spans and ends that the build prepares.
    if (!m_graph || m_weightsStale) {
        BuildGraph();
    }
    return RouteBetween(from, fromStation, to, toStation, [this](const RC& a, const RC& b) { return GetRoute(a, b); });
}

// Shared by the station query and GetTaskDistances, which differ in how between finds the way from
// end to end. The open spans and m_vertices must be current when this is called.
template <class Between>
Router::Result Router::Impl::RouteBetween(const Location& from, double fromStation, const Location& to,
                                          double toStation, Between&& between)
{
    if (IsStationBlocked(from, fromStation) || IsStationBlocked(to, toStation)) {
        return std::nullopt;
    }
    const bool fromHasVertices = m_vertices.count(&from) != 0;
    const bool toHasVertices = m_vertices.count(&to) != 0;
    // The way that stays on one location and passes no intersection, hence the empty route. It
    // also serves two stations that lie between the same neighbouring ends.
    auto direct = [&]() -> Result {
        if (&from != &to || IsSpanBlocked(from, fromStation, toStation)) {
            return std::nullopt;
        }
        const double length = GetSpanLength(from, fromStation, toStation);
        if (IsDirectionAllowed(from, fromStation, toStation) || m_ignoreDirections || utils::AreEqual(length, 0.0)) {
            return std::pair(length, Route{});
        }
        return std::nullopt;
    };

    if (fromHasVertices && toHasVertices) {
        const auto [upperFrom, lowerFrom] = GetNeighbours(from, fromStation);
        const auto [upperTo, lowerTo] = GetNeighbours(to, toStation);
        // The nearer end need not lead to the shorter way, so up to four pairs of ends are tried
        // and the shortest total wins.
        const std::pair<const std::optional<RC>*, const std::optional<RC>*> candidates[] = {
            {&upperFrom, &upperTo}, {&upperFrom, &lowerTo}, {&lowerFrom, &upperTo}, {&lowerFrom, &lowerTo}};
        Result best;
        for (const auto& [first, second] : candidates) {
            if (!*first || !*second) {
                continue;
            }
            const RC& start = **first;
            const RC& end = **second;
            if (!m_ignoreDirections && (!IsDirectionAllowed(from, fromStation, GetStation(start)) ||
                                        !IsDirectionAllowed(to, GetStation(end), toStation))) {
                continue;
            }
            Result ends = between(start, end);
            // No way is given from an end to itself. Such a pair arises when both stations border
            // the same end, and direct covers that case.
            if (!ends) {
                continue;
            }
            // From the station to the first end, from the last end to the target, and the way
            // between: 50 + 20 + 300 gives 370.
            const double length = GetSpanLength(from, fromStation, GetStation(start)) +
                                  GetSpanLength(to, GetStation(end), toStation) + ends->first;
            if (!best || length < best->first) {
                best = std::pair(length, std::move(ends->second));
            }
        }
        // On equal lengths the way over intersections stays.
        if (Result stretch = direct(); stretch && (!best || stretch->first < best->first)) {
            return stretch;
        }
        return best;
    }
    // One location has ends and the other has none, so they are two locations, and one without
    // ends cannot be entered or left.
    if (fromHasVertices != toHasVertices) {
        return std::nullopt;
    }
    return direct();
}

std::optional<Router::Impl::TaskStretch> Router::Impl::GetTaskStretch(const Task& task)
{
    if (task.GetIntervals().empty()) {
        return std::nullopt;
    }
    const Location* location = task.location.Get();
    const std::optional<double> start = task.GetStartStation();
    const std::optional<double> end = task.GetEndStation();
    const std::optional<double> center = task.GetCenterOfMass();
    if (location == nullptr || !start || !end || !center) {
        return std::nullopt;
    }
    return TaskStretch{location, *start, *end, *center};
}

// Does not ask for blocked gaps, since Router::GetTaskDistances comes this way just when there are
// no usage breaks. For ends at 0, 100, 200 and 300, a stretch from 120 to 180 gives the ends at
// 100 and 200 with one gap, and a stretch from 100 to 250 gives those at 100, 200 and 300 with
// two.
FreedStretch Router::Impl::GetFreedStretch(const Location& location, const LocationEnds& ends, double start,
                                           double end) const
{
    FreedStretch freed;
    if (!AreFinite({start, end}) || ends.stations.size() < 2) {
        return freed;
    }
    const double lower = std::min(start, end);
    const double upper = std::max(start, end);
    // The gaps from end k to end k + 1 that meet [lower, upper]: those ending above lower
    // and starting at or below upper; the others weigh what they did without it.
    const auto& stations = ends.stations;
    const auto aboveLower = static_cast<std::size_t>(
        std::upper_bound(stations.begin(), stations.end(), lower) - stations.begin());
    const auto aboveUpper = static_cast<std::size_t>(
        std::upper_bound(stations.begin(), stations.end(), upper) - stations.begin());
    const std::size_t firstGap = aboveLower > 0 ? aboveLower - 1 : 0;
    const std::size_t lastGap = std::min(aboveUpper, stations.size() - 1);
    // The stretch lies before the first end or after the last and meets no gap. With ends at 0,
    // 100, 200 and 300, a stretch from 350 to 400 makes firstGap and lastGap both 3.
    if (aboveUpper == 0 || firstGap >= lastGap) {
        return freed;
    }
    for (std::size_t k = firstGap; k <= lastGap; ++k) {
        freed.vertices.push_back(ends.vertices[k]);
    }
    // As GetEdges weighs and directs the gap between two consecutive ends.
    for (std::size_t k = firstGap; k < lastGap; ++k) {
        const double from = stations[k];
        const double to = stations[k + 1];
        const double weight = GetSpanLength(location, from, to);
        const bool free = utils::AreEqual(weight, 0.0);
        freed.weights.push_back(weight);
        freed.up.push_back(IsDirectionAllowed(location, from, to) || m_ignoreDirections || free);
        freed.down.push_back(IsDirectionAllowed(location, to, from) || m_ignoreDirections || free);
    }
    return freed;
}

// Corrects a finished search for one partner instead of repeating it. A free stretch can lower
// weights or open directions but not lengthen a way, so the tree's distances are upper bounds;
// improvements are recorded in search, and the tree stays as it is for the next partner.
void Router::Impl::SearchFreed(const SearchTree& tree, const NetworkAdjacency& adjacency, const FreedStretch& freed,
                               bool reversed, const std::size_t* targets, std::size_t targetCount,
                               PartnerSearch& search, double* distances) const
{
    ++search.run;
    const unsigned run = search.run;
    const auto distanceOf = [&](std::size_t vertex) {
        return search.runs[vertex] == run ? search.distances[vertex] : tree.distances[vertex];
    };
    const auto isFreed = [&](std::size_t vertex) { return search.blockRuns[vertex] == search.partner; };
    SearchQueue queue;
    const auto reach = [&](std::size_t from, double distance, std::size_t to, double weight) {
        const double reached = distance + weight;
        if (reached < distanceOf(to)) {
            search.runs[to] = run;
            search.distances[to] = reached;
            search.previous[to] = from;
            search.steps[to] = weight;
            queue.emplace(reached, to);
        }
    };
    // The gaps of the freed stretch in the search's direction: up from end k is the edge
    // k to k + 1 in a search from the start, the edge k + 1 to k in one towards it.
    const auto reachFreed = [&](std::size_t vertex, double distance) {
        // Tries the gaps on both sides of the end. A gap that has become wholly free can be open
        // in a direction for which the adjacency has no arc, so it has to be walked from here.
        const std::size_t k = search.blockPositions[vertex];
        const std::size_t last = freed.vertices.size() - 1;
        if (k < last && (reversed ? freed.down[k] : freed.up[k])) {
            reach(vertex, distance, freed.vertices[k + 1], freed.weights[k]);
        }
        if (k > 0 && (reversed ? freed.up[k - 1] : freed.down[k - 1])) {
            reach(vertex, distance, freed.vertices[k - 1], freed.weights[k - 1]);
        }
    };
    // Every shorter way runs through the freed stretch; the tree is already shortest
    // elsewhere, so the search starts from its ends at their old distances.
    for (const std::size_t vertex : freed.vertices) {
        if (tree.distances[vertex] != kUnreached) {
            queue.emplace(tree.distances[vertex], vertex);
        }
    }
    // The farthest target's current distance. It is infinite while a target is unreached, and 0
    // without targets, which ends the loop at its first test.
    const auto bound = [&] {
        double longest = 0.0;
        for (std::size_t t = 0; t < targetCount; ++t) {
            longest = std::max(longest, distanceOf(targets[t]));
        }
        return longest;
    };
    while (!queue.empty()) {
        const auto [distance, vertex] = queue.top();
        queue.pop();
        // Nothing reached from here on can make a target nearer.
        if (distance >= bound()) {
            break;
        }
        if (distance > distanceOf(vertex)) {
            continue;
        }
        for (std::size_t a = adjacency.first[vertex]; a < adjacency.first[vertex + 1]; ++a) {
            const NetworkArc& arc = adjacency.arcs[a];
            // A gap of the freed stretch weighs what reachFreed says.
            if (arc.along && isFreed(vertex) && isFreed(arc.to)) {
                continue;
            }
            // Arcs across an intersection are followed even between two ends of the freed stretch,
            // because along is false for them.
            reach(vertex, distance, arc.to, arc.weight);
        }
        if (isFreed(vertex)) {
            reachFreed(vertex, distance);
        }
    }
    const std::size_t vertices = adjacency.GetVertexCount();
    for (std::size_t t = 0; t < targetCount; ++t) {
        const std::size_t target = targets[t];
        double distance = distanceOf(target);
        if (reversed && distance != kUnreached) {
            // Summed from the far end as a search from there sums it, so that the distance
            // comes out to the last bit as a route between the two ends does.
            double sum = 0.0;
            std::size_t steps = 0;
            // The predecessor comes from this run where the vertex was improved, otherwise from
            // the tree. The step count caps the walk; past it the searched distance is kept.
            for (std::size_t vertex = target; vertex != tree.start && steps <= vertices; ++steps) {
                const bool moved = search.runs[vertex] == run;
                sum += moved ? search.steps[vertex] : tree.steps[vertex];
                vertex = moved ? search.previous[vertex] : tree.previous[vertex];
            }
            if (steps <= vertices) {
                distance = sum;
            }
        }
        distances[t] = distance;
    }
}

// Gives the distances in the order of partners, with an empty entry where there is no route. The
// network with the task's own stretch free is searched once from each neighbouring end, and a
// partner then changes just the gaps that its own stretch meets, which spares a full search per
// pair.
std::vector<std::optional<double>> Router::Impl::GetTaskDistances(const Task& task,
                                                                  const std::vector<const Task*>& partners,
                                                                  bool taskIsSource)
{
    std::vector<std::optional<double>> result(partners.size());
    const std::optional<TaskStretch> own = GetTaskStretch(task);
    if (!own || m_excludedLocations.count(own->location) != 0 || !AreFinite({own->center})) {
        return result;
    }
    // The network with the task's stretch free, searched once from each end next to it.
    m_stationSpans.clear();
    AddStationSpan(*own->location, own->start, own->end);
    // Needs the span just added and has to precede GetEdges, which walks the ends and numbers
    // them; the vertex count is therefore read after both.
    PrepareVertices();
    std::vector<bool> along;
    const EdgeWeightVectorPair edges = GetEdges(&along);
    const std::size_t vertices = m_vertexIndexes.size();
    // When the task is the destination the arcs are turned round, so that the searches from its
    // ends yield distances towards them.
    const NetworkAdjacency adjacency = MakeAdjacency(edges, along, vertices, !taskIsSource);
    std::vector<SearchTree> trees;
    {
        // At most two trees come out of this, one per neighbouring end, and the two rows of
        // distances further down rely on that.
        const auto [upper, lower] = GetNeighbours(*own->location, own->center);
        for (const std::optional<RC>& end : {upper, lower}) {
            if (const std::optional<std::size_t> index = end ? FindIndex(*end) : std::nullopt;
                index && *index < vertices) {
                trees.push_back(SearchNetwork(adjacency, *index));
            }
        }
    }
    std::unordered_map<const Location*, LocationEnds> locationEnds;
    // Filled when a partner first needs the location and reused for later ones. FindIndex can be
    // dereferenced because GetEdges has numbered the ends in m_vertices.
    const auto getEnds = [&](const Location& location) -> const LocationEnds& {
        auto [entry, added] = locationEnds.try_emplace(&location);
        if (added) {
            if (const auto stations = m_vertices.find(&location); stations != m_vertices.end()) {
                for (const auto& [station, rcs] : stations->second) {
                    for (const RC& rc : rcs) {
                        entry->second.stations.push_back(station);
                        entry->second.vertices.push_back(*FindIndex(rc));
                    }
                }
            }
        }
        return entry->second;
    };

    PartnerSearch search(vertices);
    for (std::size_t i = 0; i < partners.size(); ++i) {
        const Task& partner = *partners[i];
        const std::optional<TaskStretch> other = GetTaskStretch(partner);
        if (!other || m_excludedLocations.count(other->location) != 0 || !AreFinite({other->center})) {
            continue;
        }
        const Location& location = *other->location;
        // The partner's stretch is free for its own routes only.
        const auto kept = m_stationSpans.find(&location);
        const std::optional<IntervalSet> before =
            kept != m_stationSpans.end() ? std::optional<IntervalSet>(kept->second) : std::nullopt;
        // Written straight into the set, without AddStationSpan: no graph is in use here, so
        // nothing has to be marked stale per partner. The copy taken before puts back the task's
        // own stretch when both tasks share a location.
        if (AreFinite({other->start, other->end})) {
            m_stationSpans[&location] += Interval::closed(std::min(other->start, other->end),
                                                          std::max(other->start, other->end));
        }
        ++search.partner;
        const FreedStretch freed = GetFreedStretch(location, getEnds(location), other->start, other->end);
        for (std::size_t k = 0; k < freed.vertices.size(); ++k) {
            search.blockRuns[freed.vertices[k]] = search.partner;
            search.blockPositions[freed.vertices[k]] = k;
        }
        std::size_t targets[2];
        std::size_t targetCount = 0;
        {
            const auto [upper, lower] = GetNeighbours(location, other->center);
            for (const std::optional<RC>& end : {upper, lower}) {
                if (const std::optional<std::size_t> index = end ? FindIndex(*end) : std::nullopt;
                    index && *index < vertices) {
                    targets[targetCount++] = *index;
                }
            }
        }
        // distances[tree][target]
        double distances[2][2] = {{kUnreached, kUnreached}, {kUnreached, kUnreached}};
        for (std::size_t t = 0; t < trees.size(); ++t) {
            SearchFreed(trees[t], adjacency, freed, !taskIsSource, targets, targetCount, search, distances[t]);
        }
        // Looks the way up in distances, with the ends swapped when the task is the destination,
        // because the trees start at the task's ends. The route stays empty, since just its length
        // is read below.
        const auto between = [&](const RC& a, const RC& b) -> Result {
            const std::optional<std::size_t> from = FindIndex(taskIsSource ? a : b);
            const std::optional<std::size_t> to = FindIndex(taskIsSource ? b : a);
            if (!from || !to || *from == *to) {
                return std::nullopt;
            }
            for (std::size_t t = 0; t < trees.size(); ++t) {
                for (std::size_t k = 0; k < targetCount; ++k) {
                    if (trees[t].start == *from && targets[k] == *to && distances[t][k] != kUnreached) {
                        return std::pair(distances[t][k], Route{});
                    }
                }
            }
            return std::nullopt;
        };
        const TaskStretch& from = taskIsSource ? *own : *other;
        const TaskStretch& to = taskIsSource ? *other : *own;
        const Result route = RouteBetween(*from.location, from.center, *to.location, to.center, between);
        // Restored before the next partner, which must see the task's own stretch alone.
        if (before) {
            m_stationSpans[&location] = *before;
        } else {
            m_stationSpans.erase(&location);
        }
        if (route) {
            const Task& source = taskIsSource ? task : partner;
            const Task& destination = taskIsSource ? partner : task;
            result[i] = AddTaskOffsets(route->first, &source, &destination);
        }
    }
    // Later queries build their graph afresh.
    m_stationSpans.clear();
    m_results.clear();
    m_weightsStale = true;
    return result;
}

Router::Router(Project& project, const std::vector<const Object*>& objects)
    : m_impl(std::make_unique<Impl>(project, objects))
{
}

namespace {

// Lists the same locations that the constructor compares against, so none ends up excluded;
// leaving out the usage breaks gives a network without blocked stations.
std::vector<const Object*> ListNetwork(const Project& project, bool withUsageBreaks)
{
    std::vector<const Object*> objects;
    for (const Intersection* intersection : project.GetIntersections()) {
        objects.push_back(intersection);
    }
    if (withUsageBreaks) {
        for (const UsageBreak* usageBreak : project.GetUsageBreaks()) {
            objects.push_back(usageBreak);
        }
    }
    for (const Location* location : project.GetLocations(true)) {
        objects.push_back(location);
    }
    return objects;
}

}  // namespace

Router::Router(Project& project, bool withUsageBreaks) : Router(project, ListNetwork(project, withUsageBreaks)) {}

Router::Router(Router&&) noexcept = default;
Router& Router::operator=(Router&&) noexcept = default;
Router::~Router() = default;

// To be called before the first query: the flag is read while edges are made, and setting it
// neither drops stored searches nor marks the graph for a rebuild.
void Router::SetIgnoreDirections()
{
    m_impl->m_ignoreDirections = true;
}

void Router::AddStationSpan(const Location& location, double a, double b)
{
    m_impl->AddStationSpan(location, a, b);
}

Router::Result Router::GetRoute(const RC& from, const RC& to)
{
    return m_impl->GetRoute(from, to);
}

Router::Result Router::GetRoute(const Location& from, double fromStation, const Location& to, double toStation)
{
    return m_impl->GetRoute(from, fromStation, to, toStation);
}

// Frees both locations over the whole range, so that the length along them is taken off and
// station 0.0 can serve for both. The assertion is needed because such spans would also reopen the
// stretches that breaks block. The spans stay until a task query clears them.
Router::Result Router::GetRoute(const Location& from, const Location& to)
{
    ASSERT_MSG(m_impl->m_usageBreaks.empty(), "m_usageBreaks.empty()");
    AddStationSpan(from, -DBL_MAX, DBL_MAX);
    AddStationSpan(to, -DBL_MAX, DBL_MAX);
    return GetRoute(from, 0.0, to, 0.0);
}

// Adds the task offsets before the limits are checked, so a way of 480 with offsets 20 and 30 is
// measured as 530 and refused under a limit of 500. Tasks and material may be null; they then add
// no offset and no limit.
Router::Result Router::GetHaulRoute(const Location& from, double fromStation, const Location& to, double toStation,
                                    const Task* source, const Task* destination, const Material* material,
                                    bool ignoreLimits)
{
    Result result = GetRoute(from, fromStation, to, toStation);
    if (!result) {
        return std::nullopt;
    }
    const std::optional<double> distance = AddTaskOffsets(result->first, source, destination);
    if (!distance) {
        return std::nullopt;
    }
    result->first = *distance;
    if (!ignoreLimits &&
        CheckMaximumHaulDistance(result->first, m_impl->m_project, source, destination, material) != 0) {
        return std::nullopt;
    }
    return result;
}

Router::Result Router::GetRoute(const Task& source, const Task& destination, const Material* material,
                                bool ignoreLimits)
{
    const std::optional<Impl::TaskStretch> from = Impl::GetTaskStretch(source);
    const std::optional<Impl::TaskStretch> to = Impl::GetTaskStretch(destination);
    if (!from || !to) {
        return std::nullopt;
    }
    // Free spans belong to one pair of tasks, so those of an earlier pair, or added from outside,
    // are dropped first. The haul then runs from centre to centre with both stretches free.
    m_impl->m_stationSpans.clear();
    AddStationSpan(*from->location, from->start, from->end);
    AddStationSpan(*to->location, to->start, to->end);
    return GetHaulRoute(*from->location, from->center, *to->location, to->center, &source, &destination, material,
                        ignoreLimits);
}

std::vector<std::optional<double>> Router::GetTaskDistances(const Task& task, const std::vector<const Task*>& partners,
                                                            bool taskIsSource)
{
    if (m_impl->m_usageBreaks.empty()) {
        return m_impl->GetTaskDistances(task, partners, taskIsSource);
    }
    // Usage breaks decide which ends there are by the free stretches: pair by pair.
    std::vector<std::optional<double>> result(partners.size());
    for (std::size_t i = 0; i < partners.size(); ++i) {
        const Task& source = taskIsSource ? task : *partners[i];
        const Task& destination = taskIsSource ? *partners[i] : task;
        // Asked without material and limits, as the shared search does not check them either, so
        // both branches answer with the distance plus the offsets.
        if (const Result route = GetRoute(source, destination, nullptr, true)) {
            result[i] = route->first;
        }
    }
    return result;
}

// Compares the distance with the smallest limit that is set and returns 0 when it is kept, else
// the code of its owner: 1 source, 2 destination, 3 project, 4 material. Without a limit the
// answer is 0.
int CheckMaximumHaulDistance(double distance, const Project& project, const Task* source, const Task* destination,
                             const Material* material)
{
    std::map<double, int> limits;
    auto add = [&limits](const std::optional<double>& limit, int code) {
        if (limit) {
            // The map sorts the limits, and an equal limit overwrites the earlier code, so the
            // later call wins. With 500 from both source and project, a distance of 600 returns 3;
            // with 800 from the source and 500 from the project it returns 3 as well.
            limits[*limit] = code;
        }
    };
    if (source != nullptr) {
        add(source->maximumHaulDistance.Get(), 1);
    }
    if (destination != nullptr) {
        add(destination->maximumHaulDistance.Get(), 2);
    }
    add(project.maximumHaulDistance.Get(), 3);
    if (material != nullptr) {
        add(material->maximumHaulDistance.Get(), 4);
    }
    if (destination != nullptr) {
        if (const Material* destinationMaterial = destination->GetMaterial()) {
            add(destinationMaterial->maximumHaulDistance.Get(), 4);
        }
    }
    if (limits.empty()) {
        return 0;
    }
    const auto& [limit, code] = *limits.begin();
    return utils::IsLessOrEqual(distance, limit) ? 0 : code;
}

}  // namespace mw::domain
