#include "serialization/StringConversion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <typeinfo>

#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include "date/DateConversion.h"
#include "serialization/Exception.h"
#include "utils/Exception.h"
#include "utils/HexString.h"

namespace mw::serialization {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// Character to its 6-bit value, -1 for characters outside the alphabet.
constexpr std::array<std::int8_t, 256> kBase64Values = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kBase64Alphabet[i])] = std::int8_t(i);
    }
    return values;
}();

template <class Output>
void DecodeBase64(std::string_view text, Output& out)
{
    std::uint32_t group = 0;
    int count = 0;
    out.reserve(text.size() / 4 * 3 + 2);
    for (const char c : text) {
        const int value = kBase64Values[static_cast<unsigned char>(c)];
        if (value < 0) {
            break;  // the end, "=" or any character outside the alphabet
        }
        group = (group << 6) | std::uint32_t(value);
        if (++count == 4) {
            out.push_back(typename Output::value_type(group >> 16));
            out.push_back(typename Output::value_type(group >> 8));
            out.push_back(typename Output::value_type(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out.push_back(typename Output::value_type(group >> 4));
    } else if (count == 3) {
        out.push_back(typename Output::value_type(group >> 10));
        out.push_back(typename Output::value_type(group >> 2));
    }
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    if (text.size() != lowerCase.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
        if (c != lowerCase[i]) {
            return false;
        }
    }
    return true;
}

template <class T>
void AssignValue(std::vector<SnapshotField::DataType>& buffer, const T& value)
{
    buffer.resize(sizeof(T));
    std::memcpy(buffer.data(), &value, sizeof(T));
}

[[noreturn]] void ThrowBadCast(const std::type_info& target)
{
    MW_THROW(boost::bad_lexical_cast(typeid(std::string_view), target));
}

/// Lexical_Cast's integer rule: "+" or "-", then decimal digits only. Unsigned types take
/// a leading "-" as the value negated modulo 2^bits; signed types are range-checked.
/// Written out here because Lexical_Cast reads digit grouping from the global C++ locale.
template <class T>
T ParseInteger(std::string_view text)
{
    using Unsigned = std::make_unsigned_t<T>;
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    Unsigned magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // from_chars on an unsigned type takes no sign of its own, so "+-1" and "--1" fail here.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        ThrowBadCast(typeid(T));
    }
    if constexpr (std::is_signed_v<T>) {
        const Unsigned limit = Unsigned(std::numeric_limits<T>::max()) + (negative ? 1U : 0U);
        if (magnitude > limit) {
            ThrowBadCast(typeid(T));
        }
    }
    return negative ? T(Unsigned(0U - magnitude)) : T(magnitude);
}

/// The C locale for strtod_l: the engine behind the standard streams' number reading,
/// independent of setlocale and std::locale::global.
locale_t GetCLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

/// Lexical_Cast's floating-point rule: nan, nan(...), inf and infinity in any case with an
/// optional sign; otherwise what a classic input stream reads ([+-]digits[.digits][e[+-]digits],
/// digits on either side of the point), the whole text consumed.
template <class T>
T ParseFloating(std::string_view text)
{
    std::string_view word = text;
    const bool negative = !word.empty() && word.front() == '-';
    if (!word.empty() && (word.front() == '-' || word.front() == '+')) {
        word.remove_prefix(1);
    }
    if (word.size() >= 3 && EqualsIgnoringCase(word.substr(0, 3), "nan")) {
        const std::string_view rest = word.substr(3);
        if (rest.empty() || (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')')) {
            return negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        }
        ThrowBadCast(typeid(T));
    }
    if (EqualsIgnoringCase(word, "inf") || EqualsIgnoringCase(word, "infinity")) {
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }

    // Check the stream grammar first: strtod alone would also take hexadecimal and spaces.
    std::size_t i = text.size() != word.size() ? 1 : 0;
    std::size_t mantissaDigits = 0;
    auto skipDigits = [&] {
        std::size_t count = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++count;
        }
        return count;
    };
    mantissaDigits += skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += skipDigits();
    }
    bool valid = mantissaDigits > 0;
    if (valid && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        valid = skipDigits() > 0;
    }
    if (!valid || i != text.size()) {
        ThrowBadCast(typeid(T));
    }

    // from_chars rounds like strtod and is much faster; it takes no "+" and reports
    // overflow and underflow, where strtod_l in the C locale decides as the streams do.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    T value{};
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc() && end == last) {
        return value;
    }
    char local[64];
    std::string longText;
    const char* terminated = local;
    if (text.size() < sizeof(local)) {
        std::memcpy(local, text.data(), text.size());
        local[text.size()] = '\0';
    } else {
        longText.assign(text);
        terminated = longText.c_str();
    }
    char* stop = nullptr;
    if constexpr (std::is_same_v<T, float>) {
        value = strtof_l(terminated, &stop, GetCLocale());
    } else {
        value = strtod_l(terminated, &stop, GetCLocale());
    }
    // Overflow gives infinity; streams (and so Lexical_Cast) refuse it.
    if (stop != terminated + text.size() || std::isinf(value)) {
        ThrowBadCast(typeid(T));
    }
    return value;
}

}  // namespace

