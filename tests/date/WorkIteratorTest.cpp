/*
 * Steps a work iterator back and forth across the points where a calendar changes between work and
 * free time, and compares the date it stands on with its flags. The fixture loads its calendar
 * with a plain week before each test, and iterators are built from a date and that calendar. The
 * last test uses a calendar without loaded generators instead, where the range holds no inner
 * change. Steps beyond either end of the range must fail with DATE_OUT_OF_RANGE.
 */
#include <stdexcept>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <gtest/gtest.h>

#include "DateTestUtils.h"
#include "date/Calendar.h"
#include "date/WorkIterator.h"

namespace mw::date {
namespace {

using test::GetDateErrorCode;

/// Monday to Friday 08:00-16:00; 2024-03-06 is a Wednesday.
class WorkIteratorTest : public ::testing::Test {
protected:
    WorkIteratorTest() { m_calendar.ResetGenerators(test::MakeEightToSixteenWeek()); }

    Calendar m_calendar;
};

TEST_F(WorkIteratorTest, IncrementWalksSpanEndsAndBegins)
{
    WorkIterator iterator(Date(2024, 3, 6, 10, 0, 0), m_calendar);
    EXPECT_TRUE(iterator.IsAtWork());
    EXPECT_FALSE(iterator.IsOnTheEdge());
    iterator.increment();
    EXPECT_EQ(*iterator, Date(2024, 3, 6, 16, 0, 0));
    EXPECT_FALSE(iterator.IsAtWork());
    EXPECT_TRUE(iterator.IsOnTheEdge());
    iterator.increment();
    EXPECT_EQ(*iterator, Date(2024, 3, 7, 8, 0, 0));
    EXPECT_TRUE(iterator.IsAtWork());
    // From Thursday 08:00 the three steps pass Thursday 16:00 and Friday 08:00 and end on Friday
    // 16:00.
    ++iterator;
    ++iterator;
    ++iterator;
    EXPECT_EQ(iterator.dereference(), Date(2024, 3, 8, 16, 0, 0));
    ++iterator;
    EXPECT_EQ(*iterator, Date(2024, 3, 11, 8, 0, 0));  // over the weekend
}

TEST_F(WorkIteratorTest, BoundarySeconds)
{
    // A span includes its first second and excludes its end: 08:00:00 and 15:59:59 are work,
    // 16:00:00 is already free.
    EXPECT_FALSE(WorkIterator(Date(2024, 3, 6, 16, 0, 0), m_calendar).IsAtWork());
    EXPECT_TRUE(WorkIterator(Date(2024, 3, 6, 15, 59, 59), m_calendar).IsAtWork());
    const WorkIterator start(Date(2024, 3, 6, 8, 0, 0), m_calendar);
    EXPECT_TRUE(start.IsAtWork());
    EXPECT_TRUE(start.IsOnTheEdge());
    EXPECT_FALSE(WorkIterator(Date(2024, 3, 6, 7, 59, 59), m_calendar).IsAtWork());
    EXPECT_FALSE(WorkIterator(Date(2024, 3, 9, 12, 0, 0), m_calendar).IsAtWork());
}

TEST_F(WorkIteratorTest, DecrementGoesToTheSegmentStartFirst)
{
    WorkIterator iterator(Date(2024, 3, 6, 10, 0, 0), m_calendar);
    iterator.decrement();
    EXPECT_EQ(*iterator, Date(2024, 3, 6, 8, 0, 0));
    EXPECT_TRUE(iterator.IsAtWork());
    iterator.decrement();
    EXPECT_EQ(*iterator, Date(2024, 3, 5, 16, 0, 0));
    EXPECT_FALSE(iterator.IsAtWork());
    --iterator;
    EXPECT_EQ(*iterator, Date(2024, 3, 5, 8, 0, 0));

    // 2024-03-10 is a Sunday. No change lies between Friday 16:00 and Monday 08:00, so one step
    // back crosses Saturday as well.
    WorkIterator weekend(Date(2024, 3, 10, 12, 0, 0), m_calendar);
    --weekend;
    EXPECT_EQ(*weekend, Date(2024, 3, 8, 16, 0, 0));
}

TEST_F(WorkIteratorTest, StandsOnTheWholeSecondBelow)
{
    Date date(2024, 3, 6, 10, 0, 0);
    date += TimeDuration(boost::posix_time::microseconds(750'000));
    // 750,000 microseconds are 0.75 s, so the fraction must be cut off, not rounded up to
    // 10:00:01.
    const WorkIterator iterator(date, m_calendar);
    EXPECT_EQ(*iterator, Date(2024, 3, 6, 10, 0, 0));
}

TEST_F(WorkIteratorTest, StopsAtTheEndsOfTheRange)
{
    // 2099-12-31 is a Thursday: after its span only the end of the range is left.
    WorkIterator last(Date(2099, 12, 31, 10, 0, 0), m_calendar);
    ++last;
    EXPECT_EQ(*last, Date(2099, 12, 31, 16, 0, 0));
    ++last;
    EXPECT_TRUE(last.IsMax());
    EXPECT_EQ(*last, Date::GetMaximum());
    EXPECT_EQ(GetDateErrorCode([&last] { last.increment(); }), ExceptionCode::DATE_OUT_OF_RANGE);

    // 2000-01-03 is the first Monday; the gap before it reaches back beyond the range.
    WorkIterator first(Date(2000, 1, 3, 10, 0, 0), m_calendar);
    --first;
    EXPECT_EQ(*first, Date(2000, 1, 3, 8, 0, 0));
    --first;
    EXPECT_TRUE(first.IsMin());
    EXPECT_FALSE(first.IsAtWork());
    EXPECT_EQ(GetDateErrorCode([&first] { first.decrement(); }), ExceptionCode::DATE_OUT_OF_RANGE);
    // The failed decrement leaves the iterator usable: from the minimum it still steps forward to
    // the first span.
    ++first;
    EXPECT_EQ(*first, Date(2000, 1, 3, 8, 0, 0));
}

TEST(WorkIteratorRoundTheClockTest, OneStepReachesEitherEnd)
{
    // This calendar counts its whole range as work, so a step from the middle of 2050 finds no
    // change and runs to the end of the range.
    const Calendar calendar;
    WorkIterator forward(Date(2050, 6, 15, 12, 0, 0), calendar);
    EXPECT_TRUE(forward.IsAtWork());
    forward.increment();
    EXPECT_TRUE(forward.IsMax());
    EXPECT_EQ(GetDateErrorCode([&forward] { forward.increment(); }), ExceptionCode::DATE_OUT_OF_RANGE);

    WorkIterator backward(Date(2050, 6, 15, 12, 0, 0), calendar);
    backward.decrement();
    EXPECT_TRUE(backward.IsMin());
    EXPECT_TRUE(backward.IsAtWork());
    // With work from the first second on, the minimum is both at work and an edge, unlike the free
    // minimum in the weekday calendar above.
    EXPECT_TRUE(backward.IsOnTheEdge());
    EXPECT_EQ(GetDateErrorCode([&backward] { backward.decrement(); }), ExceptionCode::DATE_OUT_OF_RANGE);
}

}  // namespace
}  // namespace mw::date
