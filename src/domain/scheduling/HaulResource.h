#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "date/TimeDuration.h"
#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "serialization/Property.h"

namespace mw::domain {

class Location;
class Material;
class Project;

/// One kind of hauling equipment: speed, load per material, the fixed time of a round
/// trip, the longest haul and the road classes it may use. A child of the project.
class HaulResource : public Object {
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;
    template <auto F>
    using Editable = serialization::CustomEditable<decltype(F), F>;
    using DefaultGet = serialization::DefaultGet;

public:
    /// Material to the amount one load carries, in the material's unit.
    using CapacityMap = std::unordered_map<const Material*, double>;
    using StringSet = std::unordered_set<std::string>;

    HaulResource(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    explicit HaulResource(Project& project);
    HaulResource(const HaulResource& other);
    ~HaulResource() override;

    MW_OBJECT_CLASS(HaulResource, Object, "mw::domain::HaulResource", "fd13c4a6-a04e-11e8-98d0-529269fb1459", 1)

    void ManageState(serialization::Memento& memento) override;

    /// 0 without an entry for the material.
    double GetCapacity(const Material* material) const;
    bool HasCapacity(const Material* material) const;
    /// `suitable` exclusive-or (the location's road class is among `exceptions`).
    bool IsSuitable(const Location& location) const;
    /// `speed` in the project's speed unit (see GetSpeedUnit).
    double GetSpeedInUserUnit() const;

    Quantity get_maxDistance_u() const;
    void set_maxDistance_u(const Quantity& quantity);
    bool is_editable_maxDistance_u() const { return true; }
    Quantity get_speedInUserUnit_u() const;
    void set_speedInUserUnit_u(const Quantity& quantity);
    bool is_editable_speedInUserUnit_u() const { return true; }

    // Custom setters of the properties.
    /// Refuses a speed within 1e-9 of zero or below (NEGATIVE_OR_ZERO).
    void SetSpeed(double speed);
    /// Refuses a negative duration (NEGATIVE); a duration without value is stored as zero.
    void SetExtraDuration(const date::TimeDuration& duration);
    /// Refuses any capacity within 1e-9 of zero or below (NEGATIVE_OR_ZERO).
    void SetCapacities(const CapacityMap& capacities);
    /// A limit of zero or below clears the limit.
    void SetMaximumHaulDistance(const std::optional<double>& distance);
    /// Stores speed = value / factor of the speed unit, with the check of SetSpeed.
    void SetSpeedInUserUnit(double speed);

protected:
    void RestoreSubjects() override;

public:
    /// Project length units per second; always above 0.
    /// The speed of a new haul resource (40 km/h in metres per second), which a damaged one falls back to.
    static constexpr double kDefaultSpeed = 100.0 / 9.0;
    ValueProperty<double, "speed", DefaultGet, Setter<&HaulResource::SetSpeed>> speed{this, kDefaultSpeed};
    /// The fixed time of one round trip.
    ValueProperty<date::TimeDuration, "extraDuration", DefaultGet, Setter<&HaulResource::SetExtraDuration>>
        extraDuration{this, date::Seconds(0)};
    ValueProperty<CapacityMap, "capacities", DefaultGet, Setter<&HaulResource::SetCapacities>> capacities;
    /// IsSuitable's answer for road classes not in `exceptions`.
    ValueProperty<bool, "suitable"> suitable{this, true};
    /// Project length units; empty means no limit.
    ValueProperty<std::optional<double>, "maxDistance", DefaultGet, Setter<&HaulResource::SetMaximumHaulDistance>>
        maxDistance{this};
    ValueProperty<StringSet, "exceptions"> exceptions{this};
    ProxyProperty<double, "speedInUserUnit", Getter<&HaulResource::GetSpeedInUserUnit>,
                  Setter<&HaulResource::SetSpeedInUserUnit>>
        speedInUserUnit{this};
    ProxyProperty<Quantity, "maxDistance_u", Getter<&HaulResource::get_maxDistance_u>,
                  Setter<&HaulResource::set_maxDistance_u>, Editable<&HaulResource::is_editable_maxDistance_u>>
        maxDistance_u{this};
    ProxyProperty<Quantity, "speedInUserUnit_u", Getter<&HaulResource::get_speedInUserUnit_u>,
                  Setter<&HaulResource::set_speedInUserUnit_u>, Editable<&HaulResource::is_editable_speedInUserUnit_u>>
        speedInUserUnit_u{this};
};

/// The speed unit text of the project's length unit and the factor from length units per
/// second to it: "m" gives ("km/h", 3.6), "ft" ("mph", 0.681818), "yd" ("mph", 2.04545);
/// any other unit u gives ("u/s", 1), "-/s" for an empty unit.
std::pair<std::string, double> GetSpeedUnit(const Project& project);

}  // namespace mw::domain
