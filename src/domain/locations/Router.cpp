#include "domain/locations/Router.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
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

}  // namespace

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

    Impl(Project& project, const std::vector<const Object*>& objects);

    bool IsDirectionAllowed(const Location& location, double a, double b) const;
    void MakeLocationSpans();
    bool IsStationBlocked(const Location& location, double x) const;
    bool IsSpanBlocked(const Location& location, double a, double b) const;
    double GetSpanLength(const Location& location, double a, double b) const;
    void MakeVertices();
    EdgeWeightVectorPair GetEdges();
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

    Project& m_project;
    std::vector<const Intersection*> m_intersections;
    std::vector<const UsageBreak*> m_usageBreaks;
    std::unordered_set<const Location*> m_excludedLocations;
    std::unique_ptr<Graph> m_graph;
    /// The edges m_graph was built from; its weights are stale after a station span change.
    std::vector<std::pair<std::size_t, std::size_t>> m_graphEdges;
    bool m_weightsStale = false;
    VertexIndexMap m_vertexIndexes;
    std::unordered_map<const Location*, IntervalSet> m_openSpans;
    std::unordered_map<const Location*, StationVertices> m_vertices;
    /// The locations of m_vertices in the order they were first met, so that the vertex
    /// numbers and the choice among equally short paths do not depend on hashing.
    std::vector<const Location*> m_vertexLocations;
    bool m_verticesMade = false;
    std::map<RC, Search> m_results;
    std::unordered_map<const Location*, IntervalSet> m_stationSpans;
    bool m_ignoreDirections = false;
};

Router::Impl::Impl(Project& project, const std::vector<const Object*>& objects) : m_project(project)
{
    const std::unordered_set<const Object*> listed(objects.begin(), objects.end());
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
    const auto interval = open->second.find(lower);
    return interval == open->second.end() || !boost::icl::contains(*interval, upper);
}

double Router::Impl::GetSpanLength(const Location& location, double a, double b) const
{
    double length = location.GetLength(a, b);
    const auto spans = m_stationSpans.find(&location);
    if (spans != m_stationSpans.end()) {
        const double lower = std::min(a, b);
        const double upper = std::max(a, b);
        if (lower < upper) {
            for (const Interval& piece : spans->second & Interval::right_open(lower, upper)) {
                length -= piece.upper() - piece.lower();
            }
        }
    }
    return std::max(length, 0.0);
}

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

Router::EdgeWeightVectorPair Router::Impl::GetEdges()
{
    EdgeWeightVectorPair result;
    auto addEdge = [&result](std::size_t from, std::size_t to, double weight) {
        result.first.emplace_back(from, to);
        result.second.push_back(weight);
    };
    for (const Location* location : m_vertexLocations) {
        const RC* previous = nullptr;
        for (const auto& [station, rcs] : m_vertices.at(location)) {
            for (const RC& rc : rcs) {
                const Intersection& intersection = *rc.first;
                if (rc.second || intersection.twoWay.Get() || m_ignoreDirections) {
                    addEdge(GetIndex(rc), GetIndex(RC(rc.first, !rc.second)), intersection.length.Get());
                }
                if (previous != nullptr) {
                    ASSERT_MSG(&GetLocation(rc) == location, "&GetLocation(rc) == &location");
                    ASSERT_MSG(&GetLocation(*previous) == location, "&GetLocation(*previous) == &location");
                    const double previousStation = GetStation(*previous);
                    if (!IsSpanBlocked(*location, previousStation, station)) {
                        const double weight = GetSpanLength(*location, previousStation, station);
                        const bool free = utils::AreEqual(weight, 0.0);
                        if (IsDirectionAllowed(*location, previousStation, station) || m_ignoreDirections || free) {
                            addEdge(GetIndex(*previous), GetIndex(rc), weight);
                        }
                        if (IsDirectionAllowed(*location, station, previousStation) || m_ignoreDirections || free) {
                            addEdge(GetIndex(rc), GetIndex(*previous), weight);
                        }
                    }
                }
                previous = &rc;
            }
        }
    }
    return result;
}

