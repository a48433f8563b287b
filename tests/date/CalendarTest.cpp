/*
 * Checks the arithmetic of a working-time calendar: adding work to a date, measuring work between
 * dates, and finding work days, gaps and spans. A calendar holds an ordered list of generators
 * that say when work happens, and a later one overrides an earlier one on the days it defines.
 * Most cases use a week of Monday to Friday 08:00-16:00, so the expected values can be counted by
 * hand. Further tests cover edits to the list and the change signal they raise, copies, comparison
 * by resulting work time, and first queries from several threads at once.
 */
#include <atomic>
#include <latch>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "DateTestUtils.h"
#include "date/Calendar.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "signals/Signal.h"

namespace mw::date {
namespace {

using Spans = std::vector<std::pair<Date, Date>>;

using test::WithMicroseconds;

// Makes a day off that takes effect only on `day`. The occurrence limit matters: an
// ExceptionGenerator without any settings removes the work from all days, as CalendarWithoutWork
// shows. It has to stand after the week in the list to override it.
std::unique_ptr<ExceptionGenerator> MakeHoliday(const Date& day)
{
    auto holiday = std::make_unique<ExceptionGenerator>();
    holiday->SetBegin(day);
    holiday->SetOccurrences(1);
    return holiday;
}

// Serves both as the observer that a connection is tied to and as the tally that the connected
// lambda raises.
struct ChangeCounter : mw::signals::Observer {
    int count = 0;
};

/// Monday to Friday 08:00-16:00. 2024-03-01 is a Friday.
class EightToSixteenTest : public ::testing::Test {
protected:
    // Replaces the round-the-clock week of a new calendar, so that nothing but the 08:00-16:00
    // week decides.
    EightToSixteenTest() { m_calendar.ResetGenerators(test::MakeEightToSixteenWeek()); }

