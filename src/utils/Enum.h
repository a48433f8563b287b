#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include <boost/describe/enum.hpp>
#include <boost/describe/enum_from_string.hpp>
#include <boost/describe/enum_to_string.hpp>

namespace mw::utils {

/// The enumerator name of a described enumeration, or nullopt for a value outside it.
template <class E>
std::optional<std::string> GetEnumeratorName(E value)
{
    const char* name = boost::describe::enum_to_string(value, nullptr);
    if (name == nullptr) {
        return std::nullopt;
    }
    return std::string(name);
}

/// The enumerator of a described enumeration with the given name.
template <class E>
std::optional<E> GetEnumeratorByName(const char* name)
{
    E value{};
    if (!boost::describe::enum_from_string(name, value)) {
        return std::nullopt;
    }
    return value;
}

/// The underlying value of an enumerator.
template <class E>
constexpr auto ToUnderlying(E value) noexcept
{
    return static_cast<std::underlying_type_t<E>>(value);
}

}  // namespace mw::utils

#include "utils/Exception.h"

namespace mw::utils {

/// The message of a module exception code: its enumerator name. A value outside the
/// enumeration fails the internal check.
template <class E>
std::string MakeEnumMessage(E code)
{
    auto name = GetEnumeratorName(code);
    if (!name) {
        ASSERT(false);
    }
    return *name;
}

}  // namespace mw::utils
