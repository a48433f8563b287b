#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <boost/date_time/posix_time/ptime.hpp>

namespace mw::date {

class Date;

/// The stored form of a time point: Boost's signed 64-bit microsecond count (the Julian day
/// number times 86,400,000,000 plus the microseconds of the day); the smallest value is minus
/// infinity, the largest plus infinity and the largest minus one not-a-date-time.
std::int64_t ToTickCount(const boost::posix_time::ptime& time);
boost::posix_time::ptime TimeFromTickCount(std::int64_t ticks);
/// The same for durations: the microseconds, with the same three special values.
std::int64_t ToTickCount(const boost::posix_time::time_duration& duration);
boost::posix_time::time_duration DurationFromTickCount(std::int64_t ticks);

/// Text form of a time point: "2024-03-05T07:30:00", with ".ffffff" only when the
/// microseconds are not zero; "-inf", "+inf" and "" (not-a-date-time) for the special values.
std::string ToIsoString(const boost::posix_time::ptime& time);
/// The same appended to `out`; allocates only when `out` has to grow.
void AppendIsoString(std::string& out, const boost::posix_time::ptime& time);
/// Reads the forms ToIsoString writes (and whatever else Boost's ISO extended parser takes);
/// throws Boost's exception for an unreadable text, boost::bad_lexical_cast for text that
/// would overflow inside Boost's parser.
boost::posix_time::ptime ParseIsoString(std::string_view text);

/// Text form of a duration: "-" for a negative span, hours with at least two digits,
/// ":MM:SS", ".ffffff" only when the microseconds are not zero; "-inf", "+inf", "" for the
/// special values.
std::string ToDurationString(const boost::posix_time::time_duration& duration);
void AppendDurationString(std::string& out, const boost::posix_time::time_duration& duration);
/// The three special texts, else Boost's duration parser, with the errors of ParseIsoString.
boost::posix_time::time_duration ParseDurationString(std::string_view text);

/// A restored time point as a Date without the range error: not-a-date-time gives the invalid
/// Date, times before 2000 (minus infinity included) GetMinimum(), from 2100 on (plus infinity
/// included) GetMaximum().
Date ToClampedDate(const boost::posix_time::ptime& time);

}  // namespace mw::date
