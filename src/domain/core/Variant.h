#pragma once

#include <any>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/core/Quantity.h"
#include "serialization/Color.h"

namespace mw::serialization {
class Memento;
}

namespace mw::domain {

class Object;

/// One cell value of reports, grids, filters and the property editor. The order of the
/// alternatives is their stored index.
class Variant : public std::variant<std::monostate, bool, double, std::string, date::Date, date::TimeDuration,
                                    Object*, serialization::Color, Quantity> {
public:
    using Base = std::variant<std::monostate, bool, double, std::string, date::Date, date::TimeDuration, Object*,
                              serialization::Color, Quantity>;
    using Base::Base;
    using Base::operator=;

    Variant() = default;
    Variant(const Base& value) : Base(value) {}
    Variant(Base&& value) noexcept : Base(std::move(value)) {}

    const Base& AsBase() const noexcept { return *this; }
    Base& AsBase() noexcept { return *this; }

    /// For two values of the same alternative: false for two empty values, else whether
    /// they differ (numbers exactly, texts byte for byte, objects by identity, quantities
    /// by quantity equality). Values of different alternatives fail the internal check.
    static bool IsDifferent(const Variant& a, const Variant& b);
};

/// A property value (as Property::GetValue gives it) as a cell value: integers widen to
/// double, an empty optional number is 0, state objects that are no domain objects become
/// null; any other type gives the empty alternative.
Variant ToVariant(const std::any& value);

/// Whether two property values are equal as cell values; an empty value equals nothing.
bool AreValuesEqual(const std::any& a, const std::any& b);

/// Stores a cell value in the memento's variant form (alternative index, then the value);
/// a quantity is stored as its value alone, a double.
void StoreVariant(serialization::Memento& memento, const std::string& id, const Variant& value);
/// Reads a cell value stored by StoreVariant; a quantity comes back valid, without unit and
/// material. A missing field leaves `value` unchanged and answers false.
bool RestoreVariant(const serialization::Memento& memento, const std::string& id, Variant& value);

}  // namespace mw::domain

template <>
struct std::variant_size<mw::domain::Variant> : std::variant_size<mw::domain::Variant::Base> {};
template <std::size_t I>
struct std::variant_alternative<I, mw::domain::Variant> : std::variant_alternative<I, mw::domain::Variant::Base> {};
