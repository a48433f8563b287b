/*
 * Keeps a point in time as a Boost ptime that is either not-a-date-time or within the years 2000
 * to 2099, and does calendar arithmetic, rounding and mapping on it. Setting and shifting a time
 * goes through SetTime(), which checks the range before it stores anything; the constructor from a
 * second count makes its own check. Month and year steps share AddMonthCount(). RoundDown() and
 * RoundUp() build on the boundary helpers and turn their out-of-range exceptions into GetMinimum()
 * and GetMaximum(), so callers that step through intervals need no handling of their own.
 */
#include "date/Date.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/numeric/conversion/cast.hpp>

#include "date/Exception.h"
#include "date/detail/Text.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"

namespace mw::date {
namespace {

using boost::posix_time::ptime;
namespace greg = boost::gregorian;

// The tick arithmetic needs a ptime that is exactly one 64-bit count of microseconds.
// std::bit_cast rejects a ptime of another size at compile time, but not one with another tick
// length.
constexpr std::int64_t kTicksPerSecond = 1'000'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// A ptime counts microseconds from the start of Julian day 0.
constexpr std::int64_t kEpochTicks = 2'440'588 * kTicksPerDay;        // 1970-01-01
constexpr std::int64_t kFirstValidTicks = 2'451'545 * kTicksPerDay;   // 2000-01-01
// The first tick that is no longer allowed, so 2099-12-31 23:59:59.999999 still passes.
constexpr std::int64_t kFirstInvalidTicks = 2'488'070 * kTicksPerDay; // 2100-01-01

[[noreturn]] void ThrowOutOfRange()
{
    MW_THROW(Exception(ExceptionCode::DATE_OUT_OF_RANGE));
}

[[noreturn]] void ThrowBadDayOfMonth()
{
    MW_THROW(Exception(ExceptionCode::BAD_DAY_OF_MONTH));
}

// The casts narrow to 16 bits, so callers must have checked year and month before.
int GetLastDayOfMonth(int year, int month)
{
    return greg::gregorian_calendar::end_of_month_day(static_cast<unsigned short>(year),
                                                      static_cast<unsigned short>(month));
}

/// 00:00 of day 1 of that month.
Date MakeMonthStart(int year, int month)
{
    return Date(year, month, 1, 0, 0, 0);
}

// May throw when the boundary lies before 2000, as a week start can; RoundDown() handles that.
Date GetRoundDownBoundary(const Date& date, Interval interval, WeekDay weekStart)
{
    switch (interval) {
    case Interval::Second:
        // Seconds are the finest step, and a fraction of a second stays in the Date.
        return date;
    case Interval::Minute:
    case Interval::Hour: {
        const auto timeOfDay = date.GetTime().time_of_day();
        const long long minutes = interval == Interval::Minute ? timeOfDay.minutes() : 0;
        return Date(ptime(date.GetTime().date(), boost::posix_time::hours(timeOfDay.hours()) +
                                                     boost::posix_time::minutes(minutes)));
    }
    case Interval::Day:
        return GetDayStart(date);
    case Interval::Week:
        return GetWeekStart(date, weekStart);
    case Interval::Month:
        return MakeMonthStart(date.GetYear(), date.GetMonth());
    case Interval::Quarter:
        // Integer division finds the block of months: August gives (8 - 1) / 3 * 3 + 1 = 7, so
        // July. Half-years work the same way with 6.
        return MakeMonthStart(date.GetYear(), (date.GetMonth() - 1) / 3 * 3 + 1);
    case Interval::HalfYear:
        return MakeMonthStart(date.GetYear(), (date.GetMonth() - 1) / 6 * 6 + 1);
    case Interval::Year:
        return MakeMonthStart(date.GetYear(), 1);
    case Interval::Decade:
        return MakeMonthStart(date.GetYear() / 10 * 10, 1);
    case Interval::Invalid:
    case Interval::Max:
        break;
    }
    ASSERT(false);
}

// Moves one interval ahead and then rounds down, so a date already on a boundary still advances.
// For minutes, 10:15:30 becomes 10:16:30 and then 10:16:00.
Date GetNextBoundary(const Date& date, Interval interval, WeekDay weekStart)
{
    Date next = date;
    switch (interval) {
    case Interval::Second:
        return date;
    case Interval::Minute:
        return GetRoundDownBoundary(next += Minutes(1), interval, weekStart);
    case Interval::Hour:
        return GetRoundDownBoundary(next += Hours(1), interval, weekStart);
    case Interval::Day:
        return GetDayStart(next.AddDays(1));
    case Interval::Week:
        return GetWeekStart(next.AddDays(7), weekStart);
    case Interval::Month:
        // AddMonths() cuts the day to the length of the target month, so no month is skipped:
        // January 31 leads to the end of February and then to February 1.
        return GetRoundDownBoundary(next.AddMonths(1), interval, weekStart);
    case Interval::Quarter:
        return GetRoundDownBoundary(next.AddMonths(3), interval, weekStart);
    case Interval::HalfYear:
        return GetRoundDownBoundary(next.AddMonths(6), interval, weekStart);
    case Interval::Year:
        return GetRoundDownBoundary(next.AddYears(1), interval, weekStart);
    case Interval::Decade:
        return GetRoundDownBoundary(next.AddYears(10), interval, weekStart);
    case Interval::Invalid:
    case Interval::Max:
        break;
    }
    ASSERT(false);
}

bool IsKnownInterval(Interval interval)
{
    return interval >= Interval::Invalid && interval <= Interval::Max;
}

Date MakeDateFromSeconds(double seconds)
{
    // numeric_cast throws for a value that long long cannot hold, where a plain cast would be
    // undefined. Fractions are cut off, so 10.9 becomes 10; the Date constructor then checks the
    // range.
    return Date(static_cast<std::time_t>(boost::numeric_cast<long long>(seconds)));
}

double ToSeconds(const Date& date)
{
    return static_cast<double>(date.ToTimeT());
}

}  // namespace

Date::Date(const ptime& time)
{
    SetTime(time);
}

Date::Date(const greg::date& day)
{
    SetTime(ptime(day));
}

Date::Date(int year, int month, int day, int hour, int minute, int second)
{
    // The checks run in a fixed order, and the month and year are tested as ints
    // before Boost narrows them to 16 bits.
    if (day < 1 || day > 31) {
        ThrowBadDayOfMonth();
    }
    if (month < 1 || month > 12) {
        MW_THROW(greg::bad_month());
    }
    // These are the years Boost can represent. A year such as 1999 passes here and is normally
    // refused by SetTime(), with a different exception.
    if (year < 1400 || year > 9999) {
        MW_THROW(greg::bad_year());
    }
    if (day > GetLastDayOfMonth(year, month)) {
        ThrowBadDayOfMonth();
    }
    long long timeOfDay = 0;
    // One negative part makes the whole time negative: hour -1 with minute 30 means 1 h 30 min
    // before midnight, not 30 minutes before it.
    if (hour < 0 || minute < 0 || second < 0) {
        timeOfDay = -(std::llabs(hour) * 3600 + std::llabs(minute) * 60 + std::llabs(second));
    } else {
        timeOfDay = hour * 3600LL + minute * 60LL + second;
    }
    const greg::date calendarDay(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                 static_cast<unsigned short>(day));
    // Hours past 23 carry into the next day, and only the sum has to be in range: 1999-12-31 with
    // hour 24 is 2000-01-01 00:00 and is accepted.
    SetTime(ptime(calendarDay, boost::posix_time::seconds(timeOfDay)));
}

Date::Date(std::time_t seconds)
{
    // Checked on the count, so that counts too large for microseconds cannot wrap around
    // into the range.
    constexpr std::time_t firstValid = (kFirstValidTicks - kEpochTicks) / kTicksPerSecond;
    // Whole days times 86,400: 2,488,070 - 2,440,588 = 47,482 days, or 4,102,444,800 seconds.
    constexpr std::time_t firstInvalid = (kFirstInvalidTicks - kEpochTicks) / kTicksPerSecond;
    if (seconds < firstValid || seconds >= firstInvalid) {
        ThrowOutOfRange();
    }
    m_time = std::bit_cast<ptime>(kEpochTicks + static_cast<std::int64_t>(seconds) * kTicksPerSecond);
}

void Date::SetTime(const ptime& time)
{
    // Not-a-date-time is the valid "no date" state and must be let through before the range check,
    // which would reject it. The infinities are refused.
    if (time.is_not_a_date_time()) {
        m_time = time;
        return;
    }
    if (time.is_special()) {
        ThrowOutOfRange();
    }
    // The years 2000..2099 are one contiguous range of the tick count.
    const auto ticks = std::bit_cast<std::int64_t>(time);
    if (ticks < kFirstValidTicks || ticks >= kFirstInvalidTicks) {
        ThrowOutOfRange();
    }
    // Stored only after the checks, so a failed change such as AddDays() past 2099 throws and
    // leaves the old value in place.
    m_time = time;
}

std::time_t Date::ToTimeT() const
{
    // Cuts off the microseconds. Counts in the supported range are positive, so this rounds down.
    return static_cast<std::time_t>((GetTickCount() - kEpochTicks) / kTicksPerSecond);
}

int Date::GetYear() const
{
    return m_time.date().year();
}

int Date::GetMonth() const
{
    return m_time.date().month().as_number();
}

int Date::GetDay() const
{
    return m_time.date().day().as_number();
}

int Date::GetHour() const
{
    // An invalid Date has no hour, so this throws instead of returning a number; GetMinute() and
    // GetSecond() follow the same rule.
    if (!IsValid()) {
        MW_THROW(greg::bad_year());
    }
    return static_cast<int>(m_time.time_of_day().hours());
}

int Date::GetMinute() const
{
    if (!IsValid()) {
        MW_THROW(greg::bad_year());
    }
    return static_cast<int>(m_time.time_of_day().minutes());
}

int Date::GetSecond() const
{
    if (!IsValid()) {
        MW_THROW(greg::bad_year());
    }
    return static_cast<int>(m_time.time_of_day().seconds());
}

WeekDay Date::GetWeekDay() const
{
    // Boost numbers the days from Sunday as 0 to Saturday as 6. The cast passes that number on, so
    // WeekDay has to count the same way; GetWeekStart() relies on it too.
    return static_cast<WeekDay>(m_time.date().day_of_week().as_number());
}

greg::date Date::GetGregorianDate() const
{
    return m_time.date();
}

Date& Date::operator+=(const TimeDuration& duration)
{
    // An invalid Date stays invalid, since not-a-date-time plus a duration is not-a-date-time
    // again and SetTime() accepts it.
    SetTime(m_time + duration.GetDuration());
    return *this;
}

Date& Date::operator-=(const TimeDuration& duration)
{
    SetTime(m_time - duration.GetDuration());
    return *this;
}

Date& Date::AddDays(int days)
{
    if (IsValid()) {
        // The long long factor keeps the product from overflowing: 30,000 days are 2,592,000,000
        // seconds, more than a 32-bit int holds.
        SetTime(m_time + boost::posix_time::seconds(86'400LL * days));
    }
    return *this;
}

Date& Date::SubtractDays(int days)
{
    if (IsValid()) {
        SetTime(m_time - boost::posix_time::seconds(86'400LL * days));
    }
    return *this;
}

Date& Date::AddMonths(int months)
{
    AddMonthCount(months);
    return *this;
}

Date& Date::SubtractMonths(int months)
{
    // Widened before the negation, because the smallest int has no positive counterpart.
    AddMonthCount(-static_cast<long long>(months));
    return *this;
}

Date& Date::AddYears(int years)
{
    AddMonthCount(12LL * years);
    return *this;
}

Date& Date::SubtractYears(int years)
{
    AddMonthCount(-12LL * years);
    return *this;
}

void Date::AddMonthCount(long long months)
{
    const auto ymd = m_time.date().year_month_day();
    const int year = ymd.year;
    const int month = ymd.month.as_number();
    const int day = ymd.day.as_number();
    // Counts months from year 0, so that carrying over years is plain division. 2024-01 plus 1
    // gives 24,289, which splits into year 2024 and month 2.
    const long long total = year * 12LL + (month - 1) + months;
    // Rounds toward minus infinity, as plain division would not for negative totals; targetMonth
    // thus stays within 1 to 12.
    const long long targetYear = total >= 0 ? total / 12 : (total - 11) / 12;
    const int targetMonth = static_cast<int>(total - targetYear * 12) + 1;
    if (targetYear < 2000 || targetYear > 2099) {
        ThrowOutOfRange();
    }
    const int lastDay = GetLastDayOfMonth(static_cast<int>(targetYear), targetMonth);
    // The last day of a month maps to the last day of the target month, other days are only cut to
    // fit. 2024-02-29 plus a month is March 31; January 30 becomes February 29, and going back a
    // month from there gives January 31, so the steps do not undo each other.
    const int targetDay = day == GetLastDayOfMonth(year, month) ? lastDay : std::min(day, lastDay);
    const greg::date targetDate(static_cast<unsigned short>(targetYear), static_cast<unsigned short>(targetMonth),
                                static_cast<unsigned short>(targetDay));
    SetTime(ptime(targetDate, m_time.time_of_day()));
}

Date Date::Now()
{
    // UTC in whole seconds; ToLocalTime() makes local time of it.
    return Date(boost::posix_time::second_clock::universal_time());
}

const Date& Date::GetMinimum()
{
    static const Date minimum(2000, 1, 1, 0, 0, 0);
    return minimum;
}

const Date& Date::GetMaximum()
{
    // The last whole second, not the last instant: a Date with a fraction after 23:59:59 is still
    // in range and compares greater.
    static const Date maximum(2099, 12, 31, 23, 59, 59);
    return maximum;
}

TimeDuration operator-(const Date& a, const Date& b)
{
    return TimeDuration(a.GetTime() - b.GetTime());
}

std::ostream& operator<<(std::ostream& stream, const Date& date)
{
    if (!date.IsValid()) {
        return stream << "not-a-date-time";
    }
    return stream << detail::FormatFiniteTime(date.GetTime(), detail::TimeFormat::Boost);
}

Date GetDayStart(const Date& date)
{
    return Date(date.GetTime().date());
}

Date GetWeekStart(const Date& date, WeekDay first)
{
    const auto day = date.GetTime().date();
    int weekDay = day.day_of_week().as_number();
    int steps = 0;
    // Walks back a day at a time, where adding 6 modulo 7 turns Sunday (0) into Saturday (6). From
    // Wednesday (3) to Monday (1) takes two steps. The limit of 6 ends the loop even for a `first`
    // that is no weekday number.
    while (weekDay != first && steps < 6) {
        weekDay = (weekDay + 6) % 7;
        ++steps;
    }
    return Date(ptime(day - greg::days(steps)));
}

Date RoundDown(const Date& date, Interval interval, WeekDay weekStart)
{
    if (!IsKnownInterval(interval)) {
        return Date::GetMinimum();
    }
    // A boundary can lie before 2000: 2000-01-01 is a Saturday, so its week from Monday begins in
    // 1999. The result is then GetMinimum(), which is not a true week start.
    try {
        return GetRoundDownBoundary(date, interval, weekStart);
    } catch (const Exception&) {
        return Date::GetMinimum();
    }
}

Date RoundUp(const Date& date, Interval interval, WeekDay weekStart, bool keepBoundary)
{
    // With keepBoundary a date on a boundary is its own result; without it the result moves on to
    // the next one, which loops over intervals need to advance.
    if (keepBoundary && RoundDown(date, interval, weekStart) == date) {
        return date;
    }
    if (!IsKnownInterval(interval)) {
        return Date::GetMaximum();
    }
    try {
        return GetNextBoundary(date, interval, weekStart);
    } catch (const Exception&) {
        return Date::GetMaximum();
    }
}

std::vector<Date> GetIntervalBoundaries(const Date& from, const Date& to, Interval interval, WeekDay weekStart)
{
    ASSERT(from.IsValid() && to.IsValid());
    ASSERT(interval >= Interval::Minute && interval < Interval::Max);
    std::vector<Date> boundaries;
    // The first boundary may lie before `from`: by hours, 10:20 to 12:00 gives 10:00 and 11:00,
    // with `to` itself left out.
    Date boundary = RoundDown(from, interval, weekStart);
    while (boundary < to) {
        boundaries.push_back(boundary);
        const Date next = RoundUp(boundary, interval, weekStart, false);
        if (!(boundary < next)) {
            break;  // clamped at GetMaximum()
        }
        boundary = next;
    }
    // No boundary can follow GetMaximum(), so it is added itself to close the last interval.
    if (to == Date::GetMaximum()) {
        boundaries.push_back(to);
    }
    return boundaries;
}

bool IsInRange(const Date& begin, const Date& end, const Date& d)
{
    return begin.IsValid() && end.IsValid() && d.IsValid() && begin <= d && d < end;
}

bool ContainsSpan(const Date& begin, const Date& end, const Date& spanBegin, const Date& spanEnd)
{
    return begin.IsValid() && end.IsValid() && spanBegin.IsValid() && spanEnd.IsValid() && spanBegin >= begin &&
           spanEnd <= end;
}

bool Overlaps(const Date& begin, const Date& end, const Date& otherBegin, const Date& otherEnd)
{
    // Both spans are half-open, so spans that merely touch do not overlap. ContainsSpan(), in
    // contrast, accepts a span that ends exactly at `end`.
    return begin.IsValid() && end.IsValid() && otherBegin.IsValid() && otherEnd.IsValid() && begin < otherEnd &&
           otherBegin < end;
}

Date ToLocalTime(const Date& date)
{
    if (!date.IsValid()) {
        return date;
    }
    const std::time_t seconds = date.ToTimeT();
    // localtime_r() takes whole seconds, so the microseconds are set aside here and added back
    // below.
    const auto fraction = (date.GetTime() - ptime(greg::date(1970, 1, 1))).ticks() % kTicksPerSecond;
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        MW_THROW(std::runtime_error("localtime_r failed"));
    }
    const greg::date day(static_cast<unsigned short>(local.tm_year + 1900),
                         static_cast<unsigned short>(local.tm_mon + 1), static_cast<unsigned short>(local.tm_mday));
    const auto timeOfDay = boost::posix_time::hours(local.tm_hour) + boost::posix_time::minutes(local.tm_min) +
                           boost::posix_time::seconds(local.tm_sec) + boost::posix_time::microseconds(fraction);
    // The result holds local clock time, and its ToTimeT() no longer counts from the UTC epoch, so
    // it must not be converted again. Near the ends of the range the shift can leave it, and the
    // constructor throws.
    return Date(ptime(day, timeOfDay));
}

double InverseLerp(const Date& a, const Date& b, const Date& x)
{
    return mw::utils::InverseLerp(ToSeconds(a), ToSeconds(b), ToSeconds(x));
}

Date Lerp(const Date& a, const Date& b, double t)
{
    // Computed on whole seconds: fractions in `a` and `b` are dropped, and a result outside the
    // supported range throws instead of being clamped.
    return MakeDateFromSeconds(mw::utils::Lerp(ToSeconds(a), ToSeconds(b), t));
}

Date MapRangeToDate(double x, double fromBegin, double fromEnd, const Date& toBegin, const Date& toEnd)
{
    return MakeDateFromSeconds(mw::utils::MapRange(x, fromBegin, fromEnd, ToSeconds(toBegin), ToSeconds(toEnd)));
}

double MapDateToRange(const Date& x, const Date& fromBegin, const Date& fromEnd, double toBegin, double toEnd)
{
    return mw::utils::MapRange(ToSeconds(x), ToSeconds(fromBegin), ToSeconds(fromEnd), toBegin, toEnd);
}

Date MapDateRange(const Date& x, const Date& fromBegin, const Date& fromEnd, const Date& toBegin, const Date& toEnd)
{
    return MakeDateFromSeconds(mw::utils::MapRange(ToSeconds(x), ToSeconds(fromBegin), ToSeconds(fromEnd),
                                                   ToSeconds(toBegin), ToSeconds(toEnd)));
}

}  // namespace mw::date
