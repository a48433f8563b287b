/*
 * Checks a weekly pattern of work spans, from editing single days to writing them into a set of
 * absolute time intervals. Days are edited in seconds since midnight, and each day is undefined,
 * free, or holds spans; that state decides whether generation leaves a day of the set alone or
 * replaces it. The begin and end dates bound the generated days and are kept in order when either
 * is set. The helpers turn spans and sets into plain pairs so that whole results can be compared
 * at once.
 */
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "DateTestUtils.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"

namespace mw::date {
namespace {

using Set = Generator::ASIntervals;
using test::GetDateErrorCode;

// The day must be defined, since value() is taken without a check. first and last_next give a
// half-open pair whatever bounds the interval type uses, so 08:00-17:00 reads {28800, 61200}.
std::vector<std::pair<int, int>> ToPairs(const WorkWeekGenerator::OptionalWorkTimeSpans& spans)
{
    std::vector<std::pair<int, int>> pairs;
    for (const auto& span : spans.value()) {
        pairs.emplace_back(boost::icl::first(span), boost::icl::last_next(span));
    }
    return pairs;
}

std::vector<std::pair<TimeType, TimeType>> ToPairs(const Set& set)
{
    std::vector<std::pair<TimeType, TimeType>> pairs;
    for (const auto& interval : set) {
        pairs.emplace_back(interval.lower(), interval.upper());
    }
    return pairs;
}

TimeType At(int year, int month, int day, int hour = 0)
{
    return Date(year, month, day, hour, 0, 0).ToTimeT();
}

using Pairs = std::vector<std::pair<int, int>>;

TEST(WorkWeekGeneratorTest, SpansMergeAndClamp)
{
    WorkWeekGenerator week;
    EXPECT_TRUE(week.IsUndefinedDay(MON));
    // 28,800 is 08:00, 43,200 is 12:00 and 61,200 is 17:00. The two spans only touch at noon, yet
    // they must join into one.
    week.AddWorkTimeSpan(MON, 28'800, 43'200);
    week.AddWorkTimeSpan(MON, 43'200, 61'200);
    EXPECT_EQ(ToPairs(week.GetWorkTimeSpans(MON)), (Pairs{{28'800, 61'200}}));

    // Both ends are outside the day and are cut to 0 and 86,400, which makes the day a full work
    // day.
    week.AddWorkTimeSpan(WED, -100, 90'000);
    EXPECT_EQ(ToPairs(week.GetWorkTimeSpans(WED)), (Pairs{{0, 86'400}}));
    EXPECT_TRUE(week.IsFullWorkDay(WED));

    // A span that ends before it begins adds no work time but still defines the day, so Tuesday
    // turns from undefined to free.
    week.AddWorkTimeSpan(TUE, 50'000, 40'000);
    EXPECT_TRUE(week.IsNonWorkDay(TUE));
    EXPECT_FALSE(week.IsUndefinedDay(TUE));

    // An empty span added to a day that has work leaves its spans as they are.
    week.AddWorkTimeSpan(MON, 0, 0);
    EXPECT_EQ(ToPairs(week.GetWorkTimeSpans(MON)), (Pairs{{28'800, 61'200}}));

    // Cutting 12:00-13:00 out of 08:00-17:00 splits the span in two.
    week.RemoveWorkTimeSpan(MON, 43'200, 46'800);
    EXPECT_EQ(ToPairs(week.GetWorkTimeSpans(MON)), (Pairs{{28'800, 43'200}, {46'800, 61'200}}));
    // Removing time from an undefined day must not define it; otherwise Thursday would become a
    // free day and override other generators.
    week.RemoveWorkTimeSpan(THU, 0, 86'400);
    EXPECT_TRUE(week.IsUndefinedDay(THU));

    week.SetNonWorkDay(WED);
    EXPECT_TRUE(week.IsNonWorkDay(WED));
    week.SetFullWorkDay(MON);
    EXPECT_EQ(ToPairs(week.GetWorkTimeSpans(MON)), (Pairs{{0, 86'400}}));
    // Clearing returns the day to undefined, which is neither free nor full.
    week.ClearWorkTimeSpans(MON);
    EXPECT_TRUE(week.IsUndefinedDay(MON));
    EXPECT_FALSE(week.IsNonWorkDay(MON));
    EXPECT_FALSE(week.IsFullWorkDay(MON));
    EXPECT_THROW(week.AddWorkTimeSpan(WEEKDAY_MAX, 0, 10), std::runtime_error);
}

TEST(WorkWeekGeneratorTest, Factories)
{
    const auto office = WorkWeekGenerator::MakeOfficeWeek();
    for (WeekDay day : {MON, TUE, WED, THU, FRI}) {
        EXPECT_EQ(ToPairs(office->GetWorkTimeSpans(day)), (Pairs{{28'800, 43'200}, {46'800, 61'200}}));
    }
    // The weekend is defined as free, not left undefined, so it also removes work time already in
    // a set.
    EXPECT_TRUE(office->IsNonWorkDay(SAT));
    EXPECT_TRUE(office->IsNonWorkDay(SUN));

    const auto full = WorkWeekGenerator::MakeDefault();
    // The loop relies on the weekday values running without gaps from SUN to SAT.
    for (int day = SUN; day <= SAT; ++day) {
        EXPECT_TRUE(full->IsFullWorkDay(static_cast<WeekDay>(day)));
    }
    EXPECT_TRUE(full->GetName().empty());
    EXPECT_EQ(full->GetBegin(), Date::GetMinimum());
    EXPECT_EQ(full->GetEnd(), Date::GetMaximum());
    EXPECT_TRUE(*full == *WorkWeekGenerator::Make24HourWorkWeek());
}

TEST(WorkWeekGeneratorTest, GeneratesWholeDaysOfItsRange)
{
    auto week = WorkWeekGenerator::MakeDefault();
    week->SetBegin(Date(2024, 1, 1));
    // The end is exclusive: midnight of 1 February leaves that day out.
    week->SetEnd(Date(2024, 2, 1));
    const TimeType from = Date::GetMinimum().ToTimeT();
    const TimeType to = Date::GetMaximum().ToTimeT();
    Set set;
    week->GenerateIntervals(set, from, to);
    EXPECT_EQ(ToPairs(set), (std::vector<std::pair<TimeType, TimeType>>{{At(2024, 1, 1), At(2024, 2, 1)}}));

    // An end one second after midnight takes in its own day; a begin with a time of day
    // still gives its whole day.
    week->SetEnd(Date(2024, 2, 1, 0, 0, 1));
    week->SetBegin(Date(2024, 1, 1, 12, 0, 0));
    Set longer;
    week->GenerateIntervals(longer, from, to);
    EXPECT_EQ(ToPairs(longer), (std::vector<std::pair<TimeType, TimeType>>{{At(2024, 1, 1), At(2024, 2, 2)}}));

    // The range given by the caller limits the days too.
    Set limited;
    // The limits are widened to whole days in the same way: 06:00 on 10 January gives that day
    // from midnight, while midnight on the 12th adds nothing of the 12th.
    week->GenerateIntervals(limited, At(2024, 1, 10, 6), At(2024, 1, 12));
    EXPECT_EQ(ToPairs(limited), (std::vector<std::pair<TimeType, TimeType>>{{At(2024, 1, 10), At(2024, 1, 12)}}));
}

TEST(WorkWeekGeneratorTest, DefinedDaysReplaceAndUndefinedDaysKeep)
{
    // 2024-03-03 is a Sunday.
    Set set;
    // The set starts as unbroken work, so what the week takes away shows up as gaps.
    set += Set::interval_type(At(2024, 3, 1), At(2024, 3, 11));
    WorkWeekGenerator week;
    week.SetNonWorkDay(SUN);
    week.AddWorkTimeSpan(WED, 8 * 3600, 16 * 3600);
    week.SetBegin(Date(2024, 3, 1));
    week.SetEnd(Date(2024, 3, 11));
    week.GenerateIntervals(set, Date::GetMinimum().ToTimeT(), Date::GetMaximum().ToTimeT());
    // Sundays 3 and 10 March are cut out, Wednesday the 6th shrinks to 08:00-16:00, and the
    // undefined days keep the work that was there.
    EXPECT_EQ(ToPairs(set), (std::vector<std::pair<TimeType, TimeType>>{
                                {At(2024, 3, 1), At(2024, 3, 3)},
                                {At(2024, 3, 4), At(2024, 3, 6)},
                                {At(2024, 3, 6, 8), At(2024, 3, 6, 16)},
                                {At(2024, 3, 7), At(2024, 3, 10)},
                            }));
}

TEST(WorkWeekGeneratorTest, RangeKeepsBeginBeforeEnd)
{
    WorkWeekGenerator week;
    week.SetBegin(Date(2024, 5, 1));
    // An end before the begin is accepted and pulls the begin to one day before it.
    week.SetEnd(Date(2024, 1, 1));
    EXPECT_EQ(week.GetEnd(), Date(2024, 1, 1));
    EXPECT_EQ(week.GetBegin(), Date(2023, 12, 31));

    // The other way round, a begin after the end pushes the end to one day later at the same time
    // of day.
    week.SetBegin(Date(2024, 6, 1, 10, 0, 0));
    EXPECT_EQ(week.GetEnd(), Date(2024, 6, 2, 10, 0, 0));

    // A default-constructed date is refused before anything changes, so both ends keep their
    // values.
    EXPECT_EQ(GetDateErrorCode([&week] { week.SetBegin(Date()); }), ExceptionCode::INVALID_DATE);
    EXPECT_EQ(GetDateErrorCode([&week] { week.SetEnd(Date()); }), ExceptionCode::INVALID_DATE);
    EXPECT_EQ(week.GetBegin(), Date(2024, 6, 1, 10, 0, 0));
    EXPECT_EQ(week.GetEnd(), Date(2024, 6, 2, 10, 0, 0));

    // The end would move past 2099: the begin is set, the end keeps its value.
    EXPECT_EQ(GetDateErrorCode([&week] { week.SetBegin(Date(2099, 12, 31, 1, 0, 0)); }),
              ExceptionCode::DATE_OUT_OF_RANGE);
    EXPECT_EQ(week.GetBegin(), Date(2099, 12, 31, 1, 0, 0));
    EXPECT_EQ(week.GetEnd(), Date(2024, 6, 2, 10, 0, 0));
}

TEST(WorkWeekGeneratorTest, EqualityAndClone)
{
    WorkWeekGenerator a;
    WorkWeekGenerator b;
    EXPECT_TRUE(a.IsEqual(b));
    // The name takes part in the comparison, not just the days.
    b.SetName("office");
    EXPECT_FALSE(a.IsEqual(b));
    b.SetName("");
    b.SetNonWorkDay(SAT);
    EXPECT_FALSE(a.IsEqual(b));
    // An empty span on an undefined day gives the same state as SetNonWorkDay, so the weeks are
    // equal again.
    a.AddWorkTimeSpan(SAT, 0, 0);
    EXPECT_TRUE(a.IsEqual(b));
    a.SetEnd(Date(2050, 1, 1));
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.IsEqual(ExceptionGenerator()));

    const auto clone = a.Clone();
    EXPECT_TRUE(clone->IsEqual(a));
    // The clone holds its own days: a later change to the source must not reach it.
    a.SetFullWorkDay(MON);
    EXPECT_FALSE(clone->IsEqual(a));
    EXPECT_NE(dynamic_cast<WorkWeekGenerator*>(clone.get()), nullptr);
}

}  // namespace
}  // namespace mw::date
