/*
 * Holds optional work spans per week day and writes them as absolute seconds into the set shared
 * by a calendar's generators. The editing methods reach a day through one checked accessor and
 * leave the span arithmetic to the detail helpers. Generation clips the request to the generator's
 * range, widens it to whole days, erases the defined days and then adds their spans. Undefined
 * days are left as they were found.
 */
#include "date/WorkWeekGenerator.h"

#include <algorithm>

#include "date/detail/Spans.h"
#include "utils/Exception.h"

namespace mw::date {

WorkWeekGenerator::WorkWeekGenerator() : m_begin(Date::GetMinimum()), m_end(Date::GetMaximum()) {}

WorkWeekGenerator::~WorkWeekGenerator() = default;

std::unique_ptr<WorkWeekGenerator> WorkWeekGenerator::MakeDefault()
{
    auto week = std::make_unique<WorkWeekGenerator>();
    for (int day = SUN; day <= SAT; ++day) {
        week->SetFullWorkDay(static_cast<WeekDay>(day));
    }
    return week;
}

std::unique_ptr<WorkWeekGenerator> WorkWeekGenerator::MakeOfficeWeek()
{
    auto week = std::make_unique<WorkWeekGenerator>();
    for (WeekDay day : {MON, TUE, WED, THU, FRI}) {
        week->AddWorkTimeSpan(day, 8 * 3600, 12 * 3600);
        week->AddWorkTimeSpan(day, 13 * 3600, 17 * 3600);
    }
    week->SetNonWorkDay(SAT);
    week->SetNonWorkDay(SUN);
    return week;
}

void WorkWeekGenerator::AddWorkTimeSpan(WeekDay day, int secondsBegin, int secondsEnd)
{
    detail::AddDaySpan(GetDay(day), secondsBegin, secondsEnd);
}

void WorkWeekGenerator::RemoveWorkTimeSpan(WeekDay day, int secondsBegin, int secondsEnd)
{
    detail::RemoveDaySpan(GetDay(day), secondsBegin, secondsEnd);
}

void WorkWeekGenerator::SetNonWorkDay(WeekDay day)
{
    // Clearing drops the old spans but leaves the day undefined; adding the empty span then
    // defines it without any work.
    ClearWorkTimeSpans(day);
    AddWorkTimeSpan(day, 0, 0);
}

void WorkWeekGenerator::SetFullWorkDay(WeekDay day)
{
    ClearWorkTimeSpans(day);
    AddWorkTimeSpan(day, 0, SECONDS_PER_DAY);
}

void WorkWeekGenerator::ClearWorkTimeSpans(WeekDay day)
{
    GetDay(day).reset();
}

const WorkWeekGenerator::OptionalWorkTimeSpans& WorkWeekGenerator::GetWorkTimeSpans(WeekDay day) const
{
    ASSERT(day < WEEKDAY_MAX);
    return m_week[day];
}

bool WorkWeekGenerator::IsNonWorkDay(WeekDay day) const
{
    const auto& spans = GetWorkTimeSpans(day);
    // An undefined day is not a non-work day, although neither has spans. A day whose spans have
    // all been removed does count as one.
    return spans && detail::GetCoveredSeconds(spans) == 0;
}

bool WorkWeekGenerator::IsUndefinedDay(WeekDay day) const
{
    return !GetWorkTimeSpans(day);
}

bool WorkWeekGenerator::IsFullWorkDay(WeekDay day) const
{
    const auto& spans = GetWorkTimeSpans(day);
    // Coverage is summed, so 00:00-12:00 and 12:00-24:00 added separately also make a full day.
    return spans && detail::GetCoveredSeconds(spans) == SECONDS_PER_DAY;
}

std::unique_ptr<Generator> WorkWeekGenerator::Clone() const
{
    return std::make_unique<WorkWeekGenerator>(*this);
}

void WorkWeekGenerator::GenerateIntervals(ASIntervals& set, TimeType from, TimeType to) const
{
    const TimeType first = std::max<TimeType>(from, m_begin.ToTimeT());
    const TimeType last = std::min<TimeType>(to, m_end.ToTimeT());
    if (first >= last) {
        return;
    }
    // The first day is processed whole even when begin has a time of day.
    const TimeType firstDay = detail::GetDayStartOfSeconds(first);
    // The end is exclusive, hence the -1: a range ending exactly at midnight does not pull in the
    // following day, while one ending a second later takes that day whole.
    const TimeType endDay = detail::GetDayStartOfSeconds(last - 1) + SECONDS_PER_DAY;

    // A day's spans lie inside that day, so erasing every defined day first and then adding
    // all spans gives the same set as doing both day by day. Runs of defined days are erased
    // at once, and the spans are added in ascending order next to the previous one, which
    // spares a search of the whole set per day.
    std::optional<TimeType> runStart;
    for (TimeType day = firstDay; day < endDay; day += SECONDS_PER_DAY) {
        const bool defined = m_week[detail::GetWeekDayOfSeconds(day)].has_value();
        if (defined && !runStart) {
            runStart = day;
        } else if (!defined && runStart) {
            // An undefined day closes the run. With only Monday to Friday defined, each such week
            // costs one erase, and Saturday and Sunday keep what earlier generators wrote.
            set.erase(ASIntervals::interval_type(*runStart, day));
            runStart.reset();
        }
    }
    // A run that is still open when the loop ends reaches to the last day.
    if (runStart) {
        set.erase(ASIntervals::interval_type(*runStart, endDay));
    }

    // Taken only after the erasing, which could invalidate an iterator into the set. It is the
    // first interval that overlaps or follows the start, and serves as the insertion hint.
    auto next = set.lower_bound(ASIntervals::interval_type(firstDay, firstDay + 1));
    for (TimeType day = firstDay; day < endDay; day += SECONDS_PER_DAY) {
        const auto& spans = m_week[detail::GetWeekDayOfSeconds(day)];
        if (!spans) {
            continue;
        }
        for (const auto& span : *spans) {
            // The day's spans may carry other bound types, so first and last_next turn them into
            // half-open form before the day is added: 08:00-12:00 becomes day + 28800 up to day +
            // 43200. A span ending at midnight merges with one starting the next day at 00:00.
            const auto added = set.add(next, ASIntervals::interval_type(day + boost::icl::first(span),
                                                                       day + boost::icl::last_next(span)));
            next = std::next(added);
        }
    }
}

void WorkWeekGenerator::SetBegin(const Date& date)
{
    AssignBegin(m_begin, m_end, date);
}

void WorkWeekGenerator::SetEnd(const Date& date)
{
    AssignEnd(m_begin, m_end, date);
}

bool WorkWeekGenerator::IsEqual(const Generator& other) const
{
    const auto* week = dynamic_cast<const WorkWeekGenerator*>(&other);
    // Comparing the optionals keeps an undefined day different from a non-work day.
    return week != nullptr && m_name == week->m_name && m_begin == week->m_begin && m_end == week->m_end &&
           m_week == week->m_week;
}

WorkWeekGenerator::OptionalWorkTimeSpans& WorkWeekGenerator::GetDay(WeekDay day)
{
    ASSERT(day < WEEKDAY_MAX);
    return m_week[day];
}

}  // namespace mw::date
