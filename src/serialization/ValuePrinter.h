/*
 * Turns a property value into its change-log text. PrintValue hands the value to WriteValue, where
 * overload resolution picks an exact non-template overload first and the generic template
 * otherwise. The template chooses a branch at compile time and calls WriteValue again for the
 * parts of a container, tuple, optional or variant, so nested values follow the same rules at
 * every depth.
 */
#pragma once

#include <any>
#include <charconv>
#include <concepts>
#include <list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include <boost/describe/enum.hpp>

#include "serialization/TypeTraits.h"
#include "serialization/Types.h"
#include "utils/Enum.h"

namespace mw::date {
// Declarations are enough here, since the overloads take these types by reference.
class Date;
class TimeDuration;
}  // namespace mw::date

namespace mw::serialization {

class StateObject;

// The change-log form of property values: one line per value, numbers in the C locale
// whatever the stream's locale, texts in double quotes, containers on one line.

namespace detail {

/// The readable name of a type ("std::any", "mw::domain::Quantity").
std::string GetTypeName(const std::type_info& type);

// Callers cast to one of these three parameter types first: a plain int converts equally well to
// each, and the call would be ambiguous.
void WriteNumber(std::ostream& stream, long long value);
void WriteNumber(std::ostream& stream, unsigned long long value);
/// Six significant digits, as the stream default, but locale-free.
void WriteNumber(std::ostream& stream, double value);

// An overload for a further type belongs here, above the templates. Their nested calls find later
// declarations only through the argument's own namespace, which for a standard type is std and not
// this one.
void WriteValue(std::ostream& stream, bool value);
void WriteValue(std::ostream& stream, const std::string& value);
void WriteValue(std::ostream& stream, const char* value);
void WriteValue(std::ostream& stream, const StateObject* object);
void WriteValue(std::ostream& stream, const date::Date& value);
void WriteValue(std::ostream& stream, const date::TimeDuration& value);
void WriteValue(std::ostream& stream, const Color& value);
void WriteValue(std::ostream& stream, const DateType& value);
void WriteValue(std::ostream& stream, const DurationType& value);
void WriteValue(std::ostream& stream, const boost::uuids::uuid& value);
/// The content of a std::any is not printed: only its frame "<Object std::any>".
void WriteValue(std::ostream& stream, const std::any& value);

template <class T>
concept Streamable = requires(std::ostream& stream, const T& value) { stream << value; };

// Asks for member begin() and end(), so a plain C array is not a Range.
template <class T>
concept Range = requires(const T& range) {
    range.begin();
    range.end();
};

// Declared ahead of WriteElements so that nested containers, such as a vector of vectors, find the
// template there.
template <class T>
void WriteValue(std::ostream& stream, const T& value);

// Writes the elements in iteration order between the brackets: a vector of 1 and 2 gives [1, 2], a
// map from 1 to true gives {1: true}, and an empty range gives the brackets alone.
template <class T>
void WriteElements(std::ostream& stream, const T& range, const char* open, const char* close)
{
    stream << open;
    bool first = true;
    for (const auto& element : range) {
        if (!first) {
            stream << ", ";
        }
        first = false;
        if constexpr (IsMap<T>::value) {
            WriteValue(stream, element.first);
            stream << ": ";
            WriteValue(stream, element.second);
        } else {
            WriteValue(stream, element);
        }
    }
    stream << close;
}

// The first matching branch wins, so the order of the tests is part of the format: maps and sets
// must come before Range, which they satisfy too.
template <class T>
void WriteValue(std::ostream& stream, const T& value)
{
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<StateObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        // For a pointer to a derived class this template is a better match than the StateObject
        // overload, which needs a conversion. The cast leads back to that overload.
        WriteValue(stream, static_cast<const StateObject*>(value));
    } else if constexpr (std::is_enum_v<T>) {
        if constexpr (boost::describe::has_describe_enumerators<T>::value) {
            // A value without a matching enumerator falls through and is printed as its number.
            if (auto name = utils::GetEnumeratorName(value)) {
                stream << *name;
                return;
            }
        }
        const auto number = utils::ToUnderlying(value);
        if constexpr (std::is_signed_v<decltype(number)>) {
            WriteNumber(stream, static_cast<long long>(number));
        } else {
            WriteNumber(stream, static_cast<unsigned long long>(number));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        WriteNumber(stream, static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        // Widening also makes character types print as numbers: the char 'A' gives 65. A bool
        // never comes here, as its own overload matches exactly.
        WriteNumber(stream, static_cast<long long>(value));
    } else if constexpr (std::is_integral_v<T>) {
        WriteNumber(stream, static_cast<unsigned long long>(value));
    } else if constexpr (IsOptional<T>::value) {
        if (value) {
            WriteValue(stream, *value);
        } else {
            stream << "nullopt";
        }
    } else if constexpr (requires { std::tuple_size<T>::value; } && !Range<T>) {
        // Pairs and tuples come here. A std::array has a tuple_size as well, but being a Range it
        // is written in square brackets.
        stream << "(";
        std::apply(
            [&stream](const auto&... elements) {
                // The comma fold runs left to right, so only the first element goes without a
                // separator. An empty tuple gives "()".
                bool first = true;
                ((stream << (first ? "" : ", "), WriteValue(stream, elements), first = false), ...);
            },
            value);
        stream << ")";
    } else if constexpr (requires { std::variant_size<T>::value; }) {
        // Only the held value is written, not which alternative it is. A variant left valueless by
        // an exception makes std::visit throw std::bad_variant_access.
        std::visit([&stream](const auto& held) { WriteValue(stream, held); }, value);
    } else if constexpr (std::is_same_v<T, std::monostate>) {
        stream << "monostate";
    } else if constexpr (IsMap<T>::value || IsSet<T>::value) {
        WriteElements(stream, value, "{", "}");
    } else if constexpr (Range<T>) {
        WriteElements(stream, value, "[", "]");
    } else if constexpr (Streamable<T>) {
        stream << value;
    } else {
        // The last resort keeps the template compiling for types with no printable form; the type
        // name stands in for the content.
        stream << "<Object " << GetTypeName(typeid(T)) << ">";
    }
}

}  // namespace detail

/// Writes the change-log form of a value followed by a line feed.
template <class T>
void PrintValue(const T& value, std::ostream& stream)
{
    // The qualified call considers only the overloads declared above this point.
    detail::WriteValue(stream, value);
    stream << "\n";
}

/// What the change log and the printer show in place of a sensitive value.
inline constexpr const char* kHiddenValue = "***";

}  // namespace mw::serialization
