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

#include <boost/date_time/posix_time/time_parsers.hpp>
#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <boost/numeric/conversion/cast.hpp>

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

template <class T>
void AppendInteger(std::string& out, T value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, end);
}

/// Two decimal digits, zero-padded.
void AppendTwoDigits(std::string& out, unsigned value)
{
    const char digits[2] = {char('0' + value / 10 % 10), char('0' + value % 10)};
    out.append(digits, 2);
}

/// "." and six digits, only when there is a fraction.
void AppendMicroseconds(std::string& out, std::uint64_t microseconds)
{
    if (microseconds == 0) {
        return;
    }
    char digits[7] = {'.'};
    for (int i = 6; i > 0; --i) {
        digits[i] = char('0' + microseconds % 10);
        microseconds /= 10;
    }
    out.append(digits, 7);
}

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

/// Reads exactly `count` decimal digits at `position`; false when one is not a digit.
bool ReadDigits(std::string_view text, std::size_t position, std::size_t count, unsigned& value)
{
    if (position + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = position; i < position + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + unsigned(text[i] - '0');
    }
    return true;
}

/// The form this module writes, [.ffffff] with exactly six digits, read without Boost's
/// tokenizer; false for anything else, which then goes to Boost's parser.
bool ReadClockTime(std::string_view text, std::uint64_t hours, std::size_t position, bool negative,
                   DurationType& result)
{
    unsigned minutes = 0;
    unsigned seconds = 0;
    unsigned micro = 0;
    if (position + 6 > text.size() || text[position] != ':' || !ReadDigits(text, position + 1, 2, minutes) ||
        text[position + 3] != ':' || !ReadDigits(text, position + 4, 2, seconds) || minutes > 59 || seconds > 59) {
        return false;
    }
    position += 6;
    if (position != text.size() &&
        (text.size() != position + 7 || text[position] != '.' || !ReadDigits(text, position + 1, 6, micro))) {
        return false;
    }
    const std::int64_t ticks =
        std::int64_t(((hours * 60 + minutes) * 60 + seconds) * 1000000 + micro) * (negative ? -1 : 1);
    result = DurationFromTicks(ticks);
    return true;
}

bool ReadWrittenDate(std::string_view text, DateType& result)
{
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    unsigned hours = 0;
    if (text.size() < 19 || !ReadDigits(text, 0, 4, year) || text[4] != '-' || !ReadDigits(text, 5, 2, month) ||
        text[7] != '-' || !ReadDigits(text, 8, 2, day) || text[10] != 'T' || !ReadDigits(text, 11, 2, hours) ||
        year < 1400 || month < 1 || month > 12 || day < 1 ||
        day > boost::gregorian::gregorian_calendar::end_of_month_day(static_cast<unsigned short>(year),
                                                                     static_cast<unsigned short>(month)) ||
        hours > 23) {
        return false;
    }
    DurationType timeOfDay;
    if (!ReadClockTime(text, hours, 13, false, timeOfDay)) {
        return false;
    }
    result = DateType(boost::gregorian::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                             static_cast<unsigned short>(day)),
                      timeOfDay);
    return true;
}

bool ReadWrittenDuration(std::string_view text, DurationType& result)
{
    const bool negative = !text.empty() && text.front() == '-';
    std::size_t position = negative ? 1 : 0;
    const std::size_t hoursStart = position;
    std::uint64_t hours = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9' && position - hoursStart < 9) {
        hours = hours * 10 + std::uint64_t(text[position++] - '0');
    }
    if (position - hoursStart < 2) {
        return false;
    }
    return ReadClockTime(text, hours, position, negative, result);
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
    if (time.is_special()) {
        if (time.is_neg_infinity()) {
            out += "-inf";
        } else if (time.is_pos_infinity()) {
            out += "+inf";
        }
        return;
    }
    const auto ymd = time.date().year_month_day();
    const auto timeOfDay = time.time_of_day();
    AppendInteger(out, unsigned(ymd.year));
    out += '-';
    AppendTwoDigits(out, unsigned(ymd.month.as_number()));
    out += '-';
    AppendTwoDigits(out, unsigned(ymd.day.as_number()));
    out += 'T';
    AppendTwoDigits(out, unsigned(timeOfDay.hours()));
    out += ':';
    AppendTwoDigits(out, unsigned(timeOfDay.minutes()));
    out += ':';
    AppendTwoDigits(out, unsigned(timeOfDay.seconds()));
    AppendMicroseconds(out, std::uint64_t(timeOfDay.fractional_seconds()));
}

