/*
 * Expands a repeating exception rule into dates and replaces the working time of those days in an
 * interval set. The setters store the rule, and a short-lived OccurrenceWalk steps through its
 * occurrences from the begin date. GenerateIntervals uses the walk to write into a set,
 * GetOccurrences to count up to the end, and SetOccurrences to find the end that fits a count.
 * SetOccurrences keeps just that end date, so the repeat pattern and the begin must be set before
 * it.
 */
#include "date/ExceptionGenerator.h"

#include <algorithm>
#include <optional>

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "date/detail/Spans.h"
#include "utils/Exception.h"

namespace mw::date {
namespace {

/// Walks the occurrences of an exception rule from its begin, either up to its end (range
/// mode) or up to a number of occurrences, and optionally writes each into a set.
class OccurrenceWalk {
public:
    // Limits from SetOccurrences are zero or more, so -1 cannot be mistaken for a count.
    static constexpr int kRangeMode = -1;

    // With a null set the walk only counts, and from and to have no effect. The generator is held
    // by reference and must outlive the walk.
    OccurrenceWalk(const ExceptionGenerator& generator, Generator::ASIntervals* set, TimeType from, TimeType to,
                   int limit)
        : m_generator(generator),
          m_set(set),
          m_from(from),
          m_to(to),
          m_limit(limit),
          m_maxT(Date::GetMaximum().ToTimeT()),
          m_maxYear(Date::GetMaximum().GetYear()),
          m_end(Date::GetMaximum())
    {
    }

    void Run()
    {
        switch (m_generator.GetRepeatType()) {
        case ExceptionGenerator::Daily:
            RunDaily();
            break;
        case ExceptionGenerator::Weekly:
            RunWeekly();
            break;
        case ExceptionGenerator::MonthlyByDay:
            RunMonthlyByDay();
            break;
        case ExceptionGenerator::MonthlyByWeekDay:
            RunMonthlyByWeekDay();
            break;
        case ExceptionGenerator::YearlyByDay:
            RunYearlyByDay();
            break;
        case ExceptionGenerator::YearlyByWeekDay:
            RunYearlyByWeekDay();
            break;
        }
    }

    int GetCount() const { return m_count; }
    /// The day after the last occurrence, GetMaximum() without occurrence.
    const Date& GetEnd() const { return m_end; }

private:
    // The end is exclusive in range mode. With a limit the stored end is ignored, so
    // SetOccurrences does not depend on the old one.
    bool MayGoOn(const Date& date) const
    {
        return m_limit == kRangeMode ? date < m_generator.GetEnd() : m_count < m_limit;
    }

    // Counts the occurrence even when AddInterval writes nothing for it, so the count depends
    // neither on the from..to window nor on the spans.
    void Produce(const Date& date)
    {
        const TimeType seconds = date.ToTimeT();
        if (m_set != nullptr) {
            AddInterval(seconds);
        }
        ++m_count;
        // Occurrences lie on whole seconds, so the day after stays in range up to maxT.
        m_end = seconds + SECONDS_PER_DAY <= m_maxT ? Date(static_cast<std::time_t>(seconds + SECONDS_PER_DAY))
                                                    : Date::GetMaximum();
    }

    // The window is tested against the occurrence itself: from is included, to is not. Without
    // spans the set stays untouched, whereas spans that cover no second still clear the rest of
    // the day.
    void AddInterval(TimeType seconds)
    {
        const auto& spans = m_generator.GetWorkTimeSpans();
        if (seconds >= m_to || seconds < m_from || !spans) {
            return;
        }
        const TimeType dayStart = detail::GetDayStartOfSeconds(seconds);
        ASSERT(seconds >= dayStart);
        ASSERT(seconds < dayStart + SECONDS_PER_DAY);
        // An occurrence with a time of day keeps the earlier work of its day before that time.
        m_set->erase(Generator::ASIntervals::interval_type(seconds, dayStart + SECONDS_PER_DAY));
        // Must follow the erase, which would otherwise remove the new spans too. They are measured
        // from midnight, not from the occurrence: at 08:00 with a span of 09:00 to 12:00, the day
        // keeps its old work before 08:00 and gains 09:00 to 12:00.
        detail::AddSpansOfDay(*m_set, dayStart, *spans);
    }

