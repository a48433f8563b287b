/*
 * Pins down how Date and the free functions around it behave from 2000-01-01 to the end of 2099,
 * and for the invalid date. Failures come in separate kinds: date errors carry an ExceptionCode,
 * read here through GetDateErrorCode; bad months and years and field reads from an invalid date
 * raise std::out_of_range; refused intervals raise std::runtime_error. Arithmetic throws at the
 * ends of the range while rounding clamps to them, and GetIntervalBoundaries lists the steps that
 * this rounding defines. ScopedTimeZone changes the process-wide TZ variable for one test and puts
 * it back.
 */
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/numeric/conversion/converter_policies.hpp>
#include <gtest/gtest.h>

#include "DateTestUtils.h"
#include "date/Date.h"

namespace mw::date {
namespace {

namespace pt = boost::posix_time;
namespace greg = boost::gregorian;
using test::GetDateErrorCode;

constexpr auto OUT_OF_RANGE = ExceptionCode::DATE_OUT_OF_RANGE;
constexpr auto BAD_DAY = ExceptionCode::BAD_DAY_OF_MONTH;

using test::WithMicroseconds;

TEST(DateTest, ExceptionMessagesAreTheCodeNames)
{
    struct Case {
        ExceptionCode code;
        const char* message;
    };
    const Case cases[] = {
        {ExceptionCode::DATE_OUT_OF_RANGE, "DATE_OUT_OF_RANGE"},
        {ExceptionCode::INVALID_DATE, "INVALID_DATE"},
        {ExceptionCode::BEGIN_TIME_GREATER_THAN_END_TIME, "BEGIN_TIME_GREATER_THAN_END_TIME"},
        {ExceptionCode::BAD_DAY_OF_MONTH, "BAD_DAY_OF_MONTH"},
    };
    for (const auto& c : cases) {
        const Exception exception(c.code);
        EXPECT_STREQ(exception.what(), c.message);
        EXPECT_EQ(exception.GetCode(), c.code);
    }
    EXPECT_THROW(Exception::MakeMessage(static_cast<ExceptionCode>(4)), std::runtime_error);
}

// GetMaximum() is the last whole second, not the last valid moment: half a second after 23:59:59
// is still accepted, while 2100-01-01 is refused. A check of the form date <= GetMaximum() would
// wrongly turn such fractions away.
TEST(DateTest, RangeEnds)
{
    EXPECT_EQ(Date(2000, 1, 1, 0, 0, 0), Date::GetMinimum());
    EXPECT_EQ(Date(2099, 12, 31, 23, 59, 59), Date::GetMaximum());
    EXPECT_EQ(Date::GetMinimum().ToTimeT(), 946'684'800);
    EXPECT_EQ(Date::GetMaximum().ToTimeT(), 4'102'444'799);
    EXPECT_EQ(GetDateErrorCode([] { Date(1999, 12, 31, 23, 59, 59); }), OUT_OF_RANGE);
    EXPECT_EQ(GetDateErrorCode([] { Date(2100, 1, 1, 0, 0, 0); }), OUT_OF_RANGE);
    // Boost accepts the year 1500, so this error comes from the range of Date and not from the
    // calendar.
    EXPECT_EQ(GetDateErrorCode([] { Date(1500, 6, 1); }), OUT_OF_RANGE);
    // Fractions after the last whole second still lie in 2099.
    const Date late = WithMicroseconds(Date::GetMaximum(), 500'000);
    EXPECT_TRUE(late.IsValid());
    EXPECT_GT(late, Date::GetMaximum());
}

TEST(DateTest, CalendarFieldsAreCheckedInOrder)
{
    struct Case {
        int year, month, day;
        std::optional<ExceptionCode> code;
    };
    const Case cases[] = {
        {2023, 2, 29, BAD_DAY}, {2023, 4, 31, BAD_DAY},  {2023, 1, 0, BAD_DAY}, {2023, 1, 32, BAD_DAY},
        {2023, 13, 32, BAD_DAY},  // the day is checked before the month
        {2001, 2, 29, BAD_DAY}, {2024, 2, 29, std::nullopt}, {2000, 2, 29, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetDateErrorCode([&c] { Date(c.year, c.month, c.day); }), c.code)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

// The limits must be applied before the int arguments are narrowed. 67'000 - 65'536 = 1464 would
// pass Boost's own check of 1400..9999 and hide the mistake.
TEST(DateTest, MonthAndYearErrorsAreBoostErrors)
{
    struct Case {
        int year, month;
        const char* message;
    };
    const Case cases[] = {
        {2023, 13, "Month number is out of range 1..12"},
        {2023, 0, "Month number is out of range 1..12"},
        {2023, 65'537, "Month number is out of range 1..12"},  // would wrap to 1 in 16 bits
        {1399, 1, "Year is out of valid range: 1400..9999"},
        {10'000, 1, "Year is out of valid range: 1400..9999"},
        {67'000, 1, "Year is out of valid range: 1400..9999"},  // would wrap to 1464
    };
    for (const auto& c : cases) {
        try {
            Date(c.year, c.month, 1);
            ADD_FAILURE() << "no exception for " << c.year << "-" << c.month;
        } catch (const Exception&) {
            // Handlers are tried in order, so a date exception is reported here before
            // std::out_of_range is considered. The day is 1 in each row, which keeps the day check
            // from firing.
            ADD_FAILURE() << "a date exception for " << c.year << "-" << c.month;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(DateTest, TimeOfDayCarriesAndNegativePartsNegateIt)
{
    struct Case {
        Date date;
        Date expected;
    };
    // Oversized parts carry upward: 47:59:60 is 48 h and moves the date on by two days. A plain
    // sum of 1 h and -30 min would give 00:30 on 2 January, but the rule gives 22:30 on the day
    // before.
    const Case cases[] = {
        {Date(2024, 1, 1, 24, 0, 0), Date(2024, 1, 2, 0, 0, 0)},
        {Date(2024, 1, 1, 0, 0, 90), Date(2024, 1, 1, 0, 1, 30)},
        {Date(2024, 1, 1, 47, 59, 60), Date(2024, 1, 3, 0, 0, 0)},
        {Date(2024, 1, 2, -1, 0, 0), Date(2024, 1, 1, 23, 0, 0)},
        // one negative part makes the whole time of day negative: -(1 h 30 min)
        {Date(2024, 1, 2, 1, -30, 0), Date(2024, 1, 1, 22, 30, 0)},
        {Date(2024, 1, 2, 0, 0, -1), Date(2024, 1, 1, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date, c.expected) << c.date;
    }
    // The range applies to day and time together, so a valid first day is refused once -1 s moves
    // it into 1999.
    EXPECT_EQ(GetDateErrorCode([] { Date(2000, 1, 1, 0, 0, -1); }), OUT_OF_RANGE);
}

TEST(DateTest, OtherConstructors)
{
    EXPECT_EQ(Date(static_cast<std::time_t>(946'684'800)), Date::GetMinimum());
    EXPECT_EQ(Date(static_cast<std::time_t>(1'709'287'200)), Date(2024, 3, 1, 10, 0, 0));
    EXPECT_EQ(GetDateErrorCode([] { Date{static_cast<std::time_t>(0)}; }), OUT_OF_RANGE);
    // Scaled to microseconds, these second counts would overflow 64 bits. The error code must come
    // out instead of a wrapped date.
    EXPECT_EQ(GetDateErrorCode([] { Date{std::numeric_limits<std::time_t>::max()}; }), OUT_OF_RANGE);
    EXPECT_EQ(GetDateErrorCode([] { Date{std::numeric_limits<std::time_t>::min()}; }), OUT_OF_RANGE);

    // The constructors accept not_a_date_time and give an invalid Date, but they refuse an
    // infinity.
    EXPECT_FALSE(Date().IsValid());
    EXPECT_FALSE(Date(pt::ptime(pt::not_a_date_time)).IsValid());
    EXPECT_FALSE(Date(greg::date(greg::not_a_date_time)).IsValid());
    EXPECT_EQ(GetDateErrorCode([] { Date(pt::ptime(pt::pos_infin)); }), OUT_OF_RANGE);
    EXPECT_EQ(GetDateErrorCode([] { Date(greg::date(greg::neg_infin)); }), OUT_OF_RANGE);
    EXPECT_EQ(Date(greg::date(2024, 3, 1)), Date(2024, 3, 1, 0, 0, 0));

    Date date(2024, 3, 1);
    // A refused SetTime leaves the old value in place, so a caller can catch the error and go on
    // using the date. Setting not_a_date_time is no error and makes the date invalid.
    EXPECT_EQ(GetDateErrorCode([&date] { date.SetTime(pt::ptime(greg::date(1999, 12, 31))); }), OUT_OF_RANGE);
    EXPECT_EQ(date, Date(2024, 3, 1));
    date.SetTime(pt::ptime(pt::not_a_date_time));
    EXPECT_FALSE(date.IsValid());
}

TEST(DateTest, Getters)
{
    // With 999'999 us, rounding to the nearest second would show as second 31. The fields and
    // ToTimeT must drop the fraction.
    const Date date = WithMicroseconds(Date(2024, 3, 6, 13, 45, 30), 999'999);
    EXPECT_EQ(date.GetYear(), 2024);
    EXPECT_EQ(date.GetMonth(), 3);
    EXPECT_EQ(date.GetDay(), 6);
    EXPECT_EQ(date.GetHour(), 13);
    EXPECT_EQ(date.GetMinute(), 45);
    EXPECT_EQ(date.GetSecond(), 30);
    EXPECT_EQ(date.GetWeekDay(), WED);
    EXPECT_EQ(date.GetGregorianDate(), greg::date(2024, 3, 6));
    EXPECT_EQ(date.ToTimeT(), Date(2024, 3, 6, 13, 45, 30).ToTimeT());
    EXPECT_EQ(Date(2000, 1, 1).GetWeekDay(), SAT);
    EXPECT_EQ(Date(2099, 12, 31).GetWeekDay(), THU);

    const Date invalid;
    EXPECT_THROW(invalid.GetYear(), std::out_of_range);
    EXPECT_THROW(invalid.GetHour(), std::out_of_range);
    EXPECT_THROW(invalid.GetWeekDay(), std::out_of_range);
}

// Unlike a floating-point NaN, an invalid date equals another one and has a place in the order,
// after 2099-12-31 23:59:59.999999. A comparison alone therefore does not reveal an invalid bound.
TEST(DateTest, InvalidDateSortsAfterEveryValidDate)
{
    const Date invalid;
    EXPECT_EQ(invalid, Date());
    EXPECT_GT(invalid, Date::GetMaximum());
    EXPECT_GT(invalid, WithMicroseconds(Date::GetMaximum(), 999'999));
    EXPECT_FALSE(invalid < Date::GetMaximum());
    EXPECT_NE(invalid, Date::GetMinimum());
    EXPECT_LT(Date::GetMinimum(), Date::GetMaximum());
    EXPECT_LE(Date(2024, 1, 1), Date(2024, 1, 1));
    EXPECT_LT(Date(2024, 1, 1), WithMicroseconds(Date(2024, 1, 1), 1));
}

TEST(DateTest, DurationArithmetic)
{
    Date maximum = Date::GetMaximum();
    // A step that would leave the range throws and keeps the old value, for += and -= alike. An
    // infinite duration is treated the same way further down.
    EXPECT_EQ(GetDateErrorCode([&maximum] { maximum += Seconds(1); }), OUT_OF_RANGE);
    EXPECT_EQ(maximum, Date::GetMaximum());
    Date minimum = Date::GetMinimum();
    EXPECT_EQ(GetDateErrorCode([&minimum] { minimum -= Seconds(1); }), OUT_OF_RANGE);
    EXPECT_EQ(minimum, Date::GetMinimum());

    Date date(2024, 3, 1, 10, 0, 0);
    EXPECT_EQ(GetDateErrorCode([&date] { date += TimeDuration(pt::time_duration(pt::pos_infin)); }), OUT_OF_RANGE);
    EXPECT_EQ(date, Date(2024, 3, 1, 10, 0, 0));
    date += Hours(-34);
    EXPECT_EQ(date, Date(2024, 2, 29, 0, 0, 0));
    // A default TimeDuration is invalid, not zero. Adding it makes the date invalid without an
    // exception, and later arithmetic on durations and days keeps an invalid date invalid.
    date += TimeDuration();
    EXPECT_FALSE(date.IsValid());

    Date invalid;
    invalid += Hours(1);
    EXPECT_FALSE(invalid.IsValid());
    invalid.AddDays(3).SubtractDays(1);
    EXPECT_FALSE(invalid.IsValid());

    EXPECT_EQ(Date(2024, 2, 28, 10, 0, 0).AddDays(1), Date(2024, 2, 29, 10, 0, 0));
    EXPECT_EQ(Date(2024, 3, 1, 10, 0, 0).SubtractDays(366), Date(2023, 3, 1, 10, 0, 0));
    EXPECT_EQ(Date(2024, 3, 1, 10, 0, 0) + Minutes(90), Date(2024, 3, 1, 11, 30, 0));

    EXPECT_EQ(Date(2024, 3, 2) - Date(2024, 3, 1, 12, 0, 0), Hours(12));
    EXPECT_EQ(Date(2024, 3, 1) - Date(2024, 3, 2), Hours(-24));
    EXPECT_FALSE((Date() - Date(2024, 3, 1)).IsValid());
    EXPECT_FALSE((Date(2024, 3, 1) - Date()).IsValid());
}

// The last day of a month moves to the last day of the target month. Other days keep their number,
// or are cut to the month's length when the day does not exist. Steps are thus not reversible: 30
// January 2024 plus one month is 29 February, and one month back from there is 31 January.
TEST(DateTest, MonthArithmeticSnapsToMonthEnds)
{
    struct Case {
        Date date;
        int months;
        Date expected;
    };
    const Case cases[] = {
        {Date(2024, 1, 31, 10, 0, 0), 1, Date(2024, 2, 29, 10, 0, 0)},
        {Date(2023, 1, 31), 1, Date(2023, 2, 28)},
        {Date(2024, 4, 30), 1, Date(2024, 5, 31)},  // 30 April is the last day of April
        {Date(2024, 1, 30), 1, Date(2024, 2, 29)},  // the same day does not exist
        {Date(2024, 3, 30), -1, Date(2024, 2, 29)},
        {Date(2024, 3, 15, 8, 30, 0), -1, Date(2024, 2, 15, 8, 30, 0)},
        {Date(2024, 2, 29), 1, Date(2024, 3, 31)},
        {Date(2024, 11, 15), 3, Date(2025, 2, 15)},
        {Date(2024, 1, 15), -13, Date(2022, 12, 15)},
        {Date(2004, 2, 29), 12, Date(2005, 2, 28)},
        {Date(2001, 2, 28), 36, Date(2004, 2, 29)},
    };
    for (const auto& c : cases) {
        Date date = c.date;
        EXPECT_EQ(date.AddMonths(c.months), c.expected) << c.date << " + " << c.months;
        Date back = c.date;
        // SubtractMonths(-n) must match AddMonths(n). Both change the date they are called on, so
        // each gets its own copy of the row.
        EXPECT_EQ(back.SubtractMonths(-c.months), c.expected) << c.date << " - " << -c.months;
    }
    Date date(2004, 2, 29);
    EXPECT_EQ(date.AddYears(1), Date(2005, 2, 28));
    Date earlier(2001, 2, 28);
    EXPECT_EQ(earlier.AddYears(3), Date(2004, 2, 29));
    Date later(2030, 5, 31);
    EXPECT_EQ(later.SubtractYears(10), Date(2020, 5, 31));

    Date last(2099, 12, 15);
    EXPECT_EQ(GetDateErrorCode([&last] { last.AddMonths(1); }), OUT_OF_RANGE);
    EXPECT_EQ(last, Date(2099, 12, 15));
    Date first(2000, 1, 15);
    EXPECT_EQ(GetDateErrorCode([&first] { first.SubtractYears(1); }), OUT_OF_RANGE);
    Date invalid;
    // An invalid date makes month steps throw, whereas AddDays and += leave it invalid and raise
    // nothing.
    EXPECT_THROW(invalid.AddMonths(1), std::out_of_range);
}

TEST(DateTest, NowIsInRangeAndWholeSeconds)
{
    const Date now = Date::Now();
    EXPECT_TRUE(now.IsValid());
    // ToTimeT drops fractions, so the trip through time_t gives an equal date only if Now() has
    // none.
    EXPECT_EQ(now, Date(static_cast<std::time_t>(now.ToTimeT())));
    EXPECT_LE(std::abs(now.ToTimeT() - std::time(nullptr)), 5);
}

TEST(DateTest, StreamTextIsBoostDefaultAndLocaleFree)
{
    struct Case {
        Date date;
        const char* text;
    };
    const Case cases[] = {
        {Date(2024, 1, 5, 8, 0, 0), "2024-Jan-05 08:00:00"},
        {WithMicroseconds(Date(2024, 1, 5, 8, 0, 0), 250'000), "2024-Jan-05 08:00:00.250000"},
        {Date(2099, 12, 31, 23, 59, 59), "2099-Dec-31 23:59:59"},
        {Date(2000, 9, 10, 1, 2, 3), "2000-Sep-10 01:02:03"},
        {Date(), "not-a-date-time"},
    };
    for (const auto& c : cases) {
        std::ostringstream stream;
        stream << c.date;
        EXPECT_EQ(stream.str(), c.text);
        EXPECT_EQ(test::WriteWithGermanNumbers(c.date), c.text);
    }
}

// The result is midnight of the latest day with the wanted weekday, the date's own day included.
// From Wednesday 6 March, WED gives that same day and THU goes back six days to 29 February.
TEST(DateTest, WeekStart)
{
    const Date wednesday(2024, 3, 6, 15, 0, 0);
    EXPECT_EQ(GetWeekStart(wednesday, MON), Date(2024, 3, 4));
    EXPECT_EQ(GetWeekStart(wednesday, SUN), Date(2024, 3, 3));
    EXPECT_EQ(GetWeekStart(wednesday, WED), Date(2024, 3, 6));
    EXPECT_EQ(GetWeekStart(wednesday, THU), Date(2024, 2, 29));
    EXPECT_EQ(GetDayStart(wednesday), Date(2024, 3, 6));
    // 1 January 2000 is a Saturday whose Monday is 27 December 1999. GetWeekStart throws here,
    // while RoundDown with Interval::Week clamps to the minimum.
    EXPECT_EQ(GetDateErrorCode([] { GetWeekStart(Date(2000, 1, 1, 12, 0, 0), MON); }), OUT_OF_RANGE);
}

TEST(DateTest, RoundDownAndUpPerInterval)
{
    // 2024-08-15 is a Thursday.
    const Date date = WithMicroseconds(Date(2024, 8, 15, 10, 20, 30), 500'000);
    struct Case {
        Interval interval;
        Date down;
        Date up;
    };
    // Second leaves the date untouched, fraction included. The other rows start off a boundary, so
    // the last argument of RoundUp makes no difference to them.
    const Case cases[] = {
        {Interval::Second, date, date},
        {Interval::Minute, Date(2024, 8, 15, 10, 20, 0), Date(2024, 8, 15, 10, 21, 0)},
        {Interval::Hour, Date(2024, 8, 15, 10, 0, 0), Date(2024, 8, 15, 11, 0, 0)},
        {Interval::Day, Date(2024, 8, 15), Date(2024, 8, 16)},
        {Interval::Week, Date(2024, 8, 12), Date(2024, 8, 19)},
        {Interval::Month, Date(2024, 8, 1), Date(2024, 9, 1)},
        {Interval::Quarter, Date(2024, 7, 1), Date(2024, 10, 1)},
        {Interval::HalfYear, Date(2024, 7, 1), Date(2025, 1, 1)},
        {Interval::Year, Date(2024, 1, 1), Date(2025, 1, 1)},
        {Interval::Decade, Date(2020, 1, 1), Date(2030, 1, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundDown(date, c.interval, MON), c.down) << static_cast<int>(c.interval);
        EXPECT_EQ(RoundUp(date, c.interval, MON, false), c.up) << static_cast<int>(c.interval);
        EXPECT_EQ(RoundUp(date, c.interval, MON, true), c.up) << static_cast<int>(c.interval);
    }
    // The quarter of month m begins at month m - (m - 1) % 3: February gives 2 - 1 = 1 and
    // December gives 12 - 2 = 10.
    EXPECT_EQ(RoundDown(Date(2024, 2, 10), Interval::Quarter, MON), Date(2024, 1, 1));
    EXPECT_EQ(RoundDown(Date(2024, 12, 31), Interval::Quarter, MON), Date(2024, 10, 1));
    EXPECT_EQ(RoundDown(Date(2024, 6, 30), Interval::HalfYear, MON), Date(2024, 1, 1));
    EXPECT_EQ(RoundDown(date, Interval::Week, SUN), Date(2024, 8, 11));
}

TEST(DateTest, RoundingBoundariesAndClamping)
{
    const Date march(2024, 3, 1);
    // With false, a date already on a boundary moves on to the next one; with true it stays where
    // it is.
    EXPECT_EQ(RoundUp(march, Interval::Month, MON, false), Date(2024, 4, 1));
    EXPECT_EQ(RoundUp(march, Interval::Month, MON, true), march);
    EXPECT_EQ(RoundUp(march, Interval::Day, MON, false), Date(2024, 3, 2));
    EXPECT_EQ(RoundUp(Date(2024, 3, 4), Interval::Week, MON, false), Date(2024, 3, 11));

    EXPECT_EQ(RoundDown(Date(2000, 1, 1, 12, 0, 0), Interval::Week, MON), Date::GetMinimum());
    // The next boundary would be in 2100, so the result is 2099-12-31 23:59:59, which is not a
    // boundary itself. Callers must not rely on RoundUp landing on one.
    EXPECT_EQ(RoundUp(Date(2099, 12, 20), Interval::Month, MON, false), Date::GetMaximum());
    EXPECT_EQ(RoundUp(Date(2095, 6, 1), Interval::Decade, MON, false), Date::GetMaximum());
    EXPECT_EQ(RoundUp(Date(2099, 12, 31, 23, 59, 30), Interval::Minute, MON, false), Date::GetMaximum());
    EXPECT_EQ(RoundUp(Date(2099, 12, 31, 12, 0, 0), Interval::Day, MON, false), Date::GetMaximum());
    EXPECT_EQ(RoundUp(Date(2099, 12, 28), Interval::Week, MON, false), Date::GetMaximum());

    // The unknown value 42 gives the ends of the range instead of an error, while Invalid and Max
    // are refused.
    const auto unknown = static_cast<Interval>(42);
    EXPECT_EQ(RoundDown(march, unknown, MON), Date::GetMinimum());
    EXPECT_EQ(RoundUp(march, unknown, MON, false), Date::GetMaximum());
    for (Interval interval : {Interval::Invalid, Interval::Max}) {
        try {
            RoundDown(march, interval, MON);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "false");
        }
        EXPECT_THROW(RoundUp(march, interval, MON, false), std::runtime_error);
    }
}

// The begin is rounded down, so the first entry can lie before it: 10 January gives 1 January. An
// end that falls on a boundary is left out, as 1 April is. With GetMaximum() as the end, the list
// closes with the maximum itself, because the step after 2090 would be 2100 and is clamped.
TEST(DateTest, IntervalBoundaries)
{
    EXPECT_EQ(GetIntervalBoundaries(Date(2024, 1, 10), Date(2024, 4, 1), Interval::Month, MON),
              (std::vector<Date>{Date(2024, 1, 1), Date(2024, 2, 1), Date(2024, 3, 1)}));
    EXPECT_EQ(GetIntervalBoundaries(Date(2024, 3, 6, 12, 0, 0), Date(2024, 3, 20), Interval::Week, MON),
              (std::vector<Date>{Date(2024, 3, 4), Date(2024, 3, 11), Date(2024, 3, 18)}));
    EXPECT_EQ(GetIntervalBoundaries(Date(2075, 5, 5), Date::GetMaximum(), Interval::Decade, MON),
              (std::vector<Date>{Date(2070, 1, 1), Date(2080, 1, 1), Date(2090, 1, 1), Date::GetMaximum()}));
    EXPECT_EQ(GetIntervalBoundaries(Date(2024, 1, 1, 10, 0, 0), Date(2024, 1, 1, 12, 0, 0), Interval::Hour, MON),
              (std::vector<Date>{Date(2024, 1, 1, 10, 0, 0), Date(2024, 1, 1, 11, 0, 0)}));
    EXPECT_TRUE(GetIntervalBoundaries(Date(2024, 3, 1), Date(2024, 3, 1), Interval::Day, MON).empty());
    // A bound past the maximum cannot make the walk repeat the clamped boundary.
    const Date pastMaximum = WithMicroseconds(Date::GetMaximum(), 1);
    // 31 December rounds up to 2100-01-01, clamped to 23:59:59. Rounding that up gives the same
    // second again, still 1 us below the bound, so comparing with the bound alone would not stop
    // the walk.
    EXPECT_EQ(GetIntervalBoundaries(Date(2099, 12, 30), pastMaximum, Interval::Day, MON),
              (std::vector<Date>{Date(2099, 12, 30), Date(2099, 12, 31), Date::GetMaximum()}));
    // Rounding by Second returns the date unchanged, so a walk could not advance. An invalid end
    // is refused as well; it sorts after the valid dates and would not be reached.
    EXPECT_THROW(GetIntervalBoundaries(Date(2024, 1, 1), Date(2024, 1, 2), Interval::Second, MON), std::runtime_error);
    EXPECT_THROW(GetIntervalBoundaries(Date(2024, 1, 1), Date(), Interval::Day, MON), std::runtime_error);
}

TEST(DateTest, SpanPredicates)
{
    const Date a(2024, 1, 1), b(2024, 1, 2), c(2024, 1, 3), d(2024, 1, 4), invalid;
    EXPECT_TRUE(IsInRange(a, c, a));
    EXPECT_TRUE(IsInRange(a, c, b));
    EXPECT_FALSE(IsInRange(a, c, c));
    EXPECT_FALSE(IsInRange(a, c, invalid));
    // By order alone b lies between a and the invalid end, since invalid sorts last. The
    // predicates must therefore test validity themselves and answer false, as the last
    // ContainsSpan and Overlaps checks also require.
    EXPECT_FALSE(IsInRange(a, invalid, b));

    EXPECT_TRUE(ContainsSpan(a, d, b, c));
    EXPECT_TRUE(ContainsSpan(a, d, a, d));
    EXPECT_FALSE(ContainsSpan(b, d, a, c));
    EXPECT_FALSE(ContainsSpan(a, c, b, d));
    EXPECT_FALSE(ContainsSpan(a, invalid, b, c));

    EXPECT_TRUE(Overlaps(a, c, b, d));
    EXPECT_TRUE(Overlaps(b, c, a, d));
    EXPECT_FALSE(Overlaps(a, b, b, c));  // half-open spans that only touch
    EXPECT_FALSE(Overlaps(c, d, a, b));
    EXPECT_FALSE(Overlaps(a, c, b, invalid));
}

/// Sets TZ for the scope and restores the previous value.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone)
    {
        // setenv may invalidate the pointer that getenv returned, so the text is copied before TZ
        // is replaced.
        if (const char* previous = std::getenv("TZ")) {
            m_previous = previous;
        }
        setenv("TZ", zone, 1);
        // tzset makes the C library read the new TZ; without it, conversions could go on using the
        // old zone.
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    ~ScopedTimeZone()
    {
        if (m_previous) {
            setenv("TZ", m_previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all, in which case the destructor removes the variable instead
    // of setting it.
    std::optional<std::string> m_previous;
};

TEST(DateTest, ToLocalTimeUsesTheMachineZone)
{
    // The guard must live as long as the conversions below. TZ belongs to the whole process, so
    // other threads must not depend on the zone meanwhile.
    ScopedTimeZone zone("Europe/Helsinki");
    EXPECT_EQ(ToLocalTime(WithMicroseconds(Date(2024, 1, 15, 10, 0, 0), 250'000)),
              WithMicroseconds(Date(2024, 1, 15, 12, 0, 0), 250'000));
    EXPECT_EQ(ToLocalTime(Date(2024, 7, 15, 10, 0, 0)), Date(2024, 7, 15, 13, 0, 0));
    // 2024-03-31 01:00 UTC the clocks move from 03:00 to 04:00.
    EXPECT_EQ(ToLocalTime(Date(2024, 3, 31, 0, 59, 59)), Date(2024, 3, 31, 2, 59, 59));
    // One second of UTC after the previous case, local time jumps from 02:59:59 to 04:00:00. The
    // offset must therefore be looked up for the date being converted, not for the current day.
    EXPECT_EQ(ToLocalTime(Date(2024, 3, 31, 1, 0, 0)), Date(2024, 3, 31, 4, 0, 0));
    EXPECT_FALSE(ToLocalTime(Date()).IsValid());
    // 23:00 UTC plus two hours is 01:00 on 1 January 2100, so a valid UTC date can still fail to
    // convert.
    EXPECT_EQ(GetDateErrorCode([] { ToLocalTime(Date(2099, 12, 31, 23, 0, 0)); }), OUT_OF_RANGE);
}

TEST(DateTest, InterpolationOnWholeSeconds)
{
    const Date a(2024, 1, 1), b(2024, 1, 3);
    EXPECT_DOUBLE_EQ(InverseLerp(a, b, Date(2024, 1, 2, 12, 0, 0)), 0.75);
    EXPECT_EQ(Lerp(a, b, 0.5), Date(2024, 1, 2));
    // Fractions outside 0..1 are not clamped: -0.5 of a two-day span is one day before a.
    EXPECT_EQ(Lerp(a, b, -0.5), Date(2023, 12, 31));
    EXPECT_EQ(Lerp(a, a + Seconds(10), 0.25), a + Seconds(2));  // 2.5 s truncated
    EXPECT_EQ(MapRangeToDate(5.0, 0.0, 10.0, a, b), Date(2024, 1, 2));
    EXPECT_DOUBLE_EQ(MapDateToRange(Date(2024, 1, 1, 12, 0, 0), a, b, 0.0, 100.0), 25.0);
    EXPECT_EQ(MapDateRange(Date(2024, 1, 2), a, b, Date(2030, 1, 1), Date(2030, 1, 5)), Date(2030, 1, 3));

    try {
        // The span is 172'800 s. Times 1e15 that is 1.728e20, past the 64-bit limit of about
        // 9.2e18, so the numeric conversion throws before a date is formed.
        Lerp(a, b, 1e15);
        ADD_FAILURE() << "no exception";
    } catch (const boost::numeric::positive_overflow& e) {
        EXPECT_STREQ(e.what(), "bad numeric conversion: positive overflow");
    }
    EXPECT_THROW(Lerp(a, b, -1e15), boost::numeric::negative_overflow);
    // A million spans are 1.728e11 s, about 5'476 years. That fits in 64 bits, so the failure
    // comes later, from the range of Date.
    EXPECT_EQ(GetDateErrorCode([&a, &b] { Lerp(a, b, 1e6); }), OUT_OF_RANGE);
}

}  // namespace
}  // namespace mw::date
