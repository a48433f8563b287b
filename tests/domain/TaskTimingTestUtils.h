#pragma once

#include <memory>

#include "date/Date.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"

namespace mw::domain::test {

/// A point in time, seconds zero.
inline date::Date At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return date::Date(year, month, day, hour, minute, 0);
}

/// Monday to Friday 08:00-16:00, weekends free; call inside a transaction.
inline Calendar& CreateWeekdayCalendar(Project& project)
{
    Calendar* calendar = CreateCalendar(project);
    auto week = std::make_unique<date::WorkWeekGenerator>();
    for (const date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU, date::FRI}) {
        week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
    }
    week->SetNonWorkDay(date::SAT);
    week->SetNonWorkDay(date::SUN);
    calendar->ResetGenerators(std::move(week));
    return *calendar;
}

}  // namespace mw::domain::test
