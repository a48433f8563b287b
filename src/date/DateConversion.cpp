#include "date/DateConversion.h"

#include <bit>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/date_time/posix_time/time_parsers.hpp>

#include "date/Date.h"
#include "date/detail/Text.h"

namespace mw::date {
namespace {

using boost::posix_time::ptime;
using boost::posix_time::time_duration;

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
    if (time.is_not_a_date_time()) {
        return {};
    }
    if (time.is_pos_infinity()) {
        return "+inf";
    }
    if (time.is_neg_infinity()) {
        return "-inf";
    }
    return detail::FormatFiniteTime(time, detail::TimeFormat::Iso);
}

ptime ParseIsoString(const std::string& text)
{
    if (text.empty()) {
        return ptime(boost::posix_time::not_a_date_time);
    }
    if (text == "+inf") {
        return ptime(boost::posix_time::pos_infin);
    }
    if (text == "-inf") {
        return ptime(boost::posix_time::neg_infin);
    }
    return boost::posix_time::from_iso_extended_string(text);
}

std::string ToDurationString(const time_duration& duration)
{
    if (duration.is_not_a_date_time()) {
        return {};
    }
    if (duration.is_pos_infinity()) {
        return "+inf";
    }
    if (duration.is_neg_infinity()) {
        return "-inf";
    }
    return detail::FormatFiniteDuration(duration);
}

time_duration ParseDurationString(const std::string& text)
{
    if (text.empty()) {
        return time_duration(boost::posix_time::not_a_date_time);
    }
    if (text == "+inf") {
        return time_duration(boost::posix_time::pos_infin);
    }
    if (text == "-inf") {
        return time_duration(boost::posix_time::neg_infin);
    }
    return boost::posix_time::duration_from_string(text);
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
