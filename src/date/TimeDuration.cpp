/*
 * Wraps Boost's tick-based durations and converts numbers to and from them. The floating-point
 * factories round to whole seconds in one helper, which passes the count on to SecondsFromCount,
 * where large counts turn into infinities. Scaling takes another path, through whole milliseconds.
 * Special values travel through the same type, so sign tests and printing look for them before
 * they read ticks.
 */
#include "date/TimeDuration.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

#include <boost/date_time/posix_time/posix_time_duration.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include "date/detail/Text.h"

namespace mw::date {
namespace {

// The divisions of ticks() below rely on Boost's microsecond resolution.
constexpr std::int64_t kDurationTicksPerSecond = 1'000'000;

boost::posix_time::time_duration FromMilliseconds(double milliseconds)
{
    return boost::posix_time::milliseconds(std::llround(milliseconds));
}

/// round(seconds) as a duration; NaN gives the invalid duration, magnitudes beyond 64 bits
/// an infinity.
TimeDuration RoundedSeconds(double seconds)
{
    if (std::isnan(seconds)) {
        return TimeDuration();
    }
    const double rounded = std::round(seconds);
    // Just below 2^63 (about 9.22e18), so the cast further down stays defined. The extreme counts
    // passed on instead lie beyond the limit in SecondsFromCount and come back as infinities.
    constexpr double limit = 9.0e18;
    if (std::fabs(rounded) >= limit) {
        return SecondsFromCount(rounded > 0 ? std::numeric_limits<long long>::max()
                                            : std::numeric_limits<long long>::min());
    }
    return SecondsFromCount(static_cast<long long>(rounded));
}

}  // namespace

TimeDuration::TimeDuration() : m_duration(boost::posix_time::not_a_date_time) {}

long long TimeDuration::GetTotalSeconds() const
{
    return m_duration.ticks() / kDurationTicksPerSecond;
}

int TimeDuration::GetHours() const
{
    return boost::numeric_cast<int>(m_duration.ticks() / (3600 * kDurationTicksPerSecond));
}

int TimeDuration::GetMinutes() const
{
    // The sign is on each part: -5400 seconds reads as -1 hours, -30 minutes, 0 seconds.
    return static_cast<int>(m_duration.minutes());
}

int TimeDuration::GetSeconds() const
{
    return static_cast<int>(m_duration.seconds());
}

bool TimeDuration::IsNegative() const
{
    // Special values are held as reserved tick numbers, so they must be sorted out before the sign
    // of the ticks means anything.
    if (m_duration.is_special()) {
        return m_duration.is_neg_infinity();
    }
    return m_duration.ticks() < 0;
}

TimeDuration TimeDuration::operator-() const
{
    return TimeDuration(-m_duration);
}

TimeDuration& TimeDuration::operator+=(const TimeDuration& other)
{
    m_duration += other.m_duration;
    return *this;
}

TimeDuration& TimeDuration::operator-=(const TimeDuration& other)
{
    m_duration -= other.m_duration;
    return *this;
}

TimeDuration& TimeDuration::operator*=(double factor)
{
    // The integer division drops the part below a millisecond before scaling: 1500 microseconds
    // times 2 gives 2 ms, not 3.
    const auto milliseconds = static_cast<double>(m_duration.ticks() / 1000);
    m_duration = FromMilliseconds(milliseconds * factor);
    return *this;
}

TimeDuration& TimeDuration::operator/=(double divisor)
{
    const auto milliseconds = static_cast<double>(m_duration.ticks() / 1000);
    m_duration = FromMilliseconds(milliseconds / divisor);
    return *this;
}

TimeDuration SecondsFromCount(long long seconds)
{
    // Counts that do not fit in microseconds saturate instead of wrapping around.
    constexpr long long limit = std::numeric_limits<std::int64_t>::max() / kDurationTicksPerSecond;
    // The limit is 9,223,372,036,854 seconds, the most whose microseconds still fit in 64 bits.
    if (seconds > limit) {
        return TimeDuration(boost::posix_time::time_duration(boost::posix_time::pos_infin));
    }
    if (seconds < -limit) {
        return TimeDuration(boost::posix_time::time_duration(boost::posix_time::neg_infin));
    }
    return TimeDuration(boost::posix_time::seconds(seconds));
}

TimeDuration Seconds(double x)
{
    return RoundedSeconds(x);
}

TimeDuration Minutes(double x)
{
    // Scaling comes before rounding so that fractions of a minute count: 0.51 minutes is 30.6 and
    // becomes 31 seconds.
    return RoundedSeconds(x * 60.0);
}

TimeDuration Hours(double x)
{
    return RoundedSeconds(x * 3600.0);
}

std::ostream& operator<<(std::ostream& stream, const TimeDuration& duration)
{
    const auto& value = duration.GetDuration();
    if (value.is_not_a_date_time()) {
        return stream << "not-a-date-time";
    }
    if (value.is_pos_infinity()) {
        return stream << "+infinity";
    }
    if (value.is_neg_infinity()) {
        return stream << "-infinity";
    }
    return stream << detail::FormatFiniteDuration(value);
}

}  // namespace mw::date