    Calendar m_calendar;
};

TEST(CalendarTest, NewCalendarWorksRoundTheClock)
{
    const Calendar calendar;
    ASSERT_EQ(calendar.GetGenerators().size(), 1u);
    EXPECT_TRUE(calendar.GetGenerators().front()->IsEqual(*WorkWeekGenerator::MakeDefault()));

    EXPECT_EQ(calendar.AddWorkTime(Date(2024, 3, 1, 10, 0, 0), Hours(5), START), Date(2024, 3, 1, 15, 0, 0));
    // 34 hours back is 10 hours to midnight and then the whole of 29 February. Without gaps in the
    // work, no jump over free time is involved.
    EXPECT_EQ(calendar.AddWorkTime(Date(2024, 3, 1, 10, 0, 0), Hours(-34), FINISH), Date(2024, 2, 29, 0, 0, 0));
    const Date from(2024, 3, 1, 10, 0, 0);
    const Date to(2031, 7, 9, 3, 4, 5);
    EXPECT_EQ(calendar.GetWorkTimeBetween(from, to), Seconds(to.ToTimeT() - from.ToTimeT()));
    // Swapped arguments give the same amount with a negative sign, not zero.
    EXPECT_EQ(calendar.GetWorkTimeBetween(to, from), Seconds(from.ToTimeT() - to.ToTimeT()));
    for (const Date& day : {Date::GetMinimum(), Date(2024, 3, 2), Date(2024, 3, 3), Date(2099, 12, 31)}) {
        EXPECT_TRUE(calendar.IsWorkDay(day)) << day;
    }
    EXPECT_TRUE(GetHolidays(calendar, from, to, Interval::Second, MON).empty());
    EXPECT_EQ(GetWorkSpans(calendar, from, to, Interval::Day, MON), (Spans{{from, to}}));
    // The span keeps the order of the arguments, so with the later date first the pair runs
    // backwards too.
    EXPECT_EQ(GetWorkSpans(calendar, to, from, Interval::Day, MON), (Spans{{to, from}}));
    EXPECT_EQ(calendar.GetWorkStartOfDay(Date(2024, 3, 2, 15, 0, 0)), Seconds(0));
}

TEST_F(EightToSixteenTest, AddWorkTime)
{
    struct Case {
        Date start;
        TimeDuration work;
        WorkTimeType type;
        Date expected;
    };
    const Date friday14(2024, 3, 1, 14, 0, 0);
    const Date monday8(2024, 3, 4, 8, 0, 0);
    const Date monday9(2024, 3, 4, 9, 0, 0);
    // The type matters only when the work ends exactly on the border of a span. Friday 14:00 plus
    // 2 hours uses up Friday: FINISH stays at 16:00, while START moves on to Monday 08:00. With 3
    // hours the end lies inside Monday, and both give 09:00. The same holds backwards: Monday
    // 09:00 minus 1 hour is Monday 08:00 for START and Friday 16:00 for FINISH.
    const Case cases[] = {
        {friday14, Hours(2), START, monday8},
        {friday14, Hours(2), FINISH, Date(2024, 3, 1, 16, 0, 0)},
        {friday14, Hours(3), START, monday9},
        {friday14, Hours(3), FINISH, monday9},
        {monday8, Hours(-1), FINISH, Date(2024, 3, 1, 15, 0, 0)},
        {monday8, Hours(-1), START, Date(2024, 3, 1, 15, 0, 0)},
        {monday9, Hours(-1), START, monday8},
        {monday9, Hours(-1), FINISH, Date(2024, 3, 1, 16, 0, 0)},
        {monday8, Hours(40), START, Date(2024, 3, 11, 8, 0, 0)},
        {monday8, Hours(40), FINISH, Date(2024, 3, 8, 16, 0, 0)},
        // a start inside a gap counts from the next span
        {Date(2024, 3, 2, 12, 0, 0), Hours(1), START, monday9},
        {Date(2024, 3, 2, 12, 0, 0), Hours(-1), START, Date(2024, 3, 1, 15, 0, 0)},
        {Date(2024, 3, 6, 7, 0, 0), Minutes(30), START, Date(2024, 3, 6, 8, 30, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_calendar.AddWorkTime(c.start, c.work, c.type), c.expected)
            << c.start << " + " << c.work << " type " << c.type;
    }
}

TEST_F(EightToSixteenTest, AddWorkTimeAcrossHolidays)
{
    // Index -1 appends, which puts the holidays behind the week so that they win on their days.
    m_calendar.SetGenerator(MakeHoliday(Date(2024, 3, 4)), -1);
    m_calendar.SetGenerator(MakeHoliday(Date(2024, 3, 6)), -1);
    const Date friday14(2024, 3, 1, 14, 0, 0);
    EXPECT_EQ(m_calendar.AddWorkTime(friday14, Hours(3), START), Date(2024, 3, 5, 9, 0, 0));
    // 10 hours are 2 on Friday and 8 on Tuesday, as Monday is off. The work is used up on Tuesday
    // at 16:00, which FINISH returns; START skips the free Wednesday and lands on Thursday 08:00.
    EXPECT_EQ(m_calendar.AddWorkTime(friday14, Hours(10), START), Date(2024, 3, 7, 8, 0, 0));
    EXPECT_EQ(m_calendar.AddWorkTime(friday14, Hours(10), FINISH), Date(2024, 3, 5, 16, 0, 0));
    // Backwards, one hour comes from Thursday and the other from Tuesday, again past the free
    // Wednesday.
    EXPECT_EQ(m_calendar.AddWorkTime(Date(2024, 3, 7, 9, 0, 0), Hours(-2), FINISH), Date(2024, 3, 5, 15, 0, 0));
    EXPECT_EQ(m_calendar.GetWorkTimeBetween(friday14, Date(2024, 3, 8, 10, 0, 0)), Hours(2 + 8 + 8 + 2));
}

TEST_F(EightToSixteenTest, AddWorkTimeCountsWholeSeconds)
{
    const Date start = WithMicroseconds(Date(2024, 3, 4, 10, 0, 0), 250'000);
    const TimeDuration fourHundredMs(boost::posix_time::milliseconds(400));
    // Work below one second counts as none, and the start comes back unchanged with its
    // microseconds.
    EXPECT_EQ(m_calendar.AddWorkTime(start, fourHundredMs, START), start);
    // The 1.5 seconds are cut to 1 and the start's 0.25 seconds are dropped, so the result is
    // 10:00:01 and not 10:00:01.75.
    EXPECT_EQ(m_calendar.AddWorkTime(start, TimeDuration(boost::posix_time::milliseconds(1500)), START),
              Date(2024, 3, 4, 10, 0, 1));
    // Negative work is cut towards zero: -1.5 seconds become -1. Rounding down to -2 would give
    // 09:59:58.
    EXPECT_EQ(m_calendar.AddWorkTime(start, -TimeDuration(boost::posix_time::milliseconds(1500)), START),
              Date(2024, 3, 4, 9, 59, 59));
}

TEST_F(EightToSixteenTest, InvalidInputsAndResultsOutsideTheRange)
{
    EXPECT_FALSE(m_calendar.AddWorkTime(Date(), Hours(1), START).IsValid());
    const Date start(2024, 3, 4, 10, 0, 0);
    EXPECT_EQ(m_calendar.AddWorkTime(start, TimeDuration(), START), start);
    // Only 4 hours of work are left on the last day of the range, so 8 do not fit and the result
    // is an invalid date, not one clamped to the end.
    EXPECT_FALSE(m_calendar.AddWorkTime(Date(2099, 12, 31, 12, 0, 0), Hours(8), START).IsValid());
    // 3 January 2000 is the first work day of the range, with one hour of work before 09:00, so
    // going back 2 hours leaves it.
    EXPECT_FALSE(m_calendar.AddWorkTime(Date(2000, 1, 3, 9, 0, 0), Hours(-2), START).IsValid());
    // At 40 hours a week, a million hours take 25,000 weeks, some 480 years, which is far past
    // 2099.
    EXPECT_FALSE(m_calendar.AddWorkTime(start, Hours(1e6), START).IsValid());
    EXPECT_FALSE(m_calendar.GetWorkTimeBetween(Date(), start).IsValid());
    EXPECT_FALSE(m_calendar.GetWorkTimeBetween(start, Date()).IsValid());
    EXPECT_FALSE(m_calendar.GetNextBeginOfWorkIfHoliday(Date()).IsValid());
}

TEST_F(EightToSixteenTest, WorkTimeBetween)
{
    struct Case {
        Date from;
        Date to;
        TimeDuration expected;
    };
    // The long cases can be checked by counting weeks. 4 March to 1 April is 4 weeks, or 20 days
    // of work. 2024 to 2028 has two leap years and 1827 days, exactly 261 weeks, which makes 261 *
    // 5 = 1305 days.
    const Case cases[] = {
        {Date(2024, 3, 1, 14, 0, 0), Date(2024, 3, 4, 10, 0, 0), Hours(4)},
        {Date(2024, 3, 4, 10, 0, 0), Date(2024, 3, 1, 14, 0, 0), Hours(-4)},
        {Date(2024, 3, 2), Date(2024, 3, 3, 23, 0, 0), Seconds(0)},
        {Date(2024, 3, 4), Date(2024, 4, 1), Hours(8 * 20)},
        {Date(2024, 3, 4, 8, 0, 0), Date(2024, 3, 4, 8, 0, 1), Seconds(1)},
        {Date(2024, 1, 1), Date(2029, 1, 1), Hours(8 * 1305)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_calendar.GetWorkTimeBetween(c.from, c.to), c.expected) << c.from << " .. " << c.to;
        EXPECT_EQ(m_calendar.GetWorkDuration(c.from, c.to), c.expected);
    }
}

// AS2WS turns a time in seconds into the count of work seconds up to it, and WS2AS goes back. The
// count stands still during a gap, so Friday 16:00, Saturday noon and Monday 08:00 share one
// value. On the way back that value fits both ends of the gap, and the type picks one: START its
// end, FINISH its beginning.
TEST_F(EightToSixteenTest, SecondsInAGapCountTheWorkBeforeIt)
{
    const TimeType friday16 = Date(2024, 3, 1, 16, 0, 0).ToTimeT();
    const TimeType saturdayNoon = Date(2024, 3, 2, 12, 0, 0).ToTimeT();
    const TimeType monday8 = Date(2024, 3, 4, 8, 0, 0).ToTimeT();
    const TimeType work = m_calendar.AS2WS(friday16);
    EXPECT_EQ(m_calendar.AS2WS(saturdayNoon), work);
    EXPECT_EQ(m_calendar.AS2WS(monday8), work);
    EXPECT_EQ(m_calendar.AS2WS(monday8 + 1), work + 1);
    EXPECT_EQ(m_calendar.AS2WS(friday16 - 1), work - 1);
    EXPECT_EQ(m_calendar.WS2AS(work, START), monday8);
    EXPECT_EQ(m_calendar.WS2AS(work, FINISH), friday16);
    // One minute earlier the count belongs to a single moment inside Friday, so the type makes no
    // difference.
    EXPECT_EQ(m_calendar.WS2AS(work - 60, START), friday16 - 60);
    EXPECT_EQ(m_calendar.WS2AS(work - 60, FINISH), friday16 - 60);
    // Before 1970 and after BIG_TIME every second is work.
    EXPECT_EQ(m_calendar.AS2WS(-100), -100);
    EXPECT_EQ(m_calendar.AS2WS(Calendar::BIG_TIME + 5) - m_calendar.AS2WS(Calendar::BIG_TIME), 5);
}

TEST_F(EightToSixteenTest, NextBeginAndPreviousEndOfWork)
{
    struct Case {
        Date date;
        Date nextBegin;
        Date previousEnd;
    };
    const Date friday16(2024, 3, 1, 16, 0, 0);
    const Date monday8(2024, 3, 4, 8, 0, 0);
    // The borders of a gap are treated differently by the two queries. Friday 16:00 already counts
    // as free when looking for the next begin, but is itself the previous end; Monday 08:00 is its
    // own next begin, but has Friday 16:00 as its previous end. A second inside the work on either
    // side, the date comes back unchanged.
    const Case cases[] = {
        {friday16, monday8, friday16},
        {monday8, monday8, friday16},
        {Date(2024, 3, 2, 12, 0, 0), monday8, friday16},
        {Date(2024, 3, 1, 12, 0, 0), Date(2024, 3, 1, 12, 0, 0), Date(2024, 3, 1, 12, 0, 0)},
        {Date(2024, 3, 1, 15, 59, 59), Date(2024, 3, 1, 15, 59, 59), Date(2024, 3, 1, 15, 59, 59)},
        {Date(2024, 3, 4, 8, 0, 1), Date(2024, 3, 4, 8, 0, 1), Date(2024, 3, 4, 8, 0, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_calendar.GetNextBeginOfWorkIfHoliday(c.date), c.nextBegin) << c.date;
        EXPECT_EQ(m_calendar.GetPreviousEndOfWorkIfHoliday(c.date), c.previousEnd) << c.date;
    }
    // Before the first work of the range (2000-01-01 is a Saturday) there is no previous end.
    EXPECT_FALSE(m_calendar.GetPreviousEndOfWorkIfHoliday(Date(2000, 1, 2)).IsValid());
    EXPECT_EQ(m_calendar.GetNextBeginOfWorkIfHoliday(Date(2000, 1, 2)), Date(2000, 1, 3, 8, 0, 0));
    // 2099-12-31 is a Thursday: no work follows its end.
    EXPECT_FALSE(m_calendar.GetNextBeginOfWorkIfHoliday(Date(2099, 12, 31, 17, 0, 0)).IsValid());
}

TEST(CalendarTest, CalendarWithoutWork)
{
    Calendar calendar;
    // Work can be missing in two ways: here an unlimited exception overrides the default week, and
    // below the list is empty. Both must answer alike. Searches for work give an invalid date or
    // no value, while measuring work gives a valid zero.
    calendar.SetGenerator(std::make_unique<ExceptionGenerator>(), -1);
    Calendar empty;
    empty.ClearGenerators();
    for (const Calendar* c : {&calendar, &empty}) {
        EXPECT_FALSE(c->IsWorkDay(Date(2024, 3, 4)));
        EXPECT_FALSE(c->IsWorkDay(Date::GetMinimum()));
        EXPECT_FALSE(c->GetNextBeginOfWorkIfHoliday(Date(2024, 3, 4)).IsValid());
        EXPECT_FALSE(c->GetPreviousEndOfWorkIfHoliday(Date(2024, 3, 4)).IsValid());
        EXPECT_FALSE(c->AddWorkTime(Date(2024, 3, 4), Hours(1), START).IsValid());
        EXPECT_FALSE(c->AddWorkTime(Date(2024, 3, 4), Hours(-1), START).IsValid());
        EXPECT_EQ(c->GetWorkTimeBetween(Date(2024, 3, 4), Date(2030, 1, 1)), Seconds(0));
        EXPECT_FALSE(c->GetWorkStartOfDay(Date(2024, 3, 4)).has_value());
        const Date from(2024, 3, 4, 10, 0, 0), to(2024, 3, 9);
        // The whole range comes back as one free span with its exact ends, not cut up by day.
        EXPECT_EQ(GetHolidays(*c, from, to, Interval::Second, MON), (Spans{{from, to}}));
        EXPECT_TRUE(GetWorkSpans(*c, from, to, Interval::Second, MON).empty());
    }
}

TEST_F(EightToSixteenTest, WorkDaysAndWorkStarts)
{
    // The time of day plays no part: 23:00 on a Friday is outside the working hours, but the day
    // has work.
    EXPECT_TRUE(m_calendar.IsWorkDay(Date(2024, 3, 1, 23, 0, 0)));
    EXPECT_FALSE(m_calendar.IsWorkDay(Date(2024, 3, 2, 10, 0, 0)));
    EXPECT_TRUE(m_calendar.IsWorkDay(Date(2099, 12, 31)));
    // The result is the offset of the first work from midnight, whatever the time asked for.
    EXPECT_EQ(m_calendar.GetWorkStartOfDay(Date(2024, 3, 6, 18, 0, 0)), Hours(8));
    EXPECT_FALSE(m_calendar.GetWorkStartOfDay(Date(2024, 3, 2)).has_value());

    auto late = test::MakeEightToSixteenWeek();
    // The old Tuesday hours have to go first, or 08:00 would remain the start of the day.
    late->ClearWorkTimeSpans(TUE);
    // The span is in seconds from midnight: 84,600 is 23:30, and 86,400 is the end of the day.
    // Half an hour at the very end must still be found and make Tuesday a work day.
    late->AddWorkTimeSpan(TUE, 23 * 3600 + 1800, 86'400);
    m_calendar.ResetGenerators(std::move(late));
    EXPECT_EQ(m_calendar.GetWorkStartOfDay(Date(2024, 3, 5)), Minutes(23 * 60 + 30));
    EXPECT_TRUE(m_calendar.IsWorkDay(Date(2024, 3, 5)));
}

TEST_F(EightToSixteenTest, HolidaysAtDayResolution)
{
    const Date from(2024, 3, 6, 12, 0, 0);
    const Date to(2024, 3, 20, 12, 0, 0);
    // The 16 free hours of a night are shorter than a day and vanish. A weekend is reported by
    // whole days, Saturday 00:00 to Monday 00:00, although the work stops on Friday at 16:00 and
    // resumes on Monday at 08:00.
    EXPECT_EQ(GetHolidays(m_calendar, from, to, Interval::Day, MON),
              (Spans{{Date(2024, 3, 9), Date(2024, 3, 11)}, {Date(2024, 3, 16), Date(2024, 3, 18)}}));
    // The work spans fill what the holidays leave, so the two lists together cover the range
    // without overlap.
    EXPECT_EQ(GetWorkSpans(m_calendar, from, to, Interval::Day, MON),
              (Spans{{from, Date(2024, 3, 9)}, {Date(2024, 3, 11), Date(2024, 3, 16)}, {Date(2024, 3, 18), to}}));
    EXPECT_EQ(GetMergedHolidays(m_calendar, from, to, Interval::Day, MON),
              GetWorkSpans(m_calendar, from, to, Interval::Day, MON));

    // Clipped to [from, to], from inside the weekend.
    const Date saturday(2024, 3, 9, 12, 0, 0);
    const Date sunday(2024, 3, 10, 12, 0, 0);
    EXPECT_EQ(GetHolidays(m_calendar, saturday, sunday, Interval::Day, MON), (Spans{{saturday, sunday}}));
    EXPECT_TRUE(GetWorkSpans(m_calendar, saturday, sunday, Interval::Day, MON).empty());
    EXPECT_EQ(GetWorkSpans(m_calendar, saturday, Date(2024, 3, 13), Interval::Day, MON),
              (Spans{{Date(2024, 3, 11), Date(2024, 3, 13)}}));

    // At week resolution a weekend is shorter than the interval and disappears.
    EXPECT_TRUE(GetHolidays(m_calendar, from, to, Interval::Week, MON).empty());
}

TEST_F(EightToSixteenTest, HolidaysAtSecondResolutionAreTheExactGaps)
{
    const Date from(2024, 3, 6, 12, 0, 0);
    const Date to(2024, 3, 20, 12, 0, 0);
    // Builds a free span from 16:00 on one day to 08:00 on another. Over a weekend the days are
    // three apart, as in 8 to 11.
    const auto gap = [](int day, int nextDay) {
        return std::make_pair(Date(2024, 3, day, 16, 0, 0), Date(2024, 3, nextDay, 8, 0, 0));
    };
    EXPECT_EQ(GetHolidays(m_calendar, from, to, Interval::Second, MON),
              (Spans{gap(6, 7), gap(7, 8), gap(8, 11), gap(11, 12), gap(12, 13), gap(13, 14), gap(14, 15),
                     gap(15, 18), gap(18, 19), gap(19, 20)}));
    // A start inside a gap takes the gap from its start, clipped to `from`.
    const Date night(2024, 3, 6, 20, 0, 0);
    EXPECT_EQ(GetHolidays(m_calendar, night, Date(2024, 3, 7, 12, 0, 0), Interval::Second, MON),
              (Spans{{night, Date(2024, 3, 7, 8, 0, 0)}}));
    EXPECT_EQ(GetWorkSpans(m_calendar, night, Date(2024, 3, 7, 12, 0, 0), Interval::Second, MON),
              (Spans{{Date(2024, 3, 7, 8, 0, 0), Date(2024, 3, 7, 12, 0, 0)}}));
    // Up to the end of the range.
    EXPECT_EQ(GetHolidays(m_calendar, Date(2099, 12, 31, 10, 0, 0), Date::GetMaximum(), Interval::Second, MON),
              (Spans{{Date(2099, 12, 31, 16, 0, 0), Date::GetMaximum()}}));
}

TEST(CalendarTest, LaterGeneratorsOverrideTheDaysTheyDefine)
{
    Calendar calendar;
    // This week defines Sunday only. The other days stay undefined in it, so they keep the
    // round-the-clock work of the generator before it: 3 to 10 March holds 6 * 24 hours.
    auto noSundays = std::make_unique<WorkWeekGenerator>();
    noSundays->SetNonWorkDay(SUN);
    calendar.SetGenerator(std::move(noSundays), -1);
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 3)));
    for (int day = 4; day <= 9; ++day) {
        EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, day))) << day;
    }
    EXPECT_EQ(calendar.GetWorkTimeBetween(Date(2024, 3, 3), Date(2024, 3, 10)), Hours(6 * 24));