template <class T>
T NumberFromString(std::string_view text)
{
    if constexpr (std::is_same_v<T, bool>) {
        return BoolFromString(text);
    } else if constexpr (std::is_floating_point_v<T>) {
        return ParseFloating<T>(text);
    } else if constexpr (sizeof(T) == 1) {
        // The 8-bit types read as int and fail with an overflow instead of wrapping.
        return boost::numeric_cast<T>(ParseInteger<int>(text));
    } else {
        return ParseInteger<T>(text);
    }
}

template bool NumberFromString<bool>(std::string_view);
template signed char NumberFromString<signed char>(std::string_view);
template unsigned char NumberFromString<unsigned char>(std::string_view);
template short NumberFromString<short>(std::string_view);
template unsigned short NumberFromString<unsigned short>(std::string_view);
template int NumberFromString<int>(std::string_view);
template unsigned int NumberFromString<unsigned int>(std::string_view);
template long NumberFromString<long>(std::string_view);
template unsigned long NumberFromString<unsigned long>(std::string_view);
template long long NumberFromString<long long>(std::string_view);
template unsigned long long NumberFromString<unsigned long long>(std::string_view);
template float NumberFromString<float>(std::string_view);
template double NumberFromString<double>(std::string_view);

bool BoolFromString(std::string_view text)
{
    if (EqualsIgnoringCase(text, "true")) {
        return true;
    }
    if (EqualsIgnoringCase(text, "false")) {
        return false;
    }
    return ParseFloating<double>(text) != 0.0;
}

void AppendDouble(std::string& out, double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof(text), value, std::chars_format::general, 17).ptr;
    out.append(text, end);
}

void AppendFloat(std::string& out, float value)
{
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof(text), static_cast<double>(value), std::chars_format::general, 9).ptr;
    out.append(text, end);
}

std::string ToBase64(std::string_view bytes)
{
    std::string text;
    AppendBase64(text, bytes);
    return text;
}

void AppendBase64(std::string& out, std::string_view bytes)
{
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* next = out.data() + start;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (std::uint32_t(data[i]) << 16) | (std::uint32_t(data[i + 1]) << 8) | data[i + 2];
        *next++ = kBase64Alphabet[(group >> 18) & 63];
        *next++ = kBase64Alphabet[(group >> 12) & 63];
        *next++ = kBase64Alphabet[(group >> 6) & 63];
        *next++ = kBase64Alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest != 0) {
        const std::uint32_t group = (std::uint32_t(data[i]) << 16) | (rest == 2 ? std::uint32_t(data[i + 1]) << 8 : 0);
        *next++ = kBase64Alphabet[(group >> 18) & 63];
        *next++ = kBase64Alphabet[(group >> 12) & 63];
        *next++ = rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        *next++ = '=';
    }
}

