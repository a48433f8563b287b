#include "domain/core/Variant.h"

#include <optional>
#include <type_traits>
#include <typeinfo>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "date/DateConversion.h"
#include "domain/core/Object.h"
#include "serialization/Memento.h"
#include "utils/Exception.h"

namespace mw::domain {

namespace {

/// The stored form of a cell value: the same alternatives, with the quantity as a double.
using StoredVariant = std::variant<std::monostate, bool, double, std::string, date::Date, date::TimeDuration, Object*,
                                   serialization::Color, double>;
constexpr std::size_t kQuantityIndex = 8;
static_assert(std::is_same_v<std::variant_alternative_t<kQuantityIndex, Variant>, Quantity>);

template <std::size_t I = 0>
StoredVariant ToStored(const Variant& value)
{
    if constexpr (I == kQuantityIndex) {
        return StoredVariant(std::in_place_index<I>, std::get<I>(value).GetValue());
    } else {
        if (value.index() == I) {
            return StoredVariant(std::in_place_index<I>, std::get<I>(value));
        }
        return ToStored<I + 1>(value);
    }
}

template <std::size_t I = 0>
Variant FromStored(const StoredVariant& stored)
{
    if constexpr (I == kQuantityIndex) {
        return Variant(std::in_place_index<I>, Quantity(std::get<I>(stored)));
    } else {
        if (stored.index() == I) {
            return Variant(std::in_place_index<I>, std::get<I>(stored));
        }
        return FromStored<I + 1>(stored);
    }
}

/// The cell value of a property value of type T.
template <class T>
Variant FromValue(const T& value)
{
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, date::Date> ||
                  std::is_same_v<T, date::TimeDuration> || std::is_same_v<T, serialization::Color> ||
                  std::is_same_v<T, Quantity>) {
        return Variant(value);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return Variant(static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, boost::posix_time::ptime>) {
        // Clamped as a restore does: a cell value never fails on a time out of range.
        return Variant(date::ToClampedDate(value));
    } else if constexpr (std::is_same_v<T, boost::posix_time::time_duration>) {
        return Variant(date::TimeDuration(value));
    } else if constexpr (std::is_same_v<T, serialization::StateObject*>) {
        return Variant(dynamic_cast<Object*>(value));
    } else {
        // A missing number counts as zero in cells.
        static_assert(std::is_same_v<T, std::optional<double>> || std::is_same_v<T, std::optional<int>>);
        return Variant(static_cast<double>(value.value_or(0)));
    }
}

template <class... T>
struct TypeList {};

/// The property value types that have a cell value. long and unsigned long are there as
/// well: they are the 64-bit integers of this platform.
using ValueTypes = TypeList<bool, signed char, unsigned char, short, unsigned short, int, unsigned int, long,
                            unsigned long, long long, unsigned long long, double, std::string,
                            boost::posix_time::ptime, date::Date, boost::posix_time::time_duration,
                            date::TimeDuration, serialization::StateObject*, serialization::Color,
                            std::optional<double>, std::optional<int>, Quantity>;

/// Converts the value when `type`, the type of the value it holds, is one of T... as the
/// very same type_info object. That is how a type of this program names itself, so the
/// common case costs address comparisons instead of one name comparison per type.
template <class... T>
bool FromSameTypeInfo(const std::any& value, const std::type_info& type, Variant& result, TypeList<T...>)
{
    return (... || (&type == &typeid(T) && (result = FromValue(*std::any_cast<T>(&value)), true)));
}

/// The same by type_info equality, for a type_info that another copy of the type brought.
template <class... T>
bool FromEqualTypeInfo(const std::any& value, const std::type_info& type, Variant& result, TypeList<T...>)
{
    return (... || (type == typeid(T) && (result = FromValue(*std::any_cast<T>(&value)), true)));
}

}  // namespace

bool Variant::IsDifferent(const Variant& a, const Variant& b)
{
    ASSERT(a.index() == b.index());
    return std::visit(
        [&b](const auto& left) -> bool {
            using T = std::decay_t<decltype(left)>;
            const T& right = std::get<T>(b);
            if constexpr (std::is_same_v<T, std::monostate>) {
                return false;
            } else {
                return !(left == right);
            }
        },
        a.AsBase());
}

Variant ToVariant(const std::any& value)
{
    Variant result;
    if (!value.has_value()) {
        return result;
    }
    const std::type_info& type = value.type();
    if (!FromSameTypeInfo(value, type, result, ValueTypes())) {
        FromEqualTypeInfo(value, type, result, ValueTypes());
    }
    return result;
}

bool AreValuesEqual(const std::any& a, const std::any& b)
{
    const Variant left = ToVariant(a);
    const Variant right = ToVariant(b);
    if (std::holds_alternative<std::monostate>(left) || std::holds_alternative<std::monostate>(right)) {
        return false;
    }
    if (left.index() != right.index()) {
        return false;
    }
    return !Variant::IsDifferent(left, right);
}

void StoreVariant(serialization::Memento& memento, const std::string& id, const Variant& value)
{
    memento.StoreField(id, ToStored(value));
}

bool RestoreVariant(const serialization::Memento& memento, const std::string& id, Variant& value)
{
    StoredVariant stored;
    if (!memento.RestoreField(id, stored)) {
        return false;
    }
    value = FromStored(stored);
    return true;
}

}  // namespace mw::domain
