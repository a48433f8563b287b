#pragma once

#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "utils/Exception.h"

namespace mw::utils {

namespace detail {

/// The unsigned number a hexadecimal text is read into: the type itself for integers,
/// its `ValueType` for value classes such as colours.
template <class T, class = void>
struct HexValue {
    using type = typename T::ValueType;
};
template <class T>
struct HexValue<T, std::enable_if_t<std::is_integral_v<T>>> {
    using type = T;
};

}  // namespace detail

/// Reads a hexadecimal number as written in colour texts: a leading "#", or "0x"/"0X",
/// is skipped; characters after the number are ignored, so "#ff" and "12zz" read.
/// Fails with "empty string" for the empty text and with "ToColor failed" when no
/// number can be read (nothing left, no hexadecimal digit first, too large).
template <class T>
T FromHexString(std::string_view text)
{
    using Value = typename detail::HexValue<T>::type;
    static_assert(std::is_unsigned_v<Value> && sizeof(Value) > 1, "read into an unsigned number wider than a byte");

    if (text.empty()) {
        MW_THROW(std::runtime_error("empty string"));
    }
    if (text.front() == '#') {
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // Plain digits, as every written colour has them, are read here; signs, blanks and a
    // second prefix take the stream's rules below.
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const bool secondPrefix = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!text.empty() && digit(text[0]) >= 0 && !secondPrefix) {
        Value value{};
        for (const char c : text) {
            const int d = digit(c);
            if (d < 0) {
                break;
            }
            if (value > Value(Value(~Value(0)) >> 4)) {
                MW_THROW(std::runtime_error("ToColor failed"));
            }
            value = Value(Value(value << 4) | Value(d));
        }
        return T(value);
    }
    // Classic locale: a global locale with digit grouping must not change what is read.
    std::istringstream stream{std::string(text)};
    stream.imbue(std::locale::classic());
    Value value{};
    stream >> std::hex >> value;
    if (stream.fail()) {
        MW_THROW(std::runtime_error("ToColor failed"));
    }
    return T(value);
}

}  // namespace mw::utils
