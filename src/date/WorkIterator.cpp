/*
 * Keeps a position in a calendar's sorted boundary points as the index of the last point at or
 * before it plus the seconds since that point. Stepping moves the index and normally clears the
 * extra seconds; they are filled in again only where a step would leave the supported range. Work
 * is read from the difference between the running work totals of neighbouring points.
 */
#include "date/WorkIterator.h"

#include <algorithm>
#include <ctime>

#include <boost/numeric/conversion/cast.hpp>

#include "date/Calendar.h"
#include "date/Exception.h"
#include "utils/Exception.h"

namespace mw::date {
namespace {

TimeType GetMinimumSeconds()
{
    return Date::GetMinimum().ToTimeT();
}

TimeType GetMaximumSeconds()
{
    return Date::GetMaximum().ToTimeT();
}

}  // namespace

WorkIterator::WorkIterator(const Date& date, const Calendar& calendar) : m_calendar(calendar)
{
    const auto& seconds = calendar.GetSeconds();
    const TimeType absolute = date.ToTimeT();
    // Finds the first point strictly after the date, so the one before it is at or before the
    // date. With points 0, 100 and 200, second 150 gives index 1 and 50 extra, and second 100
    // gives index 1 and 0 extra.
    const auto next = std::upper_bound(seconds.begin(), seconds.end(), absolute,
                                       [](TimeType value, const Calendar::SecondPair& point) {
                                           return value < point.absolute;
                                       });
    m_index = boost::numeric_cast<std::size_t>(std::distance(seconds.begin(), next) - 1);
    m_extraSeconds = absolute - seconds[m_index].absolute;
    ASSERT(m_extraSeconds >= 0);
    ASSERT(m_calendar.m_seconds[m_index + 1].absolute > m_calendar.m_seconds[m_index].absolute + m_extraSeconds);
}

Date WorkIterator::dereference() const
{
    return Date(static_cast<std::time_t>(GetAbsolute()));
}

bool WorkIterator::IsAtWork() const
{
    const auto& seconds = m_calendar.m_seconds;
    const TimeType ws0 = seconds[m_index].work;
    const TimeType ws1 = seconds[m_index + 1].work;
    ASSERT(ws1 == ws0 || m_extraSeconds <= ws1 - ws0);
    // The total grows only across a work segment. From 08:00 to 12:00 it grows by 14400, so 09:00
    // with 3600 extra is at work; equal totals mean an idle segment.
    return ws0 < ws1 && m_extraSeconds < ws1 - ws0;
}

bool WorkIterator::IsMin() const
{
    return GetAbsolute() == GetMinimumSeconds();
}

bool WorkIterator::IsMax() const
{
    return GetAbsolute() == GetMaximumSeconds();
}

void WorkIterator::increment()
{
    if (IsMax()) {
        MW_THROW(Exception(ExceptionCode::DATE_OUT_OF_RANGE));
    }
    const auto& seconds = m_calendar.m_seconds;
    ASSERT(m_index + 1 < seconds.size());
    ++m_index;
    m_extraSeconds = 0;
    if (seconds[m_index].absolute <= GetMaximumSeconds()) {
        return;
    }
    // The next boundary lies beyond the supported range: stop on its last second.
    ASSERT(m_index > 0);
    --m_index;
    // The iterator stays in the segment it came from, and the next increment throws.
    m_extraSeconds = GetMaximumSeconds() - seconds[m_index].absolute;
    ASSERT(IsMax());
}

void WorkIterator::decrement()
{
    if (IsMin()) {
        MW_THROW(Exception(ExceptionCode::DATE_OUT_OF_RANGE));
    }
    const auto& seconds = m_calendar.m_seconds;
    // From inside a segment the step ends at that segment's own start; only from a boundary does
    // the index go back.
    if (m_extraSeconds != 0) {
        m_extraSeconds = 0;
    } else {
        ASSERT(m_index > 0);
        --m_index;
    }
    if (seconds[m_index].absolute >= GetMinimumSeconds()) {
        return;
    }
    m_extraSeconds = GetMinimumSeconds() - seconds[m_index].absolute;
    ASSERT(IsMin());
}

TimeType WorkIterator::GetAbsolute() const
{
    return m_calendar.m_seconds[m_index].absolute + m_extraSeconds;
}

}  // namespace mw::date
