#pragma once

#include <string>

#include <boost/date_time/posix_time/ptime.hpp>

namespace mw::date::detail {

/// Appends "-" for negative spans, hours with at least two digits, ":MM:SS", and ".ffffff"
/// only when the microseconds are not zero. For finite durations; allocates only when
/// `out` has to grow.
void AppendFiniteDuration(std::string& out, const boost::posix_time::time_duration& duration);
std::string FormatFiniteDuration(const boost::posix_time::time_duration& duration);

enum class TimeFormat {
    Iso,     ///< 2024-03-05T07:30:00
    Boost,   ///< 2024-Mar-05 07:30:00
};

/// Appends the date, the time of day and ".ffffff" only when the microseconds are not zero.
/// For finite time points; allocates only when `out` has to grow.
void AppendFiniteTime(std::string& out, const boost::posix_time::ptime& time, TimeFormat format);
std::string FormatFiniteTime(const boost::posix_time::ptime& time, TimeFormat format);

}  // namespace mw::date::detail