    // The same generators in the other order: the full week wins everywhere.
    auto first = calendar.GetGenerators().front().get();
    // The default week defines all seven days, so once it comes last nothing of the Sunday rule
    // remains visible.
    calendar.MoveGenerator(first, 1);
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 3)));
}

TEST(CalendarTest, GeneratorListOperations)
{
    Calendar calendar;
    ChangeCounter counter;
    calendar.changed.Connect(counter, [&counter] { ++counter.count; });

    // The calendar already holds an equal default week, so the reset changes nothing and must not
    // raise the signal.
    calendar.ResetGenerators(WorkWeekGenerator::MakeDefault());
    EXPECT_EQ(counter.count, 0);
    calendar.ResetGenerators(test::MakeEightToSixteenWeek());
    EXPECT_EQ(counter.count, 1);
    ASSERT_EQ(calendar.GetGenerators().size(), 1u);
    const Generator* week = calendar.GetGenerators()[0].get();
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 2)));

    auto holiday = MakeHoliday(Date(2024, 3, 4));
    // The address is kept before the move empties `holiday`. Generators are identified by address
    // in the list, and the same object must still be there after the moves.
    const Generator* holidayPointer = holiday.get();
    calendar.SetGenerator(std::move(holiday), 0);
    EXPECT_EQ(counter.count, 2);
    ASSERT_EQ(calendar.GetGenerators().size(), 2u);
    EXPECT_EQ(calendar.GetGenerators()[0].get(), holidayPointer);
    EXPECT_EQ(calendar.GetGenerators()[1].get(), week);
    // First in the list, the holiday is overridden by the week.
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 4)));

    calendar.MoveGenerator(holidayPointer, 1);
    EXPECT_EQ(counter.count, 3);
    EXPECT_EQ(calendar.GetGenerators()[1].get(), holidayPointer);
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 4)));

    calendar.MoveGenerator(holidayPointer, 1);   // already there
    calendar.MoveGenerator(holidayPointer, 2);   // outside the list
    calendar.MoveGenerator(holidayPointer, -1);  // outside the list
    const WorkWeekGenerator stranger;
    calendar.MoveGenerator(&stranger, 0);
    calendar.RemoveGenerator(&stranger);
    // None of the five calls above changed the list, and a call without effect raises no signal.
    EXPECT_EQ(counter.count, 3);

    // Index 7 is past the end of the list, yet the generator is accepted and counts as a change.
    calendar.SetGenerator(MakeHoliday(Date(2024, 3, 5)), 7);
    calendar.SetGenerator(MakeHoliday(Date(2024, 3, 6)), -1);
    EXPECT_EQ(counter.count, 5);
    ASSERT_EQ(calendar.GetGenerators().size(), 4u);
    EXPECT_EQ(calendar.GetGenerators()[3]->GetBegin(), Date(2024, 3, 6));
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 6)));

    calendar.RemoveGenerator(calendar.GetGenerators()[3].get());
    EXPECT_EQ(counter.count, 6);
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 6)));

    Calendar other;
    // Takes over the list of `other`: its single default week replaces the three generators left
    // here. The whole exchange raises one signal, not one per generator.
    calendar.CopyGenerators(other);
    EXPECT_EQ(counter.count, 7);
    ASSERT_EQ(calendar.GetGenerators().size(), 1u);
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 2)));

    calendar.ClearGenerators();
    EXPECT_EQ(counter.count, 8);
    // Clearing an empty list is no change, so the count stays at 8.
    calendar.ClearGenerators();
    EXPECT_EQ(counter.count, 8);
    EXPECT_FALSE(calendar.IsWorkDay(Date(2024, 3, 4)));

    {
        // Blocking holds back the signal, not the change: the new week applies, and the count is
        // still 8 after the block has ended, so nothing is delivered late.
        mw::signals::ScopedBlock block(calendar.changed);
        calendar.ResetGenerators(WorkWeekGenerator::MakeDefault());
    }
    EXPECT_EQ(counter.count, 8);
    EXPECT_TRUE(calendar.IsWorkDay(Date(2024, 3, 2)));
}

