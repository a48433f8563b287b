#pragma once

#include <cstddef>

#include "date/Date.h"
#include "date/DateTypes.h"

namespace mw::date {

class Calendar;

/// Walks the boundaries of a calendar's work spans, one whole second at a time at most:
/// each step goes to the next (or previous) point at which work starts or stops, stopping at
/// Date::GetMinimum() and Date::GetMaximum(). Does not take ownership of the calendar, which
/// must outlive the iterator and keep its generator list unchanged meanwhile.
class WorkIterator {
public:
    /// Stands on `date` truncated to the whole second.
    WorkIterator(const Date& date, const Calendar& calendar);

    /// The Date of the second the iterator stands on.
    Date dereference() const;
    Date operator*() const { return dereference(); }

    /// The segment it stands in is a work span (a span's first second is at work, the second
    /// at which it ends is not).
    bool IsAtWork() const;
    /// It stands on a boundary point.
    bool IsOnTheEdge() const { return m_extraSeconds == 0; }
    bool IsMin() const;
    bool IsMax() const;

    /// To the next boundary, or GetMaximum(); throws Exception(DATE_OUT_OF_RANGE) at GetMaximum().
    void increment();
    /// To the start of the current segment or the previous boundary, or GetMinimum(); throws
    /// Exception(DATE_OUT_OF_RANGE) at GetMinimum().
    void decrement();
    WorkIterator& operator++()
    {
        increment();
        return *this;
    }
    WorkIterator& operator--()
    {
        decrement();
        return *this;
    }

private:
    TimeType GetAbsolute() const;

    std::size_t m_index;
    TimeType m_extraSeconds;
    const Calendar& m_calendar;
};

}  // namespace mw::date
