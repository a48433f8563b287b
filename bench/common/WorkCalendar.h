/*
 * Builds a project calendar from two kinds of generator: one work week with the regular hours,
 * then one yearly exception per holiday that makes its date non-working. The week goes in first
 * through ResetGenerators and the exceptions follow through SetGenerator.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"

namespace mw::bench {

/// A project calendar that works `days` from `firstHour` to `lastHour`, with yearly
/// holidays on New Year, 1 May and Christmas: the calendar of the generated benchmark plans.
inline domain::Calendar* MakeWorkCalendar(domain::Project& project, int firstHour = 7, int lastHour = 16,
                                          std::initializer_list<date::WeekDay> days = {date::MON, date::TUE, date::WED,
                                                                                       date::THU, date::FRI})
{
    domain::Calendar* calendar = domain::CreateCalendar(project);
    auto week = std::make_unique<date::WorkWeekGenerator>();
    // All seven days start as non-working, so a weekday missing from `days` ends up without hours.
    for (int day = 0; day < 7; ++day) {
        week->SetNonWorkDay(static_cast<date::WeekDay>(day));
    }
    for (const date::WeekDay day : days) {
        // The span is given in seconds of the day: the default hours 7 and 16 become 25200 and
        // 57600, nine hours of work.
        week->AddWorkTimeSpan(day, firstHour * 3600, lastHour * 3600);
    }
    calendar->ResetGenerators(std::move(week));
    const std::pair<date::Month, int> holidays[] = {
        {date::January, 1}, {date::May, 1}, {date::December, 24}, {date::December, 25}, {date::December, 26}};
    for (const auto& [month, day] : holidays) {
        auto holiday = std::make_unique<date::ExceptionGenerator>();
        holiday->SetYearly(month, day);
        holiday->SetNonWorking();
        calendar->SetGenerator(std::move(holiday), -1);
    }
    return calendar;
}

}  // namespace mw::bench
