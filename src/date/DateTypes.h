#pragma once

#include <array>
#include <cstdint>

#include <boost/describe/enum.hpp>

namespace mw::date {

/// Seconds: absolute since 1970-01-01 00:00:00 (ToTimeT), or a count of work seconds.
using TimeType = std::int64_t;

constexpr int SECONDS_PER_DAY = 86400;
constexpr int SECONDS_PER_WEEK = 7 * SECONDS_PER_DAY;

/// Lengths of the standard (round-the-clock) work periods in hours.
constexpr int HOURS_PER_DAY = 24;
constexpr int HOURS_PER_WEEK = 168;
constexpr int HOURS_PER_MONTH = 720;
constexpr int HOURS_PER_YEAR = 8760;

/// Units of rounding, axis ticks and report grouping.
enum class Interval : std::int32_t {
    Invalid = -1,
    Second = 0,
    Minute = 1,
    Hour = 2,
    Day = 3,
    Week = 4,
    Month = 5,
    Quarter = 6,
    HalfYear = 7,
    Year = 8,
    Decade = 9,
    Max = 10
};
BOOST_DESCRIBE_ENUM(Interval, Invalid, Second, Minute, Hour, Day, Week, Month, Quarter, HalfYear, Year, Decade, Max)

/// Days of the week numbered as Boost.Date_Time does, Sunday first.
enum WeekDay : std::uint8_t { SUN = 0, MON = 1, TUE = 2, WED = 3, THU = 4, FRI = 5, SAT = 6, WEEKDAY_MAX = 7 };
BOOST_DESCRIBE_ENUM(WeekDay, SUN, MON, TUE, WED, THU, FRI, SAT, WEEKDAY_MAX)

enum Month : std::uint8_t {
    January = 1,
    February = 2,
    March = 3,
    April = 4,
    May = 5,
    June = 6,
    July = 7,
    August = 8,
    September = 9,
    October = 10,
    November = 11,
    December = 12
};
BOOST_DESCRIBE_ENUM(Month, January, February, March, April, May, June, July, August, September, October, November,
                    December)

/// One flag per week day, indexed by WeekDay (Sunday first).
using WeekDayFlags = std::array<bool, 7>;

/// Which side of a gap between work spans a work-second count maps to.
enum WorkTimeType : std::int32_t {
    START = 0,   ///< the beginning of the next work span
    FINISH = 1,  ///< the end of the previous work span
};
BOOST_DESCRIBE_ENUM(WorkTimeType, START, FINISH)

}  // namespace mw::date
