#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "date/Date.h"
#include "date/DateTypes.h"

namespace mw::date {
class Calendar;
}

namespace mw::gui {

/// The work spans of one calendar at a display interval, as `date::GetWorkSpans` gives them,
/// from holidays looked up once per interval and week start over a range that grows as it is
/// asked for: every line of a calendar asks again at each zoom step. Shares the calendar,
/// which must not change while this lives (the views' shared copies never do).
class CalendarWorkSpans {
public:
    using Spans = std::vector<std::pair<date::Date, date::Date>>;

    explicit CalendarWorkSpans(std::shared_ptr<const date::Calendar> calendar);
    ~CalendarWorkSpans();

    const date::Calendar& GetCalendar() const { return *m_calendar; }
    /// Equal to `date::GetWorkSpans(GetCalendar(), from, to, interval, weekStart)`.
    Spans GetWorkSpans(const date::Date& from, const date::Date& to, date::Interval interval,
                       date::WeekDay weekStart) const;

private:
    /// The holidays of [from, to], clipped to it: clipping again to a part of it gives the
    /// holidays of that part.
    struct Table {
        date::Date from;
        date::Date to;
        Spans holidays;
    };

    const Table& GetTable(const date::Date& from, const date::Date& to, date::Interval interval,
                          date::WeekDay weekStart) const;

    std::shared_ptr<const date::Calendar> m_calendar;
    mutable std::map<std::pair<date::Interval, date::WeekDay>, Table> m_tables;
};

}  // namespace mw::gui
