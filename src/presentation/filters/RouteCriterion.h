#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>

#include <boost/describe/enum.hpp>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "presentation/filters/Criterion.h"

namespace mw::presentation {

/// A leaf of a haul filter's criterion tree that tests the route stored in a haul: through
/// a location (optionally at a station) or an intersection, in a direction; or, in road
/// class mode, whether the route uses one of the given road classes. Anything but a haul
/// fails it.
class RouteCriterion : public Criterion {
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;

public:
    enum class Direction : std::int32_t { ANY = 0, FORWARD = 1, BACKWARD = 2 };
    BOOST_DESCRIBE_NESTED_ENUM(Direction, ANY, FORWARD, BACKWARD)
    using RoadClassSet = std::unordered_set<std::string>;

    /// Factory constructor, for loading.
    RouteCriterion(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A new route criterion under an object filter or a boolean node; the caller announces
    /// it.
    explicit RouteCriterion(ObjectFilter& parent);
    explicit RouteCriterion(Criterion& parent);
    RouteCriterion(const RouteCriterion& other);
    RouteCriterion& operator=(const RouteCriterion&) = delete;
    ~RouteCriterion() override;

    MW_OBJECT_CLASS(RouteCriterion, Criterion, "mw::presentation::RouteCriterion",
                    "c741e100-adf9-11e9-a2a3-2a2ae2dbcce4", 1)

    /// Whether the haul's route passes the test.
    bool IsPresent(const Object& object) const override;

    /// The display text of a direction in the route criterion dialog.
    static const char* GetDirectionText(Direction direction);

protected:
    void RestoreSubjects() override;

private:
    const domain::Location* GetLocation() const;
    void SetLocation(const domain::Location* location);
    const domain::Intersection* GetIntersection() const;
    void SetIntersection(const domain::Intersection* intersection);

public:
    domain::ValueProperty<const domain::Object*, "object"> object{this, nullptr};
    domain::ProxyProperty<const domain::Location*, "location", Getter<&RouteCriterion::GetLocation>,
                          Setter<&RouteCriterion::SetLocation>>
        location{this};
    domain::ProxyProperty<const domain::Intersection*, "intersection", Getter<&RouteCriterion::GetIntersection>,
                          Setter<&RouteCriterion::SetIntersection>>
        intersection{this};
    domain::ValueProperty<std::optional<double>, "station"> station{this};
    domain::ValueProperty<Direction, "direction"> direction{this, Direction::ANY};
    domain::ValueProperty<RoadClassSet, "roadClasses"> roadClasses{this};
    domain::ValueProperty<bool, "roadClassAllow"> roadClassAllow{this, true};
    domain::ValueProperty<bool, "useRoadClasses"> useRoadClasses{this, false};
};

}  // namespace mw::presentation
