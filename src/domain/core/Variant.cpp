#include "domain/core/Variant.h"

#include <optional>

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

/// Widens the number when `value` holds exactly a T.
template <class T>
bool TryNumber(const std::any& value, Variant& result)
{
    if (const T* number = std::any_cast<T>(&value)) {
        result = static_cast<double>(*number);
        return true;
    }
    return false;
}

template <class... T>
bool TryNumbers(const std::any& value, Variant& result)
{
    return (TryNumber<T>(value, result) || ...);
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
    if (const bool* flag = std::any_cast<bool>(&value)) {
        result = *flag;
        return result;
    }
    // long and unsigned long as well: they are the 64-bit integers of this platform.
    if (TryNumbers<signed char, unsigned char, short, unsigned short, int, unsigned int, long, unsigned long,
                   long long, unsigned long long, double>(value, result)) {
        return result;
    }
    if (const auto* text = std::any_cast<std::string>(&value)) {
        result = *text;
    } else if (const auto* time = std::any_cast<boost::posix_time::ptime>(&value)) {
        // Clamped as a restore does: a cell value never fails on a time out of range.
        result = date::ToClampedDate(*time);
    } else if (const auto* date = std::any_cast<date::Date>(&value)) {
        result = *date;
    } else if (const auto* span = std::any_cast<boost::posix_time::time_duration>(&value)) {
        result = date::TimeDuration(*span);
    } else if (const auto* duration = std::any_cast<date::TimeDuration>(&value)) {
        result = *duration;
    } else if (const auto* object = std::any_cast<serialization::StateObject*>(&value)) {
        result = dynamic_cast<Object*>(*object);
    } else if (const auto* color = std::any_cast<serialization::Color>(&value)) {
        result = *color;
    } else if (const auto* optionalDouble = std::any_cast<std::optional<double>>(&value)) {
        // A missing number counts as zero in cells.
        result = optionalDouble->value_or(0.0);
    } else if (const auto* optionalInt = std::any_cast<std::optional<int>>(&value)) {
        result = static_cast<double>(optionalInt->value_or(0));
    } else if (const auto* quantity = std::any_cast<Quantity>(&value)) {
        result = *quantity;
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