void Router::Impl::BuildGraph()
{
    MakeLocationSpans();
    // Only usage breaks block stations, so without them the ends stay as first made.
    if (!m_verticesMade || !m_usageBreaks.empty()) {
        MakeVertices();
        m_verticesMade = true;
    }
    const std::size_t vertices = m_vertexIndexes.size();
    EdgeWeightVectorPair edges = GetEdges();
    m_weightsStale = false;
    // Free stretches change weights, seldom which edges there are: then only the weights.
    if (m_graph && vertices == m_vertexIndexes.size() && num_vertices(*m_graph) == vertices &&
        edges.first == m_graphEdges) {
        const auto weights = get(boost::edge_weight, *m_graph);
        const auto indexes = get(boost::edge_index, *m_graph);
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
        m_results[source];
        return;
    }

    Search search;
    search.start = *start;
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
    const double stationA = GetStation(a);
    const double stationB = GetStation(b);
    return IsSpanBlocked(location, stationA, stationB) ||
           GetSpanLength(location, stationA, stationB) > intersection.length.Get();
}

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
    if (m_excludedLocations.count(&from) != 0 || m_excludedLocations.count(&to) != 0) {
        return std::nullopt;
    }
    if (!AreFinite({fromStation, toStation})) {
        return std::nullopt;
    }
    if (!m_graph || m_weightsStale) {
        BuildGraph();
    }
    if (IsStationBlocked(from, fromStation) || IsStationBlocked(to, toStation)) {
        return std::nullopt;
    }

    const bool fromHasVertices = m_vertices.count(&from) != 0;
    const bool toHasVertices = m_vertices.count(&to) != 0;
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
            Result between = GetRoute(start, end);
            if (!between) {
                continue;
            }
            const double length = GetSpanLength(from, fromStation, GetStation(start)) +
                                  GetSpanLength(to, GetStation(end), toStation) + between->first;
            if (!best || length < best->first) {
                best = std::pair(length, std::move(between->second));
            }
        }
        // On equal lengths the way over intersections stays.
        if (Result stretch = direct(); stretch && (!best || stretch->first < best->first)) {
            return stretch;
        }
        return best;
    }
    if (fromHasVertices != toHasVertices) {
        return std::nullopt;
    }
    return direct();
}

Router::Router(Project& project, const std::vector<const Object*>& objects)
    : m_impl(std::make_unique<Impl>(project, objects))
{
}

namespace {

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

Router::Result Router::GetRoute(const Location& from, const Location& to)
{
    ASSERT_MSG(m_impl->m_usageBreaks.empty(), "m_usageBreaks.empty()");
    AddStationSpan(from, -DBL_MAX, DBL_MAX);
    AddStationSpan(to, -DBL_MAX, DBL_MAX);
    return GetRoute(from, 0.0, to, 0.0);
}

Router::Result Router::GetHaulRoute(const Location& from, double fromStation, const Location& to, double toStation,
                                    const Task* source, const Task* destination, const Material* material,
                                    bool ignoreLimits)
{
    Result result = GetRoute(from, fromStation, to, toStation);
    if (!result) {
        return std::nullopt;
    }
    if (source != destination) {
        if (source != nullptr) {
            result->first += source->offset.Get();
        }
        if (destination != nullptr) {
            result->first += destination->offset.Get();
        }
    }
    if (!std::isfinite(result->first)) {
        return std::nullopt;
    }
    if (!ignoreLimits &&
        CheckMaximumHaulDistance(result->first, m_impl->m_project, source, destination, material) != 0) {
        return std::nullopt;
    }
    return result;
}

Router::Result Router::GetRoute(const Task& source, const Task& destination, const Material* material,
                                bool ignoreLimits)
{
    if (source.GetIntervals().empty() || destination.GetIntervals().empty()) {
        return std::nullopt;
    }
    const Location* sourceLocation = source.location.Get();
    const Location* destinationLocation = destination.location.Get();
    const std::optional<double> sourceStart = source.GetStartStation();
    const std::optional<double> sourceEnd = source.GetEndStation();
    const std::optional<double> sourceCenter = source.GetCenterOfMass();
    const std::optional<double> destinationStart = destination.GetStartStation();
    const std::optional<double> destinationEnd = destination.GetEndStation();
    const std::optional<double> destinationCenter = destination.GetCenterOfMass();
    if (sourceLocation == nullptr || destinationLocation == nullptr || !sourceStart || !sourceEnd || !sourceCenter ||
        !destinationStart || !destinationEnd || !destinationCenter) {
        return std::nullopt;
    }
    m_impl->m_stationSpans.clear();
    AddStationSpan(*sourceLocation, *sourceStart, *sourceEnd);
    AddStationSpan(*destinationLocation, *destinationStart, *destinationEnd);
    return GetHaulRoute(*sourceLocation, *sourceCenter, *destinationLocation, *destinationCenter, &source,
                        &destination, material, ignoreLimits);
}

int CheckMaximumHaulDistance(double distance, const Project& project, const Task* source, const Task* destination,
                             const Material* material)
{
    std::map<double, int> limits;
    auto add = [&limits](const std::optional<double>& limit, int code) {
        if (limit) {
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
