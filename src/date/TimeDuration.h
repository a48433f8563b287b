#pragma once

#include <concepts>
#include <iosfwd>

#include <boost/date_time/posix_time/posix_time_config.hpp>

namespace mw::date {

/// A length of time in microseconds, or one of Boost's special values (not-a-date-time,
/// which is the invalid duration, plus and minus infinity). Unlike a Date it has no range.
class TimeDuration {
public:
    /// The invalid duration (not-a-date-time).
    TimeDuration();
    TimeDuration(const boost::posix_time::time_duration& duration) : m_duration(duration) {}

    const boost::posix_time::time_duration& GetDuration() const { return m_duration; }

    /// Whole seconds, truncated toward zero.
    long long GetTotalSeconds() const;
    /// Whole hours, truncated toward zero; throws Boost's numeric overflow when they exceed int.
    int GetHours() const;
    /// The minutes and seconds parts (-59..59, with the sign of the duration).
    int GetMinutes() const;
    int GetSeconds() const;

    bool IsValid() const { return !m_duration.is_special(); }
    /// True for minus infinity and finite negative durations.
    bool IsNegative() const;

    TimeDuration operator-() const;
    TimeDuration& operator+=(const TimeDuration& other);
    TimeDuration& operator-=(const TimeDuration& other);
    /// Scaling works on whole milliseconds, rounded half away from zero; valid durations only.
    TimeDuration& operator*=(double factor);
    TimeDuration& operator/=(double divisor);

    /// Boost's ordering: not-a-date-time equals only itself and is unordered against the rest.
    friend bool operator==(const TimeDuration& a, const TimeDuration& b) { return a.m_duration == b.m_duration; }
    friend bool operator<(const TimeDuration& a, const TimeDuration& b) { return a.m_duration < b.m_duration; }
    friend bool operator>(const TimeDuration& a, const TimeDuration& b) { return b < a; }
    friend bool operator<=(const TimeDuration& a, const TimeDuration& b) { return a < b || a == b; }
    friend bool operator>=(const TimeDuration& a, const TimeDuration& b) { return b < a || a == b; }

private:
    boost::posix_time::time_duration m_duration;
};

inline TimeDuration operator+(TimeDuration a, const TimeDuration& b)
{
    return a += b;
}
inline TimeDuration operator-(TimeDuration a, const TimeDuration& b)
{
    return a -= b;
}
inline TimeDuration operator*(TimeDuration a, double factor)
{
    return a *= factor;
}
inline TimeDuration operator/(TimeDuration a, double divisor)
{
    return a /= divisor;
}

/// Exactly `seconds` seconds; counts beyond the microsecond range give an infinity.
TimeDuration SecondsFromCount(long long seconds);

template <std::integral T>
TimeDuration Seconds(T seconds)
{
    return SecondsFromCount(static_cast<long long>(seconds));
}
/// round(x) seconds, halves away from zero.
TimeDuration Seconds(double x);
/// round(x * 60) seconds.
TimeDuration Minutes(double x);
/// round(x * 3600) seconds.
TimeDuration Hours(double x);

/// Boost's default duration text (-01:30:00, 00:00:01.500000); "not-a-date-time",
/// "+infinity" and "-infinity" for the special values. Independent of the stream's locale.
std::ostream& operator<<(std::ostream& stream, const TimeDuration& duration);

}  // namespace mw::date
