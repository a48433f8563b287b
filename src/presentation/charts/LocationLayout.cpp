/*
 * Arranges locations along one station axis from a tree of layouts three levels deep: a root
 * without a place of its own on the axis, main locations below it, and side locations below those.
 * MakeSpans walks the tree and returns spans in axis order, each with the locations it shows,
 * their station ranges and its share of the axis. A side layout with a stackStation is drawn over
 * its main location, and one without is inserted at stationParent as a span of its own.
 * ToParentStation and ToChildStation convert between the two station systems, using the junction
 * stations that the child constructor finds through the router.
 */
#include "presentation/charts/LocationLayout.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <utility>

#include <boost/icl/interval_map.hpp>

#include "domain/core/Exception.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Route.h"
#include "domain/locations/Router.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::presentation {

namespace {

const LocationLayout* AsLayout(const domain::Object* object)
{
    return dynamic_cast<const LocationLayout*>(object);
}

/// A side layout: its parent and its grandparent are layouts.
bool IsSideLayout(const LocationLayout& layout)
{
    // Only the two nearest ancestors count: a main layout has a layout as parent but none as
    // grandparent, so it fails the second test.
    const LocationLayout* parentLayout = AsLayout(layout.parent());
    return parentLayout != nullptr && AsLayout(parentLayout->parent()) != nullptr;
}

/// The parent of a new child layout; a side layout cannot have children.
LocationLayout& CheckChildParent(LocationLayout& parent)
{
    // The child constructor calls this while initializing its base, so a refused parent throws
    // before any part of the new layout is built.
    if (IsSideLayout(parent)) {
        MW_THROW(std::runtime_error("Side location of side location is not supported"));
    }
    return parent;
}

/// The stations of a location that an axis shows.
std::pair<double, double> GetDisplayRange(const domain::Location& location)
{
    const std::optional<double> start = location.GetStartStation();
    const std::optional<double> end = location.GetEndStation();
    if (!start || !end) {
        // With either end unknown the axis still needs a width, so both ends are replaced, even
        // the known one.
        return {0.0, 100.0};
    }
    // A location of practically no length is widened to 10 around its start, or its span would get
    // no share of the axis: 250 to 250 becomes 245 to 255.
    if (utils::AreEqual(*start, *end, 1e-9, 1e-9)) {
        return {*start - 5.0, *start + 5.0};
    }
    return {*start, *end};
}

// Turns the lengths held in the fraction fields into shares that add up to 1. Lengths of 300 and
// 100 become 0.75 and 0.25. The lengths must all be on the same scale beforehand.
void NormalizeFractions(std::vector<LocationSpan>& spans)
{
    double sum = 0.0;
    for (const LocationSpan& span : spans) {
        sum += span.fraction;
    }
    if (spans.empty()) {
        return;
    }
    for (LocationSpan& span : spans) {
        span.fraction /= sum;
    }
}

// Shows the full display range of one location. The fraction is still a scaled length here, not a
// share; the caller must normalize it or overwrite it.
LocationSpan MakeWholeSpan(const domain::Location& location, double scale)
{
    const auto [low, high] = GetDisplayRange(location);
    LocationSpan span;
    span.entries.emplace_back(&location, low, high);
    span.fraction = (high - low) * scale;
    return span;
}

using LayoutSet = std::set<const LocationLayout*>;
using LayoutIntervalMap = boost::icl::interval_map<double, LayoutSet>;
using StationInterval = LayoutIntervalMap::interval_type;

}  // namespace