    void RunDaily()
    {
        TimeType t = m_generator.GetBegin().ToTimeT();
        // Widened before multiplying: a step of 30000 days is 2,592,000,000 seconds, more than a
        // 32-bit int holds.
        const TimeType step = static_cast<TimeType>(m_generator.GetStep()) * SECONDS_PER_DAY;
        while (t < m_maxT) {
            const Date date(static_cast<std::time_t>(t));
            if (!MayGoOn(date)) {
                return;
            }
            Produce(date);
            t += step;
        }
    }

    void RunWeekly()
    {
        TimeType t = m_generator.GetBegin().ToTimeT();
        // Extra time jumped after a Saturday. With step 2, Saturday 2024-01-06 moves by 7 + 1 days
        // to Sunday 2024-01-14, leaving out the week in between.
        const TimeType skip = static_cast<TimeType>(m_generator.GetStep() - 1) * SECONDS_PER_WEEK;
        const auto& flags = m_generator.GetWeekDayFlags();
        if (t >= m_maxT) {
            return;
        }
        // Weeks run from Sunday to Saturday; the week of begin is the first of the cycle.
        for (Date date(static_cast<std::time_t>(t)); MayGoOn(date); date = Date(static_cast<std::time_t>(t))) {
            const WeekDay weekDay = detail::GetWeekDayOfSeconds(t);
            // Days without a flag do not use up the limit; with no flag set at all, the walk ends
            // at m_maxT with a count of 0.
            if (flags[weekDay]) {
                Produce(date);
            }
            if (weekDay == SAT) {
                t += skip;
            }
            t += SECONDS_PER_DAY;
            if (t >= m_maxT) {
                return;
            }
        }
    }

    /// Day `day` of every step months; months without that day have no occurrence.
    void RunMonthlyByDay()
    {
        long long year = m_generator.GetBegin().GetYear();
        int month = m_generator.GetBegin().GetMonth();
        while (year < m_maxYear) {
            // The occurrence is at 00:00:00. With begin 2024-01-15 08:00, step 1 and day 15, the
            // January date lies before begin and is dropped, so the first occurrence is
            // 2024-02-15.
            if (auto date = MakeDay(static_cast<int>(year), month, m_generator.GetDay())) {
                if (!TakeOccurrence(*date)) {
                    return;
                }
            }
            AdvanceMonths(year, month);
        }
    }

    void RunMonthlyByWeekDay()
    {
        long long year = m_generator.GetBegin().GetYear();
        int month = m_generator.GetBegin().GetMonth();
        while (year < m_maxYear) {
            if (!TakeOccurrence(GetNthWeekDay(Date(static_cast<int>(year), month, 1), m_generator.GetOrdinal(),
                                              m_generator.GetWeekDay()))) {
                return;
            }
            AdvanceMonths(year, month);
        }
    }

    void RunYearlyByDay()
    {
        // Yearly rules visit each year and do not read the step. A rule for 29 February has
        // occurrences in leap years only.
        for (int year = m_generator.GetBegin().GetYear(); year < m_maxYear; ++year) {
            if (auto date = MakeDay(year, m_generator.GetMonth(), m_generator.GetDay())) {
                if (!TakeOccurrence(*date)) {
                    return;
                }
            }
        }
    }

    void RunYearlyByWeekDay()
    {
        for (int year = m_generator.GetBegin().GetYear(); year < m_maxYear; ++year) {
            if (!TakeOccurrence(GetNthWeekDay(Date(year, m_generator.GetMonth(), 1), m_generator.GetOrdinal(),
                                              m_generator.GetWeekDay()))) {
                return;
            }
        }
    }

