#pragma once

#include "domain/core/Object.h"
#include "domain/core/Quantity.h"
#include "serialization/Property.h"

namespace mw::domain {

class Location;
class Task;

/// Closes the stretch from `startStation` to `endStation` of its location to traffic;
/// with a `timingTask` only while that task runs. Always a child of a non-root location.
class UsageBreak : public Object {
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;
    template <auto F>
    using Editable = serialization::CustomEditable<decltype(F), F>;

public:
    UsageBreak(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// A child of Project::EnsureNonRoot of `context` viewed as a location.
    explicit UsageBreak(Object& context);
    UsageBreak(const UsageBreak& other);
    ~UsageBreak() override;

    MW_OBJECT_CLASS(UsageBreak, Object, "mw::domain::UsageBreak", "6550234c-c1cd-5fb8-996c-2fb81dc12875", 1)

    void CheckObject() const override;
    void ManageState(serialization::Memento& memento) override;
    /// The parent becomes Project::EnsureNonRoot of `parent` viewed as a location.
    void SetParent(Object* parent) override;

    /// The parent viewed as a location; null when the parent is not one.
    Location* GetLocation() const;
    void SetLocation(Location* location);

    Quantity get_startStation_u() const;
    void set_startStation_u(const Quantity& quantity);
    bool is_editable_startStation_u() const { return true; }
    Quantity get_endStation_u() const;
    void set_endStation_u(const Quantity& quantity);
    bool is_editable_endStation_u() const { return true; }

protected:
    void RestoreSubjects() override;

public:
    /// The parent viewed as a location; setting it moves the break.
    ProxyProperty<Location*, "location", Getter<&UsageBreak::GetLocation>, Setter<&UsageBreak::SetLocation>>
        location;
    ValueProperty<double, "startStation"> startStation{this, 0.0};
    ValueProperty<double, "endStation"> endStation{this, 0.0};
    /// While set, the break applies only during this task's time.
    ValueProperty<const Task*, "timingTask"> timingTask;
    ProxyProperty<Quantity, "startStation_u", Getter<&UsageBreak::get_startStation_u>,
                  Setter<&UsageBreak::set_startStation_u>, Editable<&UsageBreak::is_editable_startStation_u>>
        startStation_u{this};
    ProxyProperty<Quantity, "endStation_u", Getter<&UsageBreak::get_endStation_u>,
                  Setter<&UsageBreak::set_endStation_u>, Editable<&UsageBreak::is_editable_endStation_u>>
        endStation_u{this};
};

}  // namespace mw::domain
