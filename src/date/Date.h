#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <ctime>
#include <iosfwd>
#include <vector>

#include <boost/date_time/posix_time/ptime.hpp>

#include "date/DateTypes.h"
#include "date/TimeDuration.h"

namespace mw::date {

/// A wall-clock time point without time zone, either invalid (not-a-date-time) or in the
/// years 2000..2099. Every change passes the range check of SetTime, which throws
/// Exception(DATE_OUT_OF_RANGE); a failed change leaves the Date as it was.
class Date {
public:
    /// The invalid Date.
    Date() = default;
    explicit Date(const boost::posix_time::ptime& time);
    /// 00:00:00 of that day.
    explicit Date(const boost::gregorian::date& day);
    /// Hours, minutes and seconds beyond their usual ranges carry into the following days;
    /// a negative one makes the whole time of day negative (as Boost does). A day outside the
    /// month throws Exception(BAD_DAY_OF_MONTH); a month outside 1..12 or a year outside
    /// 1400..9999 throws Boost's std::out_of_range.
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    /// 1970-01-01 00:00:00 plus that many seconds.
    explicit Date(std::time_t seconds);

    void SetTime(const boost::posix_time::ptime& time);
    const boost::posix_time::ptime& GetTime() const { return m_time; }

    bool IsValid() const { return !m_time.is_special(); }

    /// Seconds since 1970-01-01 00:00:00, truncated toward zero; meaningless for the invalid Date.
    std::time_t ToTimeT() const;

    /// Calendar parts; for valid Dates only (the invalid one throws Boost's year error).
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    WeekDay GetWeekDay() const;
    boost::gregorian::date GetGregorianDate() const;

    /// Arithmetic changes the Date in place; an invalid Date stays invalid under the
    /// duration and day operations.
    Date& operator+=(const TimeDuration& duration);
    Date& operator-=(const TimeDuration& duration);
    Date& AddDays(int days);
    Date& SubtractDays(int days);
    /// Calendar months; the last day of a month maps to the last day of the target month,
    /// other days to the same day or the target's last day when it is shorter.
    Date& AddMonths(int months);
    Date& SubtractMonths(int months);
    Date& AddYears(int years);
    Date& SubtractYears(int years);

    /// The current UTC time of the system clock in whole seconds.
    static Date Now();
    /// 2000-01-01 00:00:00 and 2099-12-31 23:59:59.
    static const Date& GetMinimum();
    static const Date& GetMaximum();

    /// The stored microsecond count compared as a plain integer: the invalid Date equals
    /// itself and lies after every valid Date.
    friend bool operator==(const Date& a, const Date& b) { return a.GetTickCount() == b.GetTickCount(); }
    friend std::strong_ordering operator<=>(const Date& a, const Date& b)
    {
        return a.GetTickCount() <=> b.GetTickCount();
    }

private:
    void AddMonthCount(long long months);
    std::int64_t GetTickCount() const { return std::bit_cast<std::int64_t>(m_time); }

    boost::posix_time::ptime m_time;
};

inline Date operator+(Date date, const TimeDuration& duration)
{
    return date += duration;
}
inline Date operator-(Date date, const TimeDuration& duration)
{
    return date -= duration;
}
/// a - b; invalid when either is invalid.
TimeDuration operator-(const Date& a, const Date& b);

/// Boost's default time-point text "%Y-%b-%d %H:%M:%S%F" (2024-Jan-05 08:00:00), English
/// month names, fractions only when not zero; "not-a-date-time" for the invalid Date.
/// Independent of the stream's locale.
std::ostream& operator<<(std::ostream& stream, const Date& date);

/// 00:00:00 of the same day.
Date GetDayStart(const Date& date);
/// 00:00:00 of the latest day at or before `date` whose weekday is `first`; throws
/// Exception(DATE_OUT_OF_RANGE) when that day lies before 2000-01-01.
Date GetWeekStart(const Date& date, WeekDay first);

/// The interval boundary at or before `date`, GetMinimum() when it lies before the range.
Date RoundDown(const Date& date, Interval interval, WeekDay weekStart);
/// The next boundary after `date` (or `date` itself when keepBoundary and it is one),
/// GetMaximum() when it lies after the range.
Date RoundUp(const Date& date, Interval interval, WeekDay weekStart, bool keepBoundary);
/// Interval starts from RoundDown(from) while before `to`, and `to` itself when it is
/// GetMaximum(). The interval must be Minute or coarser and both Dates valid.
std::vector<Date> GetIntervalBoundaries(const Date& from, const Date& to, Interval interval, WeekDay weekStart);

/// All valid and begin <= d < end.
bool IsInRange(const Date& begin, const Date& end, const Date& d);
/// All valid and [spanBegin, spanEnd] within [begin, end].
bool ContainsSpan(const Date& begin, const Date& end, const Date& spanBegin, const Date& spanEnd);
/// All valid and the half-open spans share at least one instant.
bool Overlaps(const Date& begin, const Date& end, const Date& otherBegin, const Date& otherEnd);

/// The Date read as UTC, converted to the machine's local time (fractions kept).
Date ToLocalTime(const Date& date);

/// Interpolation on whole-second counts (ToTimeT). Date results are truncated toward zero;
/// counts beyond 64 bits throw Boost's numeric overflow errors.
double InverseLerp(const Date& a, const Date& b, const Date& x);
Date Lerp(const Date& a, const Date& b, double t);
Date MapRangeToDate(double x, double fromBegin, double fromEnd, const Date& toBegin, const Date& toEnd);
double MapDateToRange(const Date& x, const Date& fromBegin, const Date& fromEnd, double toBegin, double toEnd);
Date MapDateRange(const Date& x, const Date& fromBegin, const Date& fromEnd, const Date& toBegin, const Date& toEnd);

}  // namespace mw::date
