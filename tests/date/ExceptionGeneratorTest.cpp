/*
 * Checks that ExceptionGenerator picks the right days for daily, weekly, monthly and yearly rules,
 * and that the hours it gives those days, or their absence, reach a Calendar. The table tests set
 * a rule first and its begin and end afterwards, then compare the days written to an interval set,
 * the occurrence count or the resulting end with fixed dates. The calendar tests lay exceptions
 * over a week and measure the hours that remain between two dates. Each test builds its own
 * generators, so no state passes from one to the next.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/TestUtils.h"

#include "DateTestUtils.h"
#include "date/Calendar.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"

namespace mw::date {
namespace {

using Set = Generator::ASIntervals;
using Dates = std::vector<Date>;

/// The days the rule hits between its begin and end, read back from the set it writes:
/// each occurrence marks the first second of its day.
Dates GetOccurrenceDays(ExceptionGenerator generator)
{
    // The generator is a copy, so the caller's rule keeps its hours. Spans set earlier are dropped
    // first; otherwise they would be read back together with the one-second marks.
    generator.SetNonWorking();
    generator.AddWorkTimeSpan(0, 1);
    Set set;
    // The widest possible query leaves the rule's own begin and end as the only limits on what is
    // written.
    generator.GenerateIntervals(set, Date::GetMinimum().ToTimeT(), Date::GetMaximum().ToTimeT());
    Dates days;
    // One-second marks leave gaps between consecutive days, so each day keeps an interval of its
    // own, and the lower bound is that day's midnight.
    for (const auto& interval : set) {
        days.emplace_back(static_cast<std::time_t>(interval.lower()));
    }
    return days;
}

// The setter runs on a default generator that still spans the whole range; begin and end narrow it
// afterwards. Returning by value gives each table row a rule of its own.
ExceptionGenerator MakeRule(const std::function<void(ExceptionGenerator&)>& setRule, const Date& begin,
                            const Date& end)
{
    ExceptionGenerator generator;
    setRule(generator);
    generator.SetBegin(begin);
    generator.SetEnd(end);
    return generator;
}

WeekDayFlags MakeFlags(std::initializer_list<WeekDay> days)
{
    // The braces clear every flag, so days that are not listed stay off. The WeekDay value itself
    // is the index.
    WeekDayFlags flags{};
    for (WeekDay day : days) {
        flags[day] = true;
    }
    return flags;
}


TEST(ExceptionGeneratorTest, DefaultsAreADailyHolidayOverTheWholeRange)
{
    const ExceptionGenerator generator;
    EXPECT_EQ(generator.GetRepeatType(), ExceptionGenerator::Daily);
    EXPECT_EQ(generator.GetStep(), 1);
    EXPECT_EQ(generator.GetWeekDayFlags(), WeekDayFlags{});
    EXPECT_EQ(generator.GetMonth(), January);
    EXPECT_EQ(generator.GetDay(), 1);
    EXPECT_EQ(generator.GetOrdinal(), 1);
    EXPECT_EQ(generator.GetWeekDay(), MON);
    EXPECT_TRUE(generator.IsNonWorking());
    EXPECT_FALSE(generator.IsWorkingDefault());
    EXPECT_EQ(generator.GetBegin(), Date::GetMinimum());
    EXPECT_EQ(generator.GetEnd(), Date::GetMaximum());
    // 100 * 365 days plus 25 leap days, 2000 included, make 36,525.
    EXPECT_EQ(generator.GetOccurrences(), 36'525);  // every day of the hundred years

    Calendar calendar;
    // A bare calendar works round the clock, so a free day here can only come from the exception.
    calendar.SetGenerator(std::make_unique<ExceptionGenerator>(), -1);
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 6)));
    EXPECT_FALSE(calendar.IsWorkDay(Date(2099, 12, 30)));
}

TEST(ExceptionGeneratorTest, RuleSettersCheckTheirArguments)
{
    ExceptionGenerator generator;
    // Step 2 and day 15 differ from the defaults, so a setter that stored a value before its check
    // failed would show up below.
    generator.SetMonthly(2, 15);
    EXPECT_EQ(mw::test::ErrorOf([&] { generator.SetDaily(0); }), "step > 0");
    EXPECT_EQ(mw::test::ErrorOf([&] { generator.SetWeekly(-1, MakeFlags({MON})); }), "step > 0");
    EXPECT_EQ(mw::test::ErrorOf([&] { generator.SetMonthly(1, 32); }), "day >= 1 && day <= 31");
    EXPECT_EQ(mw::test::ErrorOf([&] { generator.SetMonthly(1, 0, FRI); }), "ordinal > 0");
    EXPECT_EQ(mw::test::ErrorOf([&] { generator.SetYearly(February, 0); }), "day >= 1 && day <= 31");
    EXPECT_EQ(mw::test::ErrorOf([&] { generator.SetYearly(November, 0, THU); }), "ordinal > 0");
    EXPECT_EQ(mw::test::ErrorOf([&] { generator.SetYearly(static_cast<Month>(13), 1); }),
              "month >= January && month <= December");
    // A refused call leaves the rule as it was: type, step and day still come from SetMonthly(2,
    // 15).
    EXPECT_EQ(generator.GetRepeatType(), ExceptionGenerator::MonthlyByDay);
    EXPECT_EQ(generator.GetStep(), 2);
    EXPECT_EQ(generator.GetDay(), 15);

    generator.SetYearly(March, 3);
    EXPECT_EQ(generator.GetStep(), 2);  // the yearly rules keep the step
    EXPECT_EQ(generator.GetMonth(), March);
}

TEST(ExceptionGeneratorTest, NthWeekDay)
{
    struct Case {
        Date first;
        int n;
        WeekDay weekDay;
        Date expected;
    };
    // 1 February 2024 is a Thursday, so the Fridays are 2, 9, 16 and 23; a fifth would fall on the
    // 30th, which does not exist, and the result stays at the 23rd. 1 March 2024 is itself a
    // Friday: n = 1 returns that very day, and n = 5 adds 28 days to reach the 29th.
    const Case cases[] = {
        {Date(2024, 2, 1), 5, FRI, Date(2024, 2, 23)},  // four Fridays: the fifth is the last
        {Date(2024, 3, 1), 5, FRI, Date(2024, 3, 29)},
        {Date(2024, 3, 1), 1, FRI, Date(2024, 3, 1)},
        {Date(2024, 3, 1), 2, THU, Date(2024, 3, 14)},
        {Date(2024, 11, 1), 4, THU, Date(2024, 11, 28)},
        {Date(2024, 2, 1), 9, FRI, Date(2024, 2, 23)},  // beyond the last is the last
        {Date(2098, 12, 1), 7, WED, Date(2098, 12, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetNthWeekDay(c.first, c.n, c.weekDay), c.expected) << c.first << " " << c.n;
    }
}

TEST(ExceptionGeneratorTest, OrdinalsBeyondTheLastAreClampedWhenSet)
{
    ExceptionGenerator monthly;
    // Clamping happens in the setter, so GetOrdinal returns 5 and not the 7 passed in. Ordinals
    // below 1 are refused instead of clamped.
    monthly.SetMonthly(1, 7, FRI);
    EXPECT_EQ(monthly.GetOrdinal(), ExceptionGenerator::LAST_ORDINAL);
    ExceptionGenerator yearly;
    yearly.SetYearly(November, 9, THU);
    EXPECT_EQ(yearly.GetOrdinal(), 5);
    EXPECT_EQ(ExceptionGenerator::ClampOrdinal(6), 5);
    EXPECT_EQ(ExceptionGenerator::ClampOrdinal(3), 3);

    // Such a rule used to fail every query of its calendar while the table was built.
    Calendar calendar;
    calendar.SetGenerator(monthly.Clone(), -1);
    // The 23rd is the fourth and last Friday of February, the 16th only the third. In March the
    // last Friday is the fifth.
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 2, 23)));
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 2, 16)));
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 29)));
    // Twelve last Fridays are lost from the 366 days of 2024, which leaves 354 days of 24 hours,
    // or 8,496 hours.
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 1, 1), Date(2025, 1, 1)), Hours(24 * (366 - 12)));
}

TEST(ExceptionGeneratorTest, OccurrenceDays)
{
    struct Case {
        const char* name;
        ExceptionGenerator generator;
        Dates expected;
    };
    // The end is exclusive. Months without the chosen day are skipped, not moved to their last
    // day, so day 31 gives seven dates in 2024. Week steps count from the week that holds begin: 3
    // January 2024 is a Wednesday, its Monday has passed, and the Monday two weeks later is the
    // 15th. Month steps count from the month of begin: February, May, August, November. A begin at
    // 10:00 still has its mark at midnight of that day.
    const Case cases[] = {
        {"day 31 of every month",
         MakeRule([](auto& g) { g.SetMonthly(1, 31); }, Date(2024, 1, 1), Date(2025, 1, 1)),
         {Date(2024, 1, 31), Date(2024, 3, 31), Date(2024, 5, 31), Date(2024, 7, 31), Date(2024, 8, 31),
          Date(2024, 10, 31), Date(2024, 12, 31)}},
        {"29 February", MakeRule([](auto& g) { g.SetYearly(February, 29); }, Date(2024, 1, 1), Date(2034, 1, 1)),
         {Date(2024, 2, 29), Date(2028, 2, 29), Date(2032, 2, 29)}},
        {"last Friday",
         MakeRule([](auto& g) { g.SetMonthly(1, 5, FRI); }, Date(2024, 1, 1), Date(2025, 1, 1)),
         {Date(2024, 1, 26), Date(2024, 2, 23), Date(2024, 3, 29), Date(2024, 4, 26), Date(2024, 5, 31),
          Date(2024, 6, 28), Date(2024, 7, 26), Date(2024, 8, 30), Date(2024, 9, 27), Date(2024, 10, 25),
          Date(2024, 11, 29), Date(2024, 12, 27)}},
        {"fourth Friday",
         MakeRule([](auto& g) { g.SetMonthly(1, 4, FRI); }, Date(2024, 1, 1), Date(2024, 7, 1)),
         {Date(2024, 1, 26), Date(2024, 2, 23), Date(2024, 3, 22), Date(2024, 4, 26), Date(2024, 5, 24),
          Date(2024, 6, 28)}},
        {"fourth Thursday of November",
         MakeRule([](auto& g) { g.SetYearly(November, 4, THU); }, Date(2024, 1, 1), Date(2030, 1, 1)),
         {Date(2024, 11, 28), Date(2025, 11, 27), Date(2026, 11, 26), Date(2027, 11, 25), Date(2028, 11, 23),
          Date(2029, 11, 22)}},
        {"Monday every second week",
         MakeRule([](auto& g) { g.SetWeekly(2, MakeFlags({MON})); }, Date(2024, 1, 3), Date(2024, 2, 20)),
         {Date(2024, 1, 15), Date(2024, 1, 29), Date(2024, 2, 12)}},
        {"Tuesday and Saturday",
         MakeRule([](auto& g) { g.SetWeekly(1, MakeFlags({TUE, SAT})); }, Date(2024, 3, 1), Date(2024, 3, 13)),
         {Date(2024, 3, 2), Date(2024, 3, 5), Date(2024, 3, 9), Date(2024, 3, 12)}},
        {"day 15 every third month",
         MakeRule([](auto& g) { g.SetMonthly(3, 15); }, Date(2024, 2, 10), Date(2025, 1, 1)),
         {Date(2024, 2, 15), Date(2024, 5, 15), Date(2024, 8, 15), Date(2024, 11, 15)}},
        {"a monthly day before begin is skipped",
         MakeRule([](auto& g) { g.SetMonthly(1, 15); }, Date(2024, 1, 20), Date(2024, 4, 1)),
         {Date(2024, 2, 15), Date(2024, 3, 15)}},
        {"a yearly day before begin is skipped",
         MakeRule([](auto& g) { g.SetYearly(December, 25); }, Date(2024, 12, 26), Date(2026, 1, 1)),
         {Date(2025, 12, 25)}},
        {"every third day",
         MakeRule([](auto& g) { g.SetDaily(3); }, Date(2024, 1, 1, 10, 0, 0), Date(2024, 1, 10)),
         {Date(2024, 1, 1), Date(2024, 1, 4), Date(2024, 1, 7)}},
        {"a daily rule at the end of the range",
         MakeRule([](auto& g) { g.SetDaily(1); }, Date(2099, 12, 30), Date::GetMaximum()),
         {Date(2099, 12, 30), Date(2099, 12, 31)}},
        {"a monthly rule in 2099", MakeRule([](auto& g) { g.SetMonthly(1, 1); }, Date(2099, 1, 1), Date::GetMaximum()),
         {}},
        {"a yearly rule in 2099",
         MakeRule([](auto& g) { g.SetYearly(March, 2, MON); }, Date(2099, 1, 1), Date::GetMaximum()),
         {}},
    };
    for (const auto& c : cases) {
        // Two separate results have to agree for each rule: the days it writes and the number it
        // reports.
        EXPECT_EQ(GetOccurrenceDays(c.generator), c.expected) << c.name;
        EXPECT_EQ(c.generator.GetOccurrences(), static_cast<int>(c.expected.size())) << c.name;
    }
}

TEST(ExceptionGeneratorTest, OccurrenceCountsOverLongRanges)
{
    // 100 years of "last Friday" and of "fourth Thursday of November", to the end of 2098:
    // the monthly and yearly walks stop before 2099.
    ExceptionGenerator lastFriday;
    lastFriday.SetMonthly(1, 5, FRI);
    // No begin or end is set, so the count covers 2000 to 2098: 99 years of 12 months, 1,188 in
    // all.
    EXPECT_EQ(lastFriday.GetOccurrences(), 99 * 12);
    ExceptionGenerator thanksgiving;
    thanksgiving.SetYearly(November, 4, THU);
    EXPECT_EQ(thanksgiving.GetOccurrences(), 99);
    ExceptionGenerator weekly;
    weekly.SetWeekly(1, MakeFlags({SAT, SUN}));
    weekly.SetBegin(Date(2024, 1, 1));
    weekly.SetEnd(Date(2025, 1, 1));
    // 2024 starts on a Monday and has 52 weeks and two days. The spare days are a Monday and a
    // Tuesday, so 52 Saturdays and 52 Sundays are counted.
    EXPECT_EQ(weekly.GetOccurrences(), 104);
}

TEST(ExceptionGeneratorTest, SetOccurrencesMovesTheEnd)
{
    struct Case {
        const char* name;
        std::function<void(ExceptionGenerator&)> setRule;
        Date begin;
        int count;
        Date expectedEnd;
        int occurrencesAfterwards;  ///< -1: not checked
    };
    // The new end lies one day after the last occurrence wanted, but not past the maximum. Every
    // second day from 1 January hits 1, 3 and 5 January, so three occurrences end on the 6th; a
    // begin at noon gives an end at noon. Monday and Friday from Friday 1 March hit 1, 4, 8 and 11
    // March, hence the 12th. If the rule runs out early, the last hit found decides: 27 November
    // 2098 gives the 28th.
    const Case cases[] = {
        {"daily every second day", [](auto& g) { g.SetDaily(2); }, Date(2024, 1, 1), 3, Date(2024, 1, 6), 3},
        {"none", [](auto& g) { g.SetDaily(2); }, Date(2024, 1, 1), 0, Date::GetMaximum(), -1},
        {"last Friday", [](auto& g) { g.SetMonthly(1, 5, FRI); }, Date(2024, 1, 1), 3, Date(2024, 3, 30), 3},
        {"daily keeps the time of day", [](auto& g) { g.SetDaily(1); }, Date(2024, 1, 1, 12, 0, 0), 2,
         Date(2024, 1, 3, 12, 0, 0), 2},
        {"Monday and Friday", [](auto& g) { g.SetWeekly(1, MakeFlags({MON, FRI})); }, Date(2024, 3, 1), 4,
         Date(2024, 3, 12), 4},
        {"fewer occurrences than asked", [](auto& g) { g.SetYearly(November, 4, THU); }, Date(2097, 1, 1), 5,
         Date(2098, 11, 28), 2},
        {"the last day of the range", [](auto& g) { g.SetDaily(1); }, Date(2099, 12, 30), 2, Date::GetMaximum(), 2},
    };
    for (const auto& c : cases) {
        auto generator = MakeRule(c.setRule, c.begin, Date::GetMaximum());
        generator.SetOccurrences(c.count);
        EXPECT_EQ(generator.GetEnd(), c.expectedEnd) << c.name;
        // With a count of 0 the end is the maximum, so the rule runs on and would not report 0
        // occurrences afterwards.
        if (c.occurrencesAfterwards >= 0) {
            EXPECT_EQ(generator.GetOccurrences(), c.occurrencesAfterwards) << c.name;
        }
    }

    auto generator = MakeRule([](auto& g) { g.SetDaily(1); }, Date(2024, 1, 1), Date(2024, 2, 1));
    // A negative count changes nothing: the exclusive end of 1 February stays, which leaves the 31
    // days of January.
    generator.SetOccurrences(-1);
    EXPECT_EQ(generator.GetEnd(), Date(2024, 2, 1));
    EXPECT_EQ(generator.GetOccurrences(), 31);
}

TEST(ExceptionGeneratorTest, ExceptionDaysInACalendar)
{
    Calendar calendar;
    // Replaces the round-the-clock default with a week of 5 * 8 = 40 hours. The calendar takes
    // over ownership.
    calendar.ResetGenerators(test::MakeEightToSixteenWeek());

    // Undefined spans leave every day as the week has it.
    auto unchanged = std::make_unique<ExceptionGenerator>();
    // The rule still hits every day, but undefined hours let those of the week show through,
    // whereas the non-working default would clear them.
    unchanged->ResetWorkTimeSpans();
    EXPECT_TRUE(unchanged->IsWorkingDefault());
    calendar.SetGenerator(std::move(unchanged), -1);
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 3, 4), Date(2024, 3, 11)), Hours(40));

    // Full-day Saturdays.
    auto saturdays = std::make_unique<ExceptionGenerator>();
    saturdays->SetWeekly(1, MakeFlags({SAT}));
    saturdays->SetFullWorkDay();
    EXPECT_TRUE(saturdays->IsFullDay());
    calendar.SetGenerator(std::move(saturdays), -1);
    // Monday 4 March to Monday 11 March holds one Saturday: 40 + 24 = 64 hours.
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 3, 4), Date(2024, 3, 11)), Hours(64));
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 9)));
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 10)));

    // A holiday on one Wednesday.
    auto holiday = std::make_unique<ExceptionGenerator>();
    holiday->SetBegin(Date(2024, 3, 6));
    // Begin has to be set before this call, because the end is worked out from it: one daily
    // occurrence from 6 March ends on the 7th.
    holiday->SetOccurrences(1);
    EXPECT_EQ(holiday->GetEnd(), Date(2024, 3, 7));
    calendar.SetGenerator(std::move(holiday), -1);
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 6)));
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 5)));
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 13)));
    // Passing -1 adds a generator to the earlier ones instead of replacing them: Saturday keeps
    // its 24 hours while Wednesday loses 8, so 64 - 8 = 56.
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 3, 4), Date(2024, 3, 11)), Hours(56));
}

TEST(ExceptionGeneratorTest, OccurrenceWithATimeOfDayKeepsTheMorning)
{
    Calendar calendar;  // work round the clock
    auto exception = std::make_unique<ExceptionGenerator>();
    // The time of day in begin carries over to each occurrence, which replaces the hours from noon
    // to midnight only. 3 January is therefore untouched, although the end falls at noon on that
    // day.
    exception->SetBegin(Date(2024, 1, 1, 12, 0, 0));
    exception->AddWorkTimeSpan(13 * 3600, 14 * 3600);
    exception->SetOccurrences(2);
    calendar.SetGenerator(std::move(exception), -1);
    // 00:00-12:00 from the week, 13:00-14:00 from the exception, on 1 and 2 January.
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 1, 1), Date(2024, 1, 2)), Hours(13));
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 1, 2), Date(2024, 1, 3)), Hours(13));
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 1, 3), Date(2024, 1, 4)), Hours(24));
    // 12:30 lies in the gap between the week's morning and the exception's hour, so work resumes
    // at 13:00.
    EXPECT_EQ(calendar.GetNextBeginOfWorkIfHoliday(Date(2024, 1, 1, 12, 30, 0)), Date(2024, 1, 1, 13, 0, 0));
}

TEST(ExceptionGeneratorTest, EqualityAndClone)
{
    ExceptionGenerator a;
    ExceptionGenerator b;
    EXPECT_TRUE(a.IsEqual(b));
    // Equality compares stored fields, even those the current repeat type does not use. SetDaily
    // leaves March in place, so b differs from a fresh generator, which holds January.
    b.SetYearly(March, 1);
    b.SetDaily(1);  // back to daily: the month still counts
    EXPECT_FALSE(a.IsEqual(b));
    a.SetYearly(March, 1);
    a.SetDaily(1);
    EXPECT_TRUE(a == b);

    b.SetFullWorkDay();
    EXPECT_FALSE(a.IsEqual(b));
    // Drops the full-day hours again, which brings both generators back to the same state.
    b.SetNonWorking();
    EXPECT_TRUE(a.IsEqual(b));
    b.SetName("x");
    EXPECT_FALSE(a.IsEqual(b));
    // A generator of another class compares unequal; it does not raise an error.
    EXPECT_FALSE(a.IsEqual(WorkWeekGenerator()));

    a.SetMonthly(2, 3, SUN);
    a.SetBegin(Date(2030, 1, 1));
    const auto clone = a.Clone();
    EXPECT_TRUE(clone->IsEqual(a));
    // Changing the source after cloning shows that the clone holds spans of its own.
    a.AddWorkTimeSpan(0, 3600);
    EXPECT_FALSE(clone->IsEqual(a));
}

}  // namespace
}  // namespace mw::date
