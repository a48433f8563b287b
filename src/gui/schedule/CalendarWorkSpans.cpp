#include "gui/schedule/CalendarWorkSpans.h"

#include <algorithm>
#include <ctime>

#include "date/Calendar.h"

namespace mw::gui {

CalendarWorkSpans::CalendarWorkSpans(std::shared_ptr<const date::Calendar> calendar) : m_calendar(std::move(calendar))
{
}

CalendarWorkSpans::~CalendarWorkSpans() = default;

const CalendarWorkSpans::Table& CalendarWorkSpans::GetTable(const date::Date& from, const date::Date& to,
                                                            date::Interval interval, date::WeekDay weekStart) const
{
    Table& table = m_tables[{interval, weekStart}];
    if (table.from.IsValid() && !(from < table.from) && !(table.to < to)) {
        return table;
    }
    // Grown by at least its own length on the side asked for, so that lines asking in time
    // order look the holidays up a few times, not once per line.
    date::Date first = from;
    date::Date last = to;
    if (table.from.IsValid()) {
        // In seconds: Dates outside the supported range cannot even be made.
        const std::time_t length = table.to.ToTimeT() - table.from.ToTimeT();
        first = std::min(from, table.from);
        last = std::max(to, table.to);
        if (from < table.from) {
            const std::time_t grown = std::max(table.from.ToTimeT() - length, date::Date::GetMinimum().ToTimeT());
            first = std::min(first, date::Date(grown));
        }
        if (table.to < to) {
            const std::time_t grown = std::min(table.to.ToTimeT() + length, date::Date::GetMaximum().ToTimeT());
            last = std::max(last, date::Date(grown));
        }
    }
    table.from = first;
    table.to = last;
    table.holidays = date::GetHolidays(*m_calendar, first, last, interval, weekStart);
    return table;
}

CalendarWorkSpans::Spans CalendarWorkSpans::GetWorkSpans(const date::Date& from, const date::Date& to,
                                                         date::Interval interval, date::WeekDay weekStart) const
{
    if (!(from < to)) {
        return date::GetWorkSpans(*m_calendar, from, to, interval, weekStart);
    }
    const Spans& holidays = GetTable(from, to, interval, weekStart).holidays;
    // The first holiday that ends after `from`; holidays are sorted and do not overlap.
    auto it = std::upper_bound(holidays.begin(), holidays.end(), from,
                               [](const date::Date& date, const auto& holiday) { return date < holiday.second; });
    Spans spans;
    date::Date begin = from;
    for (; it != holidays.end() && it->first < to; ++it) {
        const date::Date holidayBegin = std::max(it->first, from);
        const date::Date holidayEnd = std::min(it->second, to);
        if (!(holidayBegin < holidayEnd)) {
            continue;
        }
        if (begin < holidayBegin) {
            spans.emplace_back(begin, holidayBegin);
        }
        begin = holidayEnd;
    }
    if (begin < to) {
        spans.emplace_back(begin, to);
    }
    return spans;
}

}  // namespace mw::gui