std::string FromBase64(std::string_view text)
{
    std::string bytes;
    DecodeBase64(text, bytes);
    return bytes;
}

void AppendDate(std::string& out, const DateType& time)
{
    date::AppendIsoString(out, time);
}

std::string DateToString(const DateType& time)
{
    return date::ToIsoString(time);
}

DateType DateFromString(std::string_view text)
{
    return date::ParseIsoString(text);
}

void AppendDuration(std::string& out, const DurationType& duration)
{
    date::AppendDurationString(out, duration);
}

std::string DurationToString(const DurationType& duration)
{
    return date::ToDurationString(duration);
}

DurationType DurationFromString(std::string_view text)
{
    return date::ParseDurationString(text);
}

void AppendUuid(std::string& out, const boost::uuids::uuid& id)
{
    char text[36];
    char* next = text;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            *next++ = '-';
        }
        *next++ = kHexDigits[id.data[i] >> 4];
        *next++ = kHexDigits[id.data[i] & 15];
    }
    out.append(text, sizeof(text));
}

std::string UuidToString(const boost::uuids::uuid& id)
{
    std::string text;
    AppendUuid(text, id);
    return text;
}

boost::uuids::uuid UuidFromString(std::string_view text)
{
    // The rules of Boost's string generator, without its per-character table search:
    // optional braces, and the four dashes of 8-4-4-4-12 all present or all absent.
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, text.size() - 2);
    }
    const bool dashes = text.size() == 36;
    if (!dashes && text.size() != 32) {
        MW_THROW(std::runtime_error("invalid uuid string"));
    }
    boost::uuids::uuid id;
    std::size_t position = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        if (dashes && (i == 4 || i == 6 || i == 8 || i == 10)) {
            if (text[position++] != '-') {
                MW_THROW(std::runtime_error("invalid uuid string"));
            }
        }
        const int high = HexDigitValue(text[position++]);
        const int low = HexDigitValue(text[position++]);
        if (high < 0 || low < 0) {
            MW_THROW(std::runtime_error("invalid uuid string"));
        }
        id.data[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return id;
}

void AppendColor(std::string& out, const Color& color)
{
    char text[9] = {'#'};
    const std::uint32_t value = color.GetValue();
    for (int i = 0; i < 8; ++i) {
        text[8 - i] = kHexDigits[(value >> (4 * i)) & 15];
    }
    out.append(text, sizeof(text));
}

std::string ColorToString(const Color& color)
{
    std::string text;
    AppendColor(text, color);
    return text;
}

Color ColorFromString(std::string_view text)
{
    return mw::utils::FromHexString<Color>(text);
}

