#pragma once

#include <any>
#include <compare>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <boost/describe/enum.hpp>

#include "domain/core/Object.h"
#include "domain/core/Variant.h"
#include "serialization/Property.h"

namespace mw::serialization {
struct PropertyInfo;
}

namespace mw::presentation {

class ObjectFilter;

namespace detail {

/// A stored Variant property: the stored form is the domain's variant form (a quantity is
/// kept as its number), which the generic value property cannot write.
template <serialization::PropertyName Name, class SetPolicy>
class VariantProperty
    : public serialization::StaticProperty<domain::Variant, Name, serialization::DefaultGet, SetPolicy,
                                           serialization::DefaultEditable> {
    using Base = serialization::StaticProperty<domain::Variant, Name, serialization::DefaultGet, SetPolicy,
                                               serialization::DefaultEditable>;

public:
    explicit VariantProperty(serialization::StateObject* owner) : Base(owner) {}
    VariantProperty(serialization::StateObject* owner, const domain::Variant& initial) : Base(owner), m_value(initial)
    {
    }

    const domain::Variant& Get() const noexcept { return m_value; }
    const domain::Variant& operator()() const noexcept { return m_value; }
    /// Writes the stored value directly: no notice, no log, no signal (for the setter).
    void Assign(const domain::Variant& value) { m_value = value; }

    bool Set(const domain::Variant& value) override
    {
        if (m_value.index() == value.index() && !domain::Variant::IsDifferent(m_value, value)) {
            return true;
        }
        return this->Change(value, [&] { SetPolicy::Set(*this->m_owner, value); });
    }

    void Store(serialization::Memento& memento) const override
    {
        domain::StoreVariant(memento, Name.value, m_value);
    }
    bool Restore(const serialization::Memento& memento, const serialization::Property::IdType& id) override
    {
        return domain::RestoreVariant(memento, id.empty() ? std::string(Name.value) : std::string(id), m_value);
    }
    void Reset(serialization::Memento&) override { m_value = domain::Variant(); }
    std::any GetValue() const override { return std::any(m_value); }

protected:
    void PrintCurrentValue(std::ostream& stream) const override { serialization::PrintValue(m_value.AsBase(), stream); }

private:
    domain::Variant m_value;
};

}  // namespace detail

/// A node of a filter's boolean expression: AND, OR and NOT combine the child criteria; a
/// comparison leaf compares one (possibly dotted) property of the tested object with a
/// stored value. The root is a child of an ObjectFilter; inner nodes own their children.
class Criterion : public domain::Object {
    template <auto F>
    using Getter = serialization::CustomGet<decltype(F), F>;
    template <auto F>
    using Setter = serialization::CustomSet<decltype(F), F>;

public:
    /// Values below MAX_BOOLEAN_OPERATORS make a boolean node, the others a comparison;
    /// MAX_BOOLEAN_OPERATORS itself compares as "is in".
    enum class Operator : std::int32_t {
        AND = 0,
        OR = 1,
        NOT = 2,
        MAX_BOOLEAN_OPERATORS = 3,
        IS_NOT_IN = 4,
        EQUAL = 5,
        NOT_EQUAL = 6,
        LESS = 7,
        LESS_EQUAL = 8,
        GREATER = 9,
        GREATER_EQUAL = 10,
        CONTAINS = 11,
        DOES_NOT_CONTAIN = 12,
        STARTS_WITH = 13,
        ENDS_WITH = 14,
        MAX_OPERATORS = 15,
    };
    BOOST_DESCRIBE_NESTED_ENUM(Operator, AND, OR, NOT, MAX_BOOLEAN_OPERATORS, IS_NOT_IN, EQUAL, NOT_EQUAL, LESS,
                               LESS_EQUAL, GREATER, GREATER_EQUAL, CONTAINS, DOES_NOT_CONTAIN, STARTS_WITH,
                               ENDS_WITH, MAX_OPERATORS)

    using enum Operator;

    /// Factory constructor, for loading: an AND node.
    Criterion(serialization::StateManager& manager, const serialization::ObjectIdType& objectId);
    /// The root criterion of an object filter, or a child node; the caller announces it.
    Criterion(ObjectFilter& parent, Operator op);
    Criterion(Criterion& parent, Operator op);
    Criterion(ObjectFilter& parent, const std::string& property, Operator op, const domain::Variant& value);
    Criterion(Criterion& parent, const std::string& property, Operator op, const domain::Variant& value);
    /// Copies the fields and clones the whole subtree under the copy; the copy starts under
    /// the source's parent.
    Criterion(const Criterion& other);
    Criterion& operator=(const Criterion&) = delete;
    ~Criterion() override;

    MW_OBJECT_CLASS(Criterion, domain::Object, "mw::presentation::Criterion", "314b6307-093b-5ab7-bf96-c8392b455b6a", 1)

    void CheckObject() const override;
    /// On validation rewrites property names of older files.
    void ManageState(serialization::Memento& memento) override;
    /// Whether the object passes this node. Never throws for ordinary data.
    bool IsPresent(const Object& object) const override;

    /// The children that are criteria, in child order.
    std::vector<Criterion*> GetCriteria() const;
    /// The parent when it is a criterion, else null.
    Criterion* GetCriterionParent() const;

    /// Custom setters of `op` and `value`; callers go through the properties.
    void SetOperator(Operator op);
    void SetValue(const domain::Variant& value);

    /// The operators offered for comparisons of a property, by its value type; never "is in"
    /// nor "is not in".
    static std::vector<Operator> GetOperatorChoices(const serialization::PropertyInfo& info);

    static bool IsBooleanOperator(Operator op) noexcept { return op < Operator::MAX_BOOLEAN_OPERATORS; }

protected:
    void RestoreSubjects() override;

private:
    bool EvaluateBoolean(const Object& object) const;
    bool EvaluateComparison(const Object& object) const;
    /// The compared property's name made a key once for the many objects a filter tests (on
    /// the thread of the filter's own caches); a new name makes a new key.
    const serialization::PropertyKey& GetPropertyKey() const;

    mutable std::optional<serialization::PropertyKey> m_propertyKey;

public:
    domain::ReadProxyProperty<Criterion*, "criterionParent", Getter<&Criterion::GetCriterionParent>>
        criterionParent{this};
    domain::ValueProperty<std::string, "property"> property{this};
    domain::ValueProperty<Operator, "op", serialization::DefaultGet, Setter<&Criterion::SetOperator>> op;
    detail::VariantProperty<"value", Setter<&Criterion::SetValue>> value{this};
    domain::ReadProxyProperty<std::vector<Criterion*>, "criteria", Getter<&Criterion::GetCriteria>> criteria{this};
};

/// The display text of an operator in the filter dialog.
const char* GetOperatorText(Criterion::Operator op);

/// The order of two numbers at a resolution of hundredths (each rounded to whole
/// hundredths, halves away from zero, in 64 bits). Numbers beyond that range compare by
/// their values; NaN is unordered.
std::partial_ordering CompareHundredths(double left, double right);

/// A property's value as criteria compare it and reports list it: as a cell value, an
/// enumeration by its number; empty for no property.
domain::Variant ToComparable(const serialization::Property* property);

}  // namespace mw::presentation