LocationLayout::LocationLayout(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Object(manager, objectId)
{
}

LocationLayout::LocationLayout(domain::Object& parent) : Object(parent) {}

LocationLayout::LocationLayout(LocationLayout& parent, const domain::Location& locationValue)
    : Object(CheckChildParent(parent)), location{this, &locationValue}
{
    // A parent without a location, such as the root, has no junction to find, so stationParent and
    // stackStation keep their defaults.
    if (const domain::Location* parentLocation = parent.location()) {
        stationParent.Assign(GetJunctionStation(*parentLocation, locationValue));
        // Stacked even when no route exists and the junction falls back to 0.
        stackStation.Assign(GetJunctionStation(locationValue, *parentLocation));
    }
    RestoreSubjects();
}

LocationLayout::LocationLayout(const LocationLayout& other)
    : Object(other),
      location{this, other.location()},
      scale{this, other.scale()},
      stationParent{this, other.stationParent()},
      stackStation{this, other.stackStation()}
{
    // The copy is deep: copying a child runs this constructor again for the child's own layouts,
    // and each copied child is then moved under the new parent.
    for (const LocationLayout* child : other.GetSideLayouts()) {
        auto* copy = new LocationLayout(*child);
        copy->NotifyCreated();
        copy->parent.Set(this);
    }
}

LocationLayout::~LocationLayout() = default;

void LocationLayout::CheckObject() const
{
    Object::CheckObject();
    // ToChildStation divides by the scale, and a negative one would turn the bounds of a stacked
    // segment around.
    ASSERT(scale() > 0);
}

void LocationLayout::ManageState(serialization::Memento& memento)
{
    Object::ManageState(memento);
    if (memento.GetOperation() != serialization::Memento::VALIDATE) {
        return;
    }
    // Repairs the value instead of refusing it as SetScale does, so the layout still passes
    // CheckObject after validation.
    if (utils::IsLessOrEqual(scale(), 0.0)) {
        NotifyChange();
        scale.Assign(1.0);
    }
    DestroyUnlocatedChildren();
}

void LocationLayout::DestroyUnlocatedChildren()
{
    // Children are validated after their parent, so they can still go here; a layout
    // cannot remove itself in its own validation.
    for (bool found = true; found;) {
        found = false;
        // GetSideLayouts returns a snapshot that a Destroy makes stale, hence the break and the
        // new search after each removal. The loop ends with the first pass that finds no child
        // without a location.
        for (LocationLayout* child : GetSideLayouts()) {
            if (child->location() == nullptr) {
                NotifyChange();
                child->Destroy();
                found = true;
                break;
            }
        }
    }
}

void LocationLayout::RestoreSubjects()
{
    Object::RestoreSubjects();
    // A layout goes together with the location it shows. A root has none and so follows nothing.
    if (const domain::Location* placed = location()) {
        WhenDestroyedSelfDestruct(*placed);
    }
}

// Answers whether this layout or one below it shows the object. Tasks, intersections and locations
// are tested against the own location and then the children; hauls and dependencies are reduced to
// such objects and asked again. Any other type is not present.
bool LocationLayout::IsPresent(const domain::Object& object) const
{
    const domain::Location* placed = location();
    const auto presentedByChild = [&](const domain::Object& candidate) {
        const std::vector<LocationLayout*> children = GetSideLayouts();
        return std::any_of(children.begin(), children.end(),
                           [&](const LocationLayout* child) { return child->IsPresent(candidate); });
    };
    if (const auto* task = dynamic_cast<const domain::Task*>(&object)) {
        return (placed != nullptr && placed->ContainsTask(*task)) || presentedByChild(*task);
    }
    if (const auto* haul = dynamic_cast<const domain::Haul*>(&object)) {
        if (const domain::Task* source = haul->GetSource(); source != nullptr && IsPresent(*source)) {
            return true;
        }
        if (const domain::Task* destination = haul->destination(); destination != nullptr && IsPresent(*destination)) {
            return true;
        }
        // A haul that merely passes through counts too: one step of its route being present is
        // enough, even when both tasks lie elsewhere.
        const domain::Route& route = haul->route();
        return std::any_of(route.begin(), route.end(), [&](const auto& step) {
            return step.first != nullptr && IsPresent(*step.first);
        });
    }
    if (const auto* dependency = dynamic_cast<const domain::Dependency*>(&object)) {
        const domain::Task* predecessor = dependency->GetPredecessor();
        const domain::Task* successor = dependency->successor();
        // One shown end is enough, so a dependency that leads out of the layout is still present.
        return (predecessor != nullptr && IsPresent(*predecessor)) || (successor != nullptr && IsPresent(*successor));
    }
    if (const auto* intersection = dynamic_cast<const domain::Intersection*>(&object)) {
        const bool touches =
            placed != nullptr && (intersection->GetLocationFrom() == placed || intersection->locationTo() == placed);
        return touches || presentedByChild(*intersection);
    }
    if (const auto* other = dynamic_cast<const domain::Location*>(&object)) {
        return (placed != nullptr && other == placed) || presentedByChild(*other);
    }
    return false;
}

bool LocationLayout::IsInvisible() const
{
    return !IsRoot();
}

bool LocationLayout::ManageChildIndexes() const
{
    return true;
}

bool LocationLayout::IsRoot() const
{
    // A missing parent also gives null here, so a layout without a parent counts as a root.
    return AsLayout(parent()) == nullptr;
}

bool LocationLayout::IsMainLocation() const
{
    const LocationLayout* parentLayout = AsLayout(parent());
    return parentLayout != nullptr && parentLayout->IsRoot();
}

void LocationLayout::SetScale(double value)
{
    // The check comes before NotifyChange, so a refused value leaves no change behind.
    if (utils::IsLessOrEqual(value, 0.0)) {
        MW_THROW(domain::Exception(domain::ExceptionCode::NEGATIVE_OR_ZERO));
    }
    NotifyChange();
    scale.Assign(value);
}

std::vector<LocationLayout*> LocationLayout::GetSideLayouts() const
{
    std::vector<LocationLayout*> result;
    for (domain::Object* child : children()) {
        if (auto* layout = dynamic_cast<LocationLayout*>(child)) {
            result.push_back(layout);
        }
    }
    // Children of the root keep their child order, which is the order along the axis. Below that
    // they are sorted by junction station, and MakeSpansImpl needs this to cut its windows from
    // low to high. Equal stations keep their child order.
    if (!IsRoot()) {
        std::stable_sort(result.begin(), result.end(), [](const LocationLayout* a, const LocationLayout* b) {
            return a->stationParent() < b->stationParent();
        });
    }
    return result;
}

const domain::Location* LocationLayout::GetFirstSideLocation() const
{
    const std::vector<LocationLayout*> sides = GetSideLayouts();
    return sides.empty() ? nullptr : sides.front()->location();
}

bool LocationLayout::ContainsLocation(const domain::Object* object) const
{
    if (object == nullptr) {
        return false;
    }
    if (location() != nullptr && object == location()) {
        return true;
    }
    const std::vector<LocationLayout*> sides = GetSideLayouts();
    return std::any_of(sides.begin(), sides.end(), [&](const LocationLayout* side) { return side->IsPresent(*object); });
}

// Replaces the side layouts of a main location by one for each location that an intersection joins
// to it. Scales and stations set on the former side layouts are lost. Without a main location the
// old ones are still removed and none are made.
void LocationLayout::GenerateSideLocations()
{
    ASSERT(IsMainLocation());
    // The list is fetched anew after each Destroy, and the loop relies on Destroy taking the
    // layout out of the children.
    for (std::vector<LocationLayout*> sides = GetSideLayouts(); !sides.empty(); sides = GetSideLayouts()) {
        sides.front()->Destroy();
    }
    const domain::Location* main = location();
    if (main == nullptr) {
        return;
    }
    std::vector<const domain::Location*> joined;
    for (const domain::Intersection* intersection : GetProject().GetIntersections()) {
        const domain::Location* from = intersection->GetLocationFrom();
        const domain::Location* to = intersection->locationTo();
        const domain::Location* other = nullptr;
        // An intersection of the main location with itself matches neither case and is skipped, as
        // is one whose other end is null.
        if (from == main && to != main) {
            other = to;
        } else if (to == main && from != main) {
            other = from;
        }
        // Two locations can meet at several intersections, but get one layout; the first find
        // decides the order of creation.
        if (other != nullptr && std::find(joined.begin(), joined.end(), other) == joined.end()) {
            joined.push_back(other);
        }
    }
    for (const domain::Location* side : joined) {
        auto* layout = new LocationLayout(*this, *side);
        layout->NotifyCreated();
    }
}

std::vector<LocationSpan> MakeSpans(const LocationLayout& config)
{
    ASSERT(config.IsRoot());
    std::vector<LocationSpan> spans;
    for (const LocationLayout* main : config.GetSideLayouts()) {
        MakeSpansImpl(*main, spans);
    }
    // Done once over all main locations, so their spans share one axis in proportion to their
    // scaled lengths.
    NormalizeFractions(spans);
    return spans;
}

// Appends the spans of one main location with fractions that are still lengths. First the main
// range and the stacked sides are overlaid in main stations, then the result is cut at each
// inserted side, whose own span goes into the gap.
void MakeSpansImpl(const LocationLayout& main, std::vector<LocationSpan>& spans)
{
    ASSERT(main.IsMainLocation());
    const domain::Location* mainLocation = main.location();
    if (mainLocation == nullptr) {
        return;
    }
    LayoutIntervalMap segments;
    const auto [low, high] = GetDisplayRange(*mainLocation);
    // Adding to the interval map splits overlapping intervals and unites their sets. With the main
    // location at 0 to 1000 and a side covering 300 to 500, the segments are 0 to 300 with main,
    // 300 to 500 with both and 500 to 1000 with main. A side that reaches past the main range
    // makes segments of its own.
    segments += std::make_pair(StationInterval::right_open(low, high), LayoutSet{&main});

    std::vector<const LocationLayout*> inserted;
    for (const LocationLayout* side : main.GetSideLayouts()) {
        if (side->location() == nullptr) {
            continue;
        }
        if (side->stackStation()) {
            const auto [sideLow, sideHigh] = GetDisplayRange(*side->location());
            segments += std::make_pair(
                StationInterval::right_open(ToParentStation(sideLow, *side), ToParentStation(sideHigh, *side)),
                LayoutSet{side});
        } else {
            inserted.push_back(side);
        }
    }

    const double mainScale = main.scale();
    // There is one more window than inserted sides. One side inserted at 400 cuts the segments
    // above into 0 to 300 and 300 to 400, then comes the side's span, then 400 to 500 and 500 to
    // 1000.
    for (std::size_t k = 0; k <= inserted.size(); ++k) {
        const double windowLow = k == 0 ? std::numeric_limits<double>::lowest() : inserted[k - 1]->stationParent();
        const double windowHigh =
            k < inserted.size() ? inserted[k]->stationParent() : std::numeric_limits<double>::max();
        // Every segment is right-open, so clipping to the window is clipping its bounds.
        for (const auto& [interval, layouts] : segments) {
            const double from = std::max(interval.lower(), windowLow);
            const double to = std::min(interval.upper(), windowHigh);
            // Drops segments outside the window. Two sides inserted at the same station have an
            // empty window between them and so follow each other directly.
            if (!(from < to)) {
                continue;
            }
            LocationSpan span;
            span.fraction = (to - from) * mainScale;
            // The set is ordered by address, which can differ from run to run; the sort below
            // makes the order of entries repeatable.
            for (const LocationLayout* layout : layouts) {
                if (layout == &main) {
                    span.entries.emplace_back(mainLocation, from, to);
                } else {
                    span.entries.emplace_back(layout->location(), ToChildStation(from, *layout),
                                              ToChildStation(to, *layout));
                }
            }
            // The main location first, the stacked sides in the order of their object ids.
            std::stable_sort(span.entries.begin(), span.entries.end(), [&](const auto& a, const auto& b) {
                const domain::Location* la = std::get<0>(a);
                const domain::Location* lb = std::get<0>(b);
                if ((la == mainLocation) != (lb == mainLocation)) {
                    return la == mainLocation;
                }
                return la != lb && serialization::ObjectIdLess{}(la, lb);
            });
            spans.push_back(std::move(span));
        }
        if (k < inserted.size()) {
            // The inserted side's scale is relative to its main location, so both apply: a length
            // of 200 with scales 0.5 and 2 counts as 200.
            spans.push_back(MakeWholeSpan(*inserted[k]->location(), inserted[k]->scale() * mainScale));
        }
    }
}

// Puts the locations side by side in the given order, each at scale 1. Null entries are skipped,
// and a list of nothing but nulls gives no spans.
std::vector<LocationSpan> MakeSpans(const std::vector<const domain::Location*>& locations)
{
    ASSERT(!locations.empty());
    std::vector<LocationSpan> spans;
    for (const domain::Location* location : locations) {
        if (location != nullptr) {
            spans.push_back(MakeWholeSpan(*location, 1.0));
        }
    }
    NormalizeFractions(spans);
    return spans;
}

std::vector<LocationSpan> MakeSpans(const std::vector<domain::Location*>& locations)
{
    return MakeSpans(std::vector<const domain::Location*>(locations.begin(), locations.end()));
}

// Accepts a root layout or a single location. Null and other types give no spans, while a layout
// that is not a root fails the assertion in the overload it is passed to.
std::vector<LocationSpan> MakeSpans(const domain::Object* object)
{
    if (const auto* layout = dynamic_cast<const LocationLayout*>(object)) {
        return MakeSpans(*layout);
    }
    if (const auto* location = dynamic_cast<const domain::Location*>(object)) {
        LocationSpan span = MakeWholeSpan(*location, 1.0);
        // A lone span fills the axis, so its length is simply overwritten.
        span.fraction = 1.0;
        return {span};
    }
    return {};
}

std::vector<LocationSpan> MakeSpans(const domain::Object& object)
{
    return MakeSpans(&object);
}

// Maps a station of a stacked side location onto its main location: the distance from the side's
// junction is scaled and added to the main junction. With stackStation 50, scale 2 and
// stationParent 300, station 150 becomes 500. Needs a side layout that has a stackStation.
double ToParentStation(double station, const LocationLayout& layout)
{
    const std::optional<double>& stack = layout.stackStation();
    if (!IsSideLayout(layout) || !stack) {
        ASSERT(false);
    }
    return (station - *stack) * layout.scale() + layout.stationParent();
}

// The inverse of ToParentStation under the same precondition: with the same values, station 400
// becomes 100.
double ToChildStation(double station, const LocationLayout& layout)
{
    const std::optional<double>& stack = layout.stackStation();
    if (!IsSideLayout(layout) || !stack) {
        ASSERT(false);
    }
    return (station - layout.stationParent()) / layout.scale() + *stack;
}

// Finds the station where the way from one location to the other leaves the first, taken from the
// first intersection of the route. The order of arguments matters: the child constructor calls it
// both ways to get a station on each location. The same location twice, no route or an empty route
// gives 0.
double GetJunctionStation(const domain::Location& from, const domain::Location& to)
{
    if (&from == &to) {
        return 0.0;
    }
    // The router only reads the project; its constructor takes it as it is handed around.
    domain::Router router(const_cast<domain::Project&>(from.GetProject()), false);
    // The junction is a matter of place, so a route that could only be followed the other way
    // still counts.
    router.SetIgnoreDirections();
    const domain::Router::Result result = router.GetRoute(from, to);
    if (!result || result->second.empty()) {
        return 0.0;
    }
    const auto& [intersection, side] = result->second.front();
    return domain::GetStation(*intersection, side);
}

}  // namespace mw::presentation