TEST(CalendarTest, CopiesAnswerAlikeAndStandAlone)
{
    Calendar original;
    original.ResetGenerators(test::MakeEightToSixteenWeek());
    original.SetGenerator(MakeHoliday(Date(2024, 3, 4)), -1);
    ChangeCounter counter;
    original.changed.Connect(counter, [&counter] { ++counter.count; });

    // One copy is taken before the original has answered a query and one after it. The result of
    // IsWorkDay is ignored; the call is there so that anything a query leaves behind in the
    // original takes part in the second copy.
    const Calendar unbuilt(original);
    original.IsWorkDay(Date(2024, 3, 1));
    Calendar built(original);
    // The cast gives both list elements one type, which the loop needs to deduce the list.
    for (const Calendar* copy : {&unbuilt, static_cast<const Calendar*>(&built)}) {
        EXPECT_EQ(copy->changed.GetConnectionCount(), 0u);
        ASSERT_EQ(copy->GetGenerators().size(), 2u);
        // A copy owns generators of its own, and the observers of the original are not connected
        // to it. Clearing `built` below must therefore neither raise the counter nor change the
        // original's answers.
        EXPECT_NE(copy->GetGenerators()[0].get(), original.GetGenerators()[0].get());
        EXPECT_EQ(copy->AddWorkTime(Date(2024, 3, 1, 14, 0, 0), Hours(3), START), Date(2024, 3, 5, 9, 0, 0));
        EXPECT_EQ(copy->GetWorkTimeBetween(Date(2024, 1, 1), Date(2025, 1, 1)),
                  original.GetWorkTimeBetween(Date(2024, 1, 1), Date(2025, 1, 1)));
    }
    built.ClearGenerators();
    EXPECT_EQ(counter.count, 0);
    EXPECT_FALSE(built.IsWorkDay(Date(2024, 3, 1)));
    EXPECT_TRUE(original.IsWorkDay(Date(2024, 3, 1)));
}

