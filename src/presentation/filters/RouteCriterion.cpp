/*
 * Tests hauls against one condition, chosen in a fixed order: road classes if enabled, else an
 * intersection, else a location with an optional station. Intersection and location share the
 * object property, and the getters tell them apart by casting it. Direction narrows the last two
 * conditions. If the referenced object is destroyed, the criterion goes with it.
 */
#include "presentation/filters/RouteCriterion.h"

#include <algorithm>
#include <tuple>

#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "presentation/filters/ObjectFilter.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::presentation {

namespace {

constexpr double kTolerance = 1e-9;

// Less-or-equal with slack for rounding: a = 5.0000000001 still counts as at most b = 5.
bool IsAtMost(double a, double b)
{
    return a <= b || utils::AreEqual(a, b, kTolerance, kTolerance);
}

}  // namespace

const char* RouteCriterion::GetDirectionText(Direction value)
{
    switch (value) {
    case Direction::ANY:
        return "Any";
    case Direction::FORWARD:
        return "Forward";
    case Direction::BACKWARD:
        return "Backward";
    }
    return "";
}

RouteCriterion::RouteCriterion(serialization::StateManager& manager, const serialization::ObjectIdType& objectId)
    : Criterion(manager, objectId)
{
}

// The operator plays no part in IsPresent below, which does not consult child criteria.
RouteCriterion::RouteCriterion(ObjectFilter& parent) : Criterion(parent, Operator::MAX_OPERATORS) {}

RouteCriterion::RouteCriterion(Criterion& parent) : Criterion(parent, Operator::MAX_OPERATORS) {}

// The copy refers to the same domain object as the source; the target itself is not cloned.
RouteCriterion::RouteCriterion(const RouteCriterion& other)
    : Criterion(other),
      object{this, other.object()},
      station{this, other.station()},
      direction{this, other.direction()},
      roadClasses{this, other.roadClasses()},
      roadClassAllow{this, other.roadClassAllow()},
      useRoadClasses{this, other.useRoadClasses()}
{
}

RouteCriterion::~RouteCriterion() = default;

void RouteCriterion::RestoreSubjects()
{
    Criterion::RestoreSubjects();
    if (const domain::Object* target = object()) {
        // Without a target, IsPresent would reach its unrestricted case and accept hauls it used
        // to reject.
        WhenDestroyedSelfDestruct(*target);
    }
}

const domain::Location* RouteCriterion::GetLocation() const
{
    return dynamic_cast<const domain::Location*>(object());
}

void RouteCriterion::SetLocation(const domain::Location* newLocation)
{
    // Replaces an intersection set earlier, since both live in this one property; null clears
    // either.
    object.Set(newLocation);
}

const domain::Intersection* RouteCriterion::GetIntersection() const
{
    return dynamic_cast<const domain::Intersection*>(object());
}

void RouteCriterion::SetIntersection(const domain::Intersection* newIntersection)
{
    object.Set(newIntersection);
}

bool RouteCriterion::IsPresent(const Object& tested) const
{
    const auto* haul = dynamic_cast<const domain::Haul*>(&tested);
    if (haul == nullptr) {
        return false;
    }

    // This branch returns in every case, so object, station and direction have no effect while it
    // is on. One span of a listed class decides: with B listed, a haul over A and B passes if
    // roadClassAllow is true and fails if it is false. A haul with no matching span, or no spans,
    // gets the opposite answer.
    if (useRoadClasses()) {
        const RoadClassSet& classes = roadClasses();
        for (const auto& span : haul->GetHaulLocationSpans()) {
            const domain::Location* spanLocation = std::get<0>(span);
            if (spanLocation != nullptr && classes.count(spanLocation->roadClass()) != 0) {
                return roadClassAllow();
            }
        }
        return !roadClassAllow();
    }

    const Direction wanted = direction();
    if (const domain::Intersection* crossing = intersection()) {
        for (const auto& [entry, fromSide] : haul->route()) {
            if (entry == crossing) {
                // A true side flag counts as forward, a false one as backward.
                return wanted == Direction::ANY || (wanted == Direction::FORWARD && fromSide) ||
                       (wanted == Direction::BACKWARD && !fromSide);
            }
        }
        return false;
    }

    const domain::Location* wantedLocation = location();
    // With no object set, a haul passes whatever the station and direction say.
    if (wantedLocation == nullptr) {
        return true;
    }
    ASSERT(location());
    const std::optional<double>& at = station();
    for (const auto& [spanLocation, from, to] : haul->GetHaulLocationSpans()) {
        if (spanLocation != wantedLocation) {
            continue;
        }
        // Spans may run either way, so the bounds are sorted first: from 300 to 100 contains
        // station 200. Both ends are inclusive within the tolerance.
        if (at && !(IsAtMost(std::min(from, to), *at) && IsAtMost(*at, std::max(from, to)))) {
            continue;
        }
        // A span of practically zero length has no direction of its own and satisfies either one.
        if (wanted == Direction::ANY || utils::AreEqual(from, to, kTolerance, kTolerance)) {
            return true;
        }
        // 100 to 300 is forward, 300 to 100 backward. A span running the wrong way does not end
        // the search, as a later one may still match.
        if ((wanted == Direction::FORWARD && to > from) || (wanted == Direction::BACKWARD && to < from)) {
            return true;
        }
    }
    return false;
}

}  // namespace mw::presentation
