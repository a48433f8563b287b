#include <memory>

#include <gtest/gtest.h>

#include "date/Calendar.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "gui/schedule/CalendarWorkSpans.h"

namespace mw::gui {
namespace {

using date::Date;
using date::Interval;

/// Monday to Friday 08:00-16:00, with the days from Wednesday 6 March 2024 on off.
std::shared_ptr<const date::Calendar> MakeCalendar(int daysOff)
{
    auto calendar = std::make_shared<date::Calendar>();
    auto week = std::make_unique<date::WorkWeekGenerator>();
    for (date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI}) {
        week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
    }
    week->SetNonWorkDay(date::SAT);
    week->SetNonWorkDay(date::SUN);
    calendar->ResetGenerators(std::move(week));
    auto holiday = std::make_unique<date::ExceptionGenerator>();
    holiday->SetBegin(Date(2024, 3, 6));
    holiday->SetOccurrences(daysOff);
    calendar->SetGenerator(std::move(holiday), -1);
    return calendar;
}

// One cache answers the requests in this order, so that its holidays are looked up for one
// range first and then grown backwards and forwards; every answer must be the direct one.
TEST(CalendarWorkSpansTest, AnswersAsTheCalendarDoesWhileItsRangeGrows)
{
    const auto calendar = MakeCalendar(2);
    const CalendarWorkSpans cache(calendar);
    struct Case {
        Date from;
        Date to;
        Interval interval;
    };
    const Case cases[] = {
        {Date(2024, 3, 12, 10, 0, 0), Date(2024, 3, 14, 12, 0, 0), Interval::Day},
        // Earlier, across the two days off and a weekend that touches them.
        {Date(2024, 3, 1, 12, 0, 0), Date(2024, 3, 12, 12, 0, 0), Interval::Day},
        // Starting and ending inside holidays.
        {Date(2024, 3, 6, 12, 0, 0), Date(2024, 3, 9, 12, 0, 0), Interval::Day},
        {Date(2024, 3, 9, 12, 0, 0), Date(2024, 3, 10, 12, 0, 0), Interval::Day},
        // Much later, then a range over all of it.
        {Date(2024, 6, 3, 9, 0, 0), Date(2024, 6, 20, 9, 0, 0), Interval::Day},
        {Date(2024, 2, 20), Date(2024, 7, 1), Interval::Day},
        // Other intervals keep tables of their own: nights are holidays at hours, weekends
        // disappear at weeks.
        {Date(2024, 3, 5, 12, 0, 0), Date(2024, 3, 8, 12, 0, 0), Interval::Hour},
        {Date(2024, 3, 1), Date(2024, 3, 29), Interval::Week},
        {Date(2024, 3, 4, 9, 0, 0), Date(2024, 3, 4, 15, 0, 0), Interval::Day},
        // Up to the end of the supported range.
        {Date(2099, 12, 20), Date::GetMaximum(), Interval::Day},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cache.GetWorkSpans(c.from, c.to, c.interval, date::MON),
                  date::GetWorkSpans(*calendar, c.from, c.to, c.interval, date::MON))
            << c.from << " .. " << c.to;
    }
}

TEST(CalendarWorkSpansTest, WeeksStartOnTheDayAsked)
{
    // Off from Tuesday 5 March 16:00 to Monday 18 March 08:00: the whole week is 11 to 18
    // March when weeks start on Monday, 6 to 13 March when they start on Wednesday.
    const auto calendar = MakeCalendar(10);
    const CalendarWorkSpans cache(calendar);
    const Date from(2024, 3, 1);
    const Date to(2024, 3, 29);
    EXPECT_EQ(cache.GetWorkSpans(from, to, Interval::Week, date::MON),
              (CalendarWorkSpans::Spans{{from, Date(2024, 3, 11)}, {Date(2024, 3, 18), to}}));
    EXPECT_EQ(cache.GetWorkSpans(from, to, Interval::Week, date::WED),
              (CalendarWorkSpans::Spans{{from, Date(2024, 3, 6)}, {Date(2024, 3, 13), to}}));
}

}  // namespace
}  // namespace mw::gui