    /// Produces the occurrence unless it lies before begin; false when the walk ends.
    bool TakeOccurrence(const Date& date)
    {
        // The end test comes first and stops the walk. A date before begin is merely passed over,
        // without counting towards the limit, because the walk starts with the whole month or year
        // of begin.
        if (!(date < Date::GetMaximum()) || !MayGoOn(date)) {
            return false;
        }
        if (!(date < m_generator.GetBegin())) {
            Produce(date);
        }
        return true;
    }

    void AdvanceMonths(long long& year, int& month) const
    {
        // Months are counted from 0 so that division and remainder carry the year: November with
        // step 3 gives 10 + 3 = 13, one year on and month 1 + 1, February. The 1LL keeps a step
        // near the int limit from overflowing.
        const long long months = month - 1LL + m_generator.GetStep();
        year += months / 12;
        month = static_cast<int>(months % 12) + 1;
    }

    /// The day, or nothing when the month lacks it. Tested first, so that the many skipped
    /// months of a rule cost no thrown exception.
    static std::optional<Date> MakeDay(int year, int month, int day)
    {
        const int lastDay = boost::gregorian::gregorian_calendar::end_of_month_day(
            static_cast<unsigned short>(year), static_cast<unsigned short>(month));
        if (day > lastDay) {
            return std::nullopt;
        }
        return Date(year, month, day);
    }