TEST(CalendarTest, SameWorkTimeWhateverGeneratorsGiveIt)
{
    // Builds a calendar from clones, so `generators` keeps its own objects. Clearing first removes
    // the default week, which would otherwise supply round-the-clock work on days the list leaves
    // undefined.
    const auto make = [](const std::vector<std::unique_ptr<Generator>>& generators) {
        auto calendar = std::make_unique<Calendar>();
        calendar->ClearGenerators();
        for (const auto& generator : generators) {
            calendar->SetGenerator(generator->Clone(), -1);
        }
        return calendar;
    };
    std::vector<std::unique_ptr<Generator>> office;
    office.push_back(WorkWeekGenerator::MakeOfficeWeek());
    // The same week under another name, and as two weeks of which the second adds Friday.
    std::vector<std::unique_ptr<Generator>> renamed;
    renamed.push_back(WorkWeekGenerator::MakeOfficeWeek());
    renamed.front()->SetName("Default");
    std::vector<std::unique_ptr<Generator>> split;
    auto monToThu = WorkWeekGenerator::MakeOfficeWeek();
    // Friday is defined as free here, and the second week then overrides it with 08:00-12:00 and
    // 13:00-17:00.
    monToThu->SetNonWorkDay(FRI);
    split.push_back(std::move(monToThu));
    auto friday = std::make_unique<WorkWeekGenerator>();
    friday->AddWorkTimeSpan(FRI, 8 * 3600, 12 * 3600);
    friday->AddWorkTimeSpan(FRI, 13 * 3600, 17 * 3600);
    split.push_back(std::move(friday));
    // One holiday more, and a whole hour less each day.
    std::vector<std::unique_ptr<Generator>> holiday;
    holiday.push_back(WorkWeekGenerator::MakeOfficeWeek());
    holiday.push_back(MakeHoliday(Date(2024, 3, 4)));
    std::vector<std::unique_ptr<Generator>> shorter;
    auto week = std::make_unique<WorkWeekGenerator>();
    for (const WeekDay day : {MON, TUE, WED, THU, FRI}) {
        // One span of 8 hours without a break, unlike the Friday above with 4 + 4 hours around
        // noon. Calendars with an equal number of hours on a day still differ when the hours lie
        // elsewhere.
        week->AddWorkTimeSpan(day, 8 * 3600, 16 * 3600);
    }
    week->SetNonWorkDay(SAT);
    week->SetNonWorkDay(SUN);
    shorter.push_back(std::move(week));

    const auto base = make(office);
    EXPECT_TRUE(base->HasSameWorkTime(*base));
    EXPECT_TRUE(base->HasSameWorkTime(*make(renamed)));
    EXPECT_TRUE(make(split)->HasSameWorkTime(*base));
    EXPECT_FALSE(base->HasSameWorkTime(*make(holiday)));
    EXPECT_FALSE(make(holiday)->HasSameWorkTime(*base));
    EXPECT_FALSE(base->HasSameWorkTime(*make(shorter)));
    EXPECT_FALSE(base->HasSameWorkTime(Calendar()));
    EXPECT_TRUE(Calendar().HasSameWorkTime(Calendar()));
}

