#include "date/DateConversion.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <typeinfo>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/date_time/posix_time/time_parsers.hpp>
#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "date/Date.h"
#include "date/detail/Text.h"
#include "utils/Exception.h"

namespace mw::date {
namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

/// The texts of the three special values, shared by time points and durations: "-inf",
/// "+inf", and nothing for not-a-date-time. False for a finite value.
template <class T>
bool AppendSpecialText(std::string& out, const T& value)
{
    if (!value.is_special()) {
        return false;
    }
    if (value.is_neg_infinity()) {
        out += "-inf";
    } else if (value.is_pos_infinity()) {
        out += "+inf";
    }
    return true;
}

template <class T>
bool ReadSpecialText(std::string_view text, T& result)
{
    if (text.empty()) {
        result = T(boost::posix_time::not_a_date_time);
    } else if (text == "-inf") {
        result = T(boost::posix_time::neg_infin);
    } else if (text == "+inf") {
        result = T(boost::posix_time::pos_infin);
    } else {
        return false;
    }
    return true;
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
                   time_duration& result)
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
    result = DurationFromTickCount(ticks);
    return true;
}

bool ReadWrittenDate(std::string_view text, ptime& result)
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
    time_duration timeOfDay;
    if (!ReadClockTime(text, hours, 13, false, timeOfDay)) {
        return false;
    }
    result = ptime(boost::gregorian::date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                          static_cast<unsigned short>(day)),
                   timeOfDay);
    return true;
}

bool ReadWrittenDuration(std::string_view text, time_duration& result)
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

std::int64_t ToTickCount(const ptime& time)
{
    return std::bit_cast<std::int64_t>(time);
}

ptime TimeFromTickCount(std::int64_t ticks)
{
    return std::bit_cast<ptime>(ticks);
}

std::int64_t ToTickCount(const time_duration& duration)
{
    return std::bit_cast<std::int64_t>(duration);
}

time_duration DurationFromTickCount(std::int64_t ticks)
{
    return std::bit_cast<time_duration>(ticks);
}

std::string ToIsoString(const ptime& time)
{
    std::string text;
    AppendIsoString(text, time);
    return text;
}

void AppendIsoString(std::string& out, const ptime& time)
{
    if (AppendSpecialText(out, time)) {
        return;
    }
    detail::AppendFiniteTime(out, time, detail::TimeFormat::Iso);
}

ptime ParseIsoString(std::string_view text)
{
    ptime time;
    if (ReadSpecialText(text, time)) {
        return time;
    }
    if (ReadWrittenDate(text, time)) {
        return time;
    }
    CheckTimeText(text, true);
    return boost::posix_time::from_iso_extended_string(std::string(text));
}

std::string ToDurationString(const time_duration& duration)
{
    std::string text;
    AppendDurationString(text, duration);
    return text;
}

void AppendDurationString(std::string& out, const time_duration& duration)
{
    if (AppendSpecialText(out, duration)) {
        return;
    }
    detail::AppendFiniteDuration(out, duration);
}

time_duration ParseDurationString(std::string_view text)
{
    time_duration duration;
    if (ReadSpecialText(text, duration)) {
        return duration;
    }
    if (ReadWrittenDuration(text, duration)) {
        return duration;
    }
    CheckTimeText(text, false);
    return boost::posix_time::duration_from_string(std::string(text));
}

Date ToClampedDate(const ptime& time)
{
    if (time.is_not_a_date_time()) {
        return Date();
    }
    if (time < Date::GetMinimum().GetTime()) {
        return Date::GetMinimum();
    }
    if (time.is_pos_infinity() || time.date().year() >= 2100) {
        return Date::GetMaximum();
    }
    return Date(time);
}

}  // namespace mw::date