    const ExceptionGenerator& m_generator;
    Generator::ASIntervals* m_set;
    TimeType m_from;
    TimeType m_to;
    int m_limit;
    TimeType m_maxT;
    int m_maxYear;
    int m_count = 0;
    Date m_end;
};

}  // namespace

int ExceptionGenerator::ClampOrdinal(int ordinal)
{
    return std::min(ordinal, LAST_ORDINAL);
}

ExceptionGenerator::ExceptionGenerator()
    : m_begin(Date::GetMinimum()), m_end(Date::GetMaximum()), m_spans(WorkWeekGenerator::WorkTimeSpans())
{
}

ExceptionGenerator::~ExceptionGenerator() = default;

void ExceptionGenerator::SetDaily(int step)
{
    ASSERT(step > 0);
    m_repeatType = Daily;
    m_step = step;
}

void ExceptionGenerator::SetWeekly(int step, const WeekDayFlags& flags)
{
    ASSERT(step > 0);
    m_repeatType = Weekly;
    m_step = step;
    m_weekDayFlags = flags;
}

void ExceptionGenerator::SetMonthly(int step, int day)
{
    ASSERT(step > 0);
    ASSERT(day >= 1 && day <= 31);
    m_repeatType = MonthlyByDay;
    m_step = step;
    m_day = day;
}

void ExceptionGenerator::SetMonthly(int step, int ordinal, WeekDay weekDay)
{
    ASSERT(step > 0);
    ASSERT(ordinal > 0);
    ASSERT(weekDay < WEEKDAY_MAX);
    m_repeatType = MonthlyByWeekDay;
    m_step = step;
    m_ordinal = ClampOrdinal(ordinal);
    m_weekDay = weekDay;
}

void ExceptionGenerator::SetYearly(Month month, int day)
{
    ASSERT(day >= 1 && day <= 31);
    ASSERT(month >= January && month <= December);
    m_repeatType = YearlyByDay;
    m_month = month;
    m_day = day;
}

void ExceptionGenerator::SetYearly(Month month, int ordinal, WeekDay weekDay)
{
    ASSERT(ordinal > 0);
    ASSERT(month >= January && month <= December);
    ASSERT(weekDay < WEEKDAY_MAX);
    m_repeatType = YearlyByWeekDay;
    m_month = month;
    m_ordinal = ClampOrdinal(ordinal);
    m_weekDay = weekDay;
}

void ExceptionGenerator::AddWorkTimeSpan(int secondsBegin, int secondsEnd)
{
    detail::AddDaySpan(m_spans, secondsBegin, secondsEnd);
}

void ExceptionGenerator::RemoveWorkTimeSpan(int secondsBegin, int secondsEnd)
{
    detail::RemoveDaySpan(m_spans, secondsBegin, secondsEnd);
}

// Having no spans and having spans that cover no second are different states: AddInterval ignores
// the first and clears the day for the second. The empty span added after the reset stands for the
// second.
void ExceptionGenerator::SetNonWorking()
{
    ResetWorkTimeSpans();
    AddWorkTimeSpan(0, 0);
}

void ExceptionGenerator::SetFullWorkDay()
{
    ResetWorkTimeSpans();
    AddWorkTimeSpan(0, SECONDS_PER_DAY);
}

void ExceptionGenerator::ResetWorkTimeSpans()
{
    m_spans.reset();
}

bool ExceptionGenerator::IsNonWorking() const
{
    return m_spans && detail::GetCoveredSeconds(m_spans) == 0;
}

bool ExceptionGenerator::IsFullDay() const
{
    return m_spans && detail::GetCoveredSeconds(m_spans) == SECONDS_PER_DAY;
}

// A negative count changes nothing; a count of 0 finds no occurrence, so the end becomes
// GetMaximum(). Daily with step 2 from 2024-01-01 and count 3 gives 1, 3 and 5 January, hence the
// end 2024-01-06, from which GetOccurrences returns 3 again.
void ExceptionGenerator::SetOccurrences(int count)
{
    if (count < 0) {
        return;
    }
    OccurrenceWalk walk(*this, nullptr, m_begin.ToTimeT(), Date::GetMaximum().ToTimeT(), count);
    walk.Run();
    m_end = walk.GetEnd();
}

int ExceptionGenerator::GetOccurrences() const
{
    OccurrenceWalk walk(*this, nullptr, m_begin.ToTimeT(), Date::GetMaximum().ToTimeT(), OccurrenceWalk::kRangeMode);
    walk.Run();
    return walk.GetCount();
}

std::unique_ptr<Generator> ExceptionGenerator::Clone() const
{
    return std::make_unique<ExceptionGenerator>(*this);
}

// The walk starts at begin, not at from, because the step cycle is counted from begin; from and to
// only filter what is written.
void ExceptionGenerator::GenerateIntervals(ASIntervals& set, TimeType from, TimeType to) const
{
    OccurrenceWalk(*this, &set, from, to, OccurrenceWalk::kRangeMode).Run();
}

void ExceptionGenerator::SetBegin(const Date& date)
{
    AssignBegin(m_begin, m_end, date);
}

void ExceptionGenerator::SetEnd(const Date& date)
{
    AssignEnd(m_begin, m_end, date);
}

// Compares the fields the current repeat type does not use as well, so two daily rules with
// different leftover week day flags are unequal.
bool ExceptionGenerator::IsEqual(const Generator& other) const
{
    const auto* exception = dynamic_cast<const ExceptionGenerator*>(&other);
    return exception != nullptr && m_name == exception->m_name && m_begin == exception->m_begin &&
           m_end == exception->m_end && m_spans == exception->m_spans && m_repeatType == exception->m_repeatType &&
           m_step == exception->m_step && m_weekDayFlags == exception->m_weekDayFlags &&
           m_month == exception->m_month && m_day == exception->m_day && m_ordinal == exception->m_ordinal &&
           m_weekDay == exception->m_weekDay;
}

// Expects the first day of a month; from a later day the count would start there.
Date GetNthWeekDay(const Date& first, int n, WeekDay weekDay)
{
    ASSERT(weekDay < WEEKDAY_MAX);
    Date day = first;
    while (day.GetWeekDay() != weekDay) {
        day.AddDays(1);
    }
    day.AddDays(7 * (std::clamp(n, 1, ExceptionGenerator::LAST_ORDINAL) - 1));
    // For Tuesdays of March 2024 the first is 5 March; four weeks on is 2 April, outside the
    // month, so one week back gives the last one, 26 March.
    if (day.GetMonth() != first.GetMonth()) {
        day.SubtractDays(7);
    }
    ASSERT(day.GetMonth() == first.GetMonth());
    return day;
}

}  // namespace mw::date