/// An office week with a holiday on the first Monday of every month and on 25 December.
void MakeBusyCalendar(Calendar& calendar)
{
    calendar.ResetGenerators(WorkWeekGenerator::MakeOfficeWeek());
    // Both exceptions are appended after the office week so that they override it, and neither
    // gets an occurrence limit.
    auto firstMonday = std::make_unique<ExceptionGenerator>();
    firstMonday->SetMonthly(1, 1, MON);
    calendar.SetGenerator(std::move(firstMonday), -1);
    auto christmas = std::make_unique<ExceptionGenerator>();
    christmas->SetYearly(December, 25);
    calendar.SetGenerator(std::move(christmas), -1);
}

// Answers worked out on one thread are compared with those of eight threads that share a calendar
// nobody has queried before. Concurrent first queries must neither disturb each other nor change a
// result.
TEST(CalendarTest, FreshCalendarQueriedFromManyThreads)
{
    struct Query {
        Date start;
        TimeDuration work;
        Date expectedEnd;
        TimeDuration expectedBetween;
    };
    Calendar reference;
    MakeBusyCalendar(reference);
    std::vector<Query> queries;
    for (int i = 0; i < 200; ++i) {
        // Days stop at 28 so that each date exists in its month, and years stop at 2097 so that up
        // to 400 hours of work, about ten weeks, end before the range does.
        const Date start(2001 + i % 97, 1 + i % 12, 1 + i % 28, i % 24, 0, 0);
        const TimeDuration work = Hours(1 + (i * 37) % 400);
        const Date end = reference.AddWorkTime(start, work, i % 2 == 0 ? START : FINISH);
        queries.push_back({start, work, end, reference.GetWorkTimeBetween(start, end)});
    }
    // The answers were worked out once on this thread; spot-check them against the rules.
    EXPECT_FALSE(reference.IsWorkDay(Date(2024, 3, 4)));  // first Monday of March
    EXPECT_FALSE(reference.IsWorkDay(Date(2024, 12, 25)));
    EXPECT_TRUE(reference.IsWorkDay(Date(2024, 3, 11)));

    constexpr int kThreads = 8;
    for (int round = 0; round < 3; ++round) {
        Calendar calendar;
        // Each round needs a new calendar, because only its first queries meet it in the untouched
        // state.
        MakeBusyCalendar(calendar);
        // Holds the threads back until all have started, so that their first queries fall
        // together. The count has to match the number of threads, or they would wait forever.
        std::latch start(kThreads);
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // `t` is captured by value because the loop goes on changing it. The rest is captured
            // by reference and outlives the threads, which are joined before the round ends.
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                for (std::size_t q = 0; q < queries.size(); ++q) {
                    // Each thread starts 25 queries after the one before and wraps around, so
                    // thread 7 begins at 175 and all 200 queries are still asked once per thread.
                    const auto& query = queries[(q + static_cast<std::size_t>(t) * 25) % queries.size()];
                    // The place in the unshifted list is needed to repeat the choice of type made
                    // for the reference: START for even places, FINISH for odd ones.
                    const auto index = &query - queries.data();
                    const Date end = calendar.AddWorkTime(query.start, query.work, index % 2 == 0 ? START : FINISH);
                    const TimeDuration between = calendar.GetWorkTimeBetween(query.start, end);
                    if (end != query.expectedEnd || between != query.expectedBetween) {
                        ++mismatches;
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(mismatches.load(), 0) << "round " << round;
    }
}

}  // namespace
}  // namespace mw::date