std::pair<SnapshotField::DataType*, SnapshotField::SizeType> CopyParsedBuffer(
    std::vector<SnapshotField::DataType>& buffer, std::string_view text, const SnapshotField::Type type)
{
    switch (type) {
    case SnapshotField::FT_NULL:
    case SnapshotField::FT_STRING:
        buffer.assign(text.begin(), text.end());
        break;
    case SnapshotField::FT_BINARY:
        buffer.clear();
        DecodeBase64(text, buffer);
        break;
    case SnapshotField::FT_BOOL:
        AssignValue(buffer, static_cast<std::uint8_t>(BoolFromString(text) ? 1 : 0));
        break;
    case SnapshotField::FT_UINT8:
        AssignValue(buffer, NumberFromString<unsigned char>(text));
        break;
    case SnapshotField::FT_INT8:
        AssignValue(buffer, NumberFromString<signed char>(text));
        break;
    case SnapshotField::FT_UINT16:
        AssignValue(buffer, NumberFromString<std::uint16_t>(text));
        break;
    case SnapshotField::FT_INT16:
        AssignValue(buffer, NumberFromString<std::int16_t>(text));
        break;
    case SnapshotField::FT_UINT32:
        AssignValue(buffer, NumberFromString<std::uint32_t>(text));
        break;
    case SnapshotField::FT_INT32:
        AssignValue(buffer, NumberFromString<std::int32_t>(text));
        break;
    case SnapshotField::FT_UINT64:
        AssignValue(buffer, NumberFromString<std::uint64_t>(text));
        break;
    case SnapshotField::FT_INT64:
        AssignValue(buffer, NumberFromString<std::int64_t>(text));
        break;
    case SnapshotField::FT_FLOAT:
        AssignValue(buffer, NumberFromString<float>(text));
        break;
    case SnapshotField::FT_DOUBLE:
        AssignValue(buffer, NumberFromString<double>(text));
        break;
    case SnapshotField::FT_UUID:
        AssignValue(buffer, UuidFromString(text));
        break;
    case SnapshotField::FT_DATE:
        AssignValue(buffer, ToTicks(DateFromString(text)));
        break;
    case SnapshotField::FT_DURATION:
        AssignValue(buffer, ToTicks(DurationFromString(text)));
        break;
    case SnapshotField::FT_COLOR:
        AssignValue(buffer, ColorFromString(text).GetValue());
        break;
    default:
        // Container texts are never read; other codes are no type.
        ASSERT(false);
    }
    return {buffer.data(), SnapshotField::SizeType(buffer.size())};
}

void AppendText(std::string& out, const SnapshotField& field)
{
    ASSERT(SnapshotField::IsType(field.GetType()));
    if (!field.IsValid()) {
        MW_THROW(Exception(ExceptionCode::InvalidFieldFormat));
    }
    switch (field.GetType()) {
    case SnapshotField::FT_NULL:
    case SnapshotField::FT_CONTAINER:
        break;
    case SnapshotField::FT_BOOL:
        out += field.GetData()[0] != 0 ? "true" : "false";
        break;
    case SnapshotField::FT_UINT8:
        AppendInteger(out, ReadValue<std::uint8_t>(field));
        break;
    case SnapshotField::FT_INT8:
        AppendInteger(out, ReadValue<std::int8_t>(field));
        break;
    case SnapshotField::FT_UINT16:
        AppendInteger(out, ReadValue<std::uint16_t>(field));
        break;
    case SnapshotField::FT_INT16:
        AppendInteger(out, ReadValue<std::int16_t>(field));
        break;
    case SnapshotField::FT_UINT32:
        AppendInteger(out, ReadValue<std::uint32_t>(field));
        break;
    case SnapshotField::FT_INT32:
        AppendInteger(out, ReadValue<std::int32_t>(field));
        break;
    case SnapshotField::FT_UINT64:
        AppendInteger(out, ReadValue<std::uint64_t>(field));
        break;
    case SnapshotField::FT_INT64:
        AppendInteger(out, ReadValue<std::int64_t>(field));
        break;
    case SnapshotField::FT_FLOAT:
        AppendFloat(out, ReadValue<float>(field));
        break;
    case SnapshotField::FT_DOUBLE:
        AppendDouble(out, ReadValue<double>(field));
        break;
    case SnapshotField::FT_STRING:
        out += field.GetString();
        break;
    case SnapshotField::FT_BINARY:
        AppendBase64(out, field.GetString());
        break;
    case SnapshotField::FT_UUID:
        AppendUuid(out, ReadValue<boost::uuids::uuid>(field));
        break;
    case SnapshotField::FT_DATE:
        AppendDate(out, DateFromTicks(ReadValue<std::int64_t>(field)));
        break;
    case SnapshotField::FT_DURATION:
        AppendDuration(out, DurationFromTicks(ReadValue<std::int64_t>(field)));
        break;
    case SnapshotField::FT_COLOR:
        AppendColor(out, Color(ReadValue<std::uint32_t>(field)));
        break;
    }
}

std::string ToText(const SnapshotField& field)
{
    std::string text;
    AppendText(text, field);
    return text;
}

}  // namespace mw::serialization