std::string DateToString(const DateType& time)
{
    std::string text;
    AppendDate(text, time);
    return text;
}

namespace {

/// Boost 1.81's lexical_cast<unsigned short>, which Boost.Date_Time's parsers use for the
/// year, month, day, minutes and seconds, computes in int and overflows (undefined
/// behaviour) when a byte below '0' or above 127 has five or more digits after it in one
/// token. No date or duration looks like that, so such text is refused before it gets
/// there, with the error Boost gives for a token that is no number.
void CheckTimeText(std::string_view text, bool withDate)
{
    // Boost splits a date from its time at the first 'T'; the two parts have different delimiters.
    const std::size_t timeStart = withDate ? std::min(text.find('T'), text.size()) : 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c >= '0' && c < 0x80) || c == '-' || c == ',' || c == '.' ||
            (i < timeStart && (c == ' ' || c == '/'))) {
            continue;
        }
        std::size_t digits = 0;
        while (i + 1 + digits < text.size() && text[i + 1 + digits] >= '0' && text[i + 1 + digits] <= '9') {
            ++digits;
        }
        if (digits >= 5) {
            MW_THROW(boost::bad_lexical_cast(typeid(std::string), typeid(unsigned short)));
        }
    }
}

}  // namespace

DateType DateFromString(std::string_view text)
{
    if (text.empty()) {
        return DateType(boost::posix_time::not_a_date_time);
    }
    if (text == "-inf") {
        return DateType(boost::posix_time::neg_infin);
    }
    if (text == "+inf") {
        return DateType(boost::posix_time::pos_infin);
    }
    DateType time;
    if (ReadWrittenDate(text, time)) {
        return time;
    }
    CheckTimeText(text, true);
    return boost::posix_time::from_iso_extended_string(std::string(text));
}

void AppendDuration(std::string& out, const DurationType& duration)
{
    if (duration.is_special()) {
        if (duration.is_neg_infinity()) {
            out += "-inf";
        } else if (duration.is_pos_infinity()) {
            out += "+inf";
        }
        return;
    }
    const std::int64_t ticks = duration.ticks();
    // Unsigned, so that the magnitude of the most negative count does not overflow.
    std::uint64_t magnitude = ticks < 0 ? 0 - std::uint64_t(ticks) : std::uint64_t(ticks);
    if (ticks < 0) {
        out += '-';
    }
    constexpr std::uint64_t kPerSecond = 1000000;
    const std::uint64_t hours = magnitude / (3600 * kPerSecond);
    magnitude %= 3600 * kPerSecond;
    if (hours < 10) {
        out += '0';
    }
    AppendInteger(out, hours);
    out += ':';
    AppendTwoDigits(out, unsigned(magnitude / (60 * kPerSecond)));
    magnitude %= 60 * kPerSecond;
    out += ':';
    AppendTwoDigits(out, unsigned(magnitude / kPerSecond));
    AppendMicroseconds(out, magnitude % kPerSecond);
}

std::string DurationToString(const DurationType& duration)
{
    std::string text;
    AppendDuration(text, duration);
    return text;
}

DurationType DurationFromString(std::string_view text)
{
    if (text.empty()) {
        return DurationType(boost::posix_time::not_a_date_time);
    }
    if (text == "-inf") {
        return DurationType(boost::posix_time::neg_infin);
    }
    if (text == "+inf") {
        return DurationType(boost::posix_time::pos_infin);
    }
    DurationType duration;
    if (ReadWrittenDuration(text, duration)) {
        return duration;
    }
    CheckTimeText(text, false);
    return boost::posix_time::duration_from_string(std::string(text));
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
