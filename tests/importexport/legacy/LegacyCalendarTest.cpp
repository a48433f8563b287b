/*
 * Checks how the calendar definitions inside a legacy record become the generators and working
 * hours of a domain calendar. Each test writes a blob in the order the importer reads it: version,
 * number of generators, the generators themselves and last the four hour lengths. ImportCalendar
 * wraps the blob in a record, imports the archive and returns the calendar found under the
 * record's id. ImportCalendarError runs the same path for damaged blobs and gives the message,
 * which is empty when the import succeeds. Since the blob has no field names, one item too many or
 * too few shifts everything after it.
 */
#include <gtest/gtest.h>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Calendar.h"
#include "legacy/LegacyImportFixture.h"

namespace mw::importexport::test {
namespace {

constexpr std::int64_t k2022_01_04 = 1641254400;  // a Tuesday
// Midnight UTC, like the constant above. The two serve as the default begin and end of the
// exceptions.
constexpr std::int64_t k2022_06_01 = 1654041600;

class LegacyCalendarTest : public LegacyImportTest {
protected:
    /// A calendar record (id 20) around the blob, imported.
    domain::Calendar& ImportCalendar(const CalendarBlobBuilder& blob)
    {
        LegacyArchiveBuilder builder;
        // The id 20 has to match the one that Find looks up below. The blob goes into field 100 as
        // a binary value.
        AddNamedRecord(builder, 20, 100, "Shifts").Add(100, LegacyValue::Binary(blob.GetBytes()));
        Import(builder);
        return *Find<domain::Calendar>(20);
    }
    std::string ImportCalendarError(const CalendarBlobBuilder& blob)
    {
        return ErrorOf([&] { ImportCalendar(blob); });
    }
    template <class G>
    const G& Generator(const domain::Calendar& calendar, std::size_t index)
    {
        // The cast checks that the import chose the class G for this entry; at() throws if there
        // are fewer generators than the test expects.
        const auto* generator = dynamic_cast<const G*>(calendar.GetGenerators().at(index).get());
        EXPECT_NE(generator, nullptr);
        return *generator;
    }
    /// An exception entry with the given spans and rule items.
    static CalendarBlobBuilder& AddException(CalendarBlobBuilder& blob, int occurrences, int repeatType, int step,
                                             std::array<int, 7> flags, int month, int day, int ordinal,
                                             int weekDay, std::int64_t begin = k2022_01_04,
                                             std::int64_t end = k2022_06_01)
    {
        // Kind 2 marks an exception, and the Int64 of 0 is its span count, so entries made here
        // are days off. All rule items are written whichever repeat type is given, because the
        // layout does not depend on it. The seven flags start with Sunday.
        blob.Head(2, u"Holiday", begin, end).Int32(occurrences).Int64(0).Int32(repeatType).Int32(step);
        for (const int flag : flags) {
            blob.Int32(flag);
        }
        return blob.Int32(month).Int32(day).Int32(ordinal).Int32(weekDay);
    }
};

TEST_F(LegacyCalendarTest, ABlobWithoutGeneratorsGivesOnlyTheHours)
{
    CalendarBlobBuilder blob;
    // Version 14 and no generators; the hours follow directly.
    blob.Int32(14).Int32(0).Hours(8, 40, 160, 1920);
    const domain::Calendar& calendar = ImportCalendar(blob);
    EXPECT_TRUE(calendar.GetGenerators().empty());
    EXPECT_EQ(calendar.hoursPerWorkDay.Get(), 8);
    EXPECT_EQ(calendar.hoursPerWorkWeek.Get(), 40);
    EXPECT_EQ(calendar.hoursPerWorkMonth.Get(), 160);
    EXPECT_EQ(calendar.hoursPerWorkYear.Get(), 1920);
    EXPECT_EQ(calendar.name.Get(), "Shifts");
}

TEST_F(LegacyCalendarTest, AWorkWeekTakesItsSpansDayByDay)
{
    CalendarBlobBuilder blob;
    // The end, 5000000000 seconds, lies in the year 2128. Both ends are outside the supported
    // range and come back as the minimum and maximum dates.
    blob.Int32(14).Int32(1).Head(1, u"Summer", 0, 5000000000LL);
    // Sunday is empty, Monday works from 07:00 to 12:00 and 13:00 to 16:00, Tuesday reaches beyond
    // both ends of the day, and Wednesday ends before it begins. The three days not given are
    // written without spans.
    blob.Week({{}, {{25200, 43200}, {46800, 57600}}, {{-100, 90000}}, {{50000, 40000}}});
    blob.Hours(7, 35, 140, 1680);
    const domain::Calendar& calendar = ImportCalendar(blob);
    ASSERT_EQ(calendar.GetGenerators().size(), 1U);
    const auto& week = Generator<date::WorkWeekGenerator>(calendar, 0);
    EXPECT_EQ(week.GetName(), "Summer");
    EXPECT_EQ(week.GetBegin(), date::Date::GetMinimum());
    EXPECT_EQ(week.GetEnd(), date::Date::GetMaximum());
    using Spans = date::WorkWeekGenerator::WorkTimeSpans;
    using Interval = Spans::interval_type;
    Spans monday;
    monday.add(Interval::right_open(25200, 43200));
    monday.add(Interval::right_open(46800, 57600));
    ASSERT_TRUE(week.GetWorkTimeSpans(date::MON).has_value());
    EXPECT_EQ(*week.GetWorkTimeSpans(date::MON), monday);
    ASSERT_TRUE(week.GetWorkTimeSpans(date::TUE).has_value());
    // The span from -100 to 90000 is cut to the day, 0 to 86400 seconds.
    EXPECT_EQ(*week.GetWorkTimeSpans(date::TUE), Spans(Interval::right_open(0, 86400)));
    // A reversed span is empty, but it defines its day.
    ASSERT_TRUE(week.GetWorkTimeSpans(date::WED).has_value());
    EXPECT_TRUE(week.GetWorkTimeSpans(date::WED)->empty());
    // A day with a span count of 0 stays undefined, which differs from Wednesday's defined but
    // empty set.
    EXPECT_FALSE(week.GetWorkTimeSpans(date::SUN).has_value());
    EXPECT_FALSE(week.GetWorkTimeSpans(date::SAT).has_value());
}

TEST_F(LegacyCalendarTest, NamesAreUtf16InTheLowHalfOfEachWord)
{
    CalendarBlobBuilder blob;
    // The head is spelled out because Head writes names with zero high halves. Here each word
    // carries 0xABCD above its character, and the import has to ignore it.
    blob.Int32(14).Int32(1).Int32(1).Text(u"Ty\u00F6vuoro \u20AC", 0xABCD).Int64(0).Int64(k2022_06_01).Week({});
    blob.Hours(8, 40, 160, 1920);
    EXPECT_EQ(Generator<date::WorkWeekGenerator>(ImportCalendar(blob), 0).GetName(), "Ty\u00F6vuoro \u20AC");
}

TEST_F(LegacyCalendarTest, ExceptionsTakeTheirRuleBeforeTheirOccurrences)
{
    CalendarBlobBuilder blob;
    blob.Int32(14).Int32(3);
    // Three occurrences of a weekly rule, type 1, with only the third flag set, which is Tuesday.
    // The given end of 2022-06-01 must yield to the one computed from the occurrences, and that
    // needs the rule to be in place first.
    AddException(blob, 3, 1, 1, {0, 0, 1, 0, 0, 0, 0}, 1, 0, 0, 0);
    // With -1 occurrences nothing is counted and the given end stays. Type 0 repeats daily, here
    // with a step of 2.
    AddException(blob, -1, 0, 2, {}, 0, 0, 0, 0);
    // Type 4 repeats yearly on a date, December 24. The second occurrence from January 2022 falls
    // in 2023, so the end moves past the given one to 2023-12-25. The step of 0 does no harm here,
    // as this rule does not use it.
    AddException(blob, 2, 4, 0, {}, 12, 24, 0, 0);
    blob.Hours(8, 40, 160, 1920);
    const domain::Calendar& calendar = ImportCalendar(blob);
    ASSERT_EQ(calendar.GetGenerators().size(), 3U);
    const auto& weekly = Generator<date::ExceptionGenerator>(calendar, 0);
    EXPECT_EQ(weekly.GetRepeatType(), date::ExceptionGenerator::Weekly);
    EXPECT_TRUE(weekly.GetWeekDayFlags()[date::TUE]);
    EXPECT_FALSE(weekly.GetWeekDayFlags()[date::MON]);
    // The third Tuesday from 2022-01-04 is 2022-01-18; the end is the day after it.
    EXPECT_EQ(weekly.GetEnd(), date::Date(2022, 1, 19));
    EXPECT_TRUE(weekly.IsNonWorking());
    const auto& daily = Generator<date::ExceptionGenerator>(calendar, 1);
    EXPECT_EQ(daily.GetRepeatType(), date::ExceptionGenerator::Daily);
    EXPECT_EQ(daily.GetStep(), 2);
    EXPECT_EQ(daily.GetEnd(), date::Date(2022, 6, 1));
    const auto& yearly = Generator<date::ExceptionGenerator>(calendar, 2);
    EXPECT_EQ(yearly.GetRepeatType(), date::ExceptionGenerator::YearlyByDay);
    EXPECT_EQ(yearly.GetMonth(), date::December);
    EXPECT_EQ(yearly.GetDay(), 24);
    EXPECT_EQ(yearly.GetEnd(), date::Date(2023, 12, 25));
}

TEST_F(LegacyCalendarTest, ExceptionSpansAndMonthlyRules)
{
    CalendarBlobBuilder blob;
    blob.Int32(14).Int32(2);
    // Written item by item because AddException has no spans: here one span from 08:00 to 12:00
    // makes the exception a working day.
    blob.Head(2, u"Short day", k2022_01_04, k2022_06_01).Int32(-1).Int64(1).Int32(28800).Int32(43200);
    // Type 3 repeats monthly by week day, with a step of 1, followed by the seven flags. The next
    // line gives month, day, ordinal and week day: the second Friday.
    blob.Int32(3).Int32(1).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
    blob.Int32(0).Int32(0).Int32(2).Int32(date::FRI);
    // Type 2 repeats monthly on a day of the month, the 15th.
    AddException(blob, -1, 2, 1, {}, 0, 15, 0, 0);
    blob.Hours(8, 40, 160, 1920);
    const domain::Calendar& calendar = ImportCalendar(blob);
    const auto& byWeekDay = Generator<date::ExceptionGenerator>(calendar, 0);
    EXPECT_EQ(byWeekDay.GetRepeatType(), date::ExceptionGenerator::MonthlyByWeekDay);
    EXPECT_EQ(byWeekDay.GetOrdinal(), 2);
    EXPECT_EQ(byWeekDay.GetWeekDay(), date::FRI);
    ASSERT_TRUE(byWeekDay.GetWorkTimeSpans().has_value());
    EXPECT_FALSE(byWeekDay.IsNonWorking());
    const auto& byDay = Generator<date::ExceptionGenerator>(calendar, 1);
    EXPECT_EQ(byDay.GetRepeatType(), date::ExceptionGenerator::MonthlyByDay);
    EXPECT_EQ(byDay.GetDay(), 15);
}

TEST_F(LegacyCalendarTest, TimesAreClampedIntoTheSupportedRange)
{
    CalendarBlobBuilder blob;
    // The first week runs from 1970 to the year 2255 and is cut at both ends. The second begins
    // before 1970, but its end is inside the range and must come through unchanged.
    blob.Int32(14).Int32(2).Head(1, u"", 0, 9000000000LL).Week({}).Head(1, u"", -5, 1641254400).Week({});
    blob.Hours(8, 40, 160, 1920);
    const domain::Calendar& calendar = ImportCalendar(blob);
    EXPECT_EQ(Generator<date::WorkWeekGenerator>(calendar, 0).GetBegin(), date::Date(2000, 1, 1));
    EXPECT_EQ(Generator<date::WorkWeekGenerator>(calendar, 0).GetEnd(), date::Date(2099, 12, 31, 23, 59, 59));
    EXPECT_EQ(Generator<date::WorkWeekGenerator>(calendar, 1).GetEnd(), date::Date(2022, 1, 4));
}

TEST_F(LegacyCalendarTest, DamagedBlobsFail)
{
    // The version and generator count that open each blob; the cases then append the rest.
    const auto header = [](int version, int count) {
        CalendarBlobBuilder blob;
        blob.Int32(version).Int32(count);
        return blob;
    };
    CalendarBlobBuilder cutReal = header(14, 0);
    // Ends with 4 bytes where the last real needs 8, hence the "eof".
    cutReal.Real(8).Real(40).Real(160).Int32(0);
    CalendarBlobBuilder cutText = header(14, 1);
    // Announces a million characters and supplies one. The expected message is not "eof", so the
    // length has to be refused before the characters are read.
    cutText.Int32(1).Int32(1000000).Int32('a');
    CalendarBlobBuilder negativeText = header(14, 1);
    // The remainder of the entry is complete, so the negative length is the only thing wrong.
    negativeText.Int32(1).Int32(-1).Int64(0).Int64(0).Week({}).Hours(8, 40, 160, 1920);
    CalendarBlobBuilder manySpans = header(14, 1);
    // A span takes 8 bytes, and 8 times 2^60 is 2^63, too large for a signed 64-bit integer. A
    // check of this count against the blob's size must not rely on that product.
    manySpans.Head(1, u"", 0, k2022_06_01).Int64(1LL << 60).Hours(8, 40, 160, 1920);
    CalendarBlobBuilder negativeSpans = header(14, 1);
    negativeSpans.Head(1, u"", 0, k2022_06_01).Int64(-3).Hours(8, 40, 160, 1920);
    CalendarBlobBuilder otherKind = header(14, 1);
    // The second set of hours adds bytes, so that the unknown kind and not a short blob causes the
    // refusal.
    otherKind.Head(3, u"", 0, 0).Hours(8, 40, 160, 1920).Hours(8, 40, 160, 1920);
    CalendarBlobBuilder monthlyDayZero = header(14, 1);
    // Day 0 with the rule that uses the day; the expected message is the condition on the day
    // itself, not the general format error.
    AddException(monthlyDayZero, -1, 2, 1, {}, 0, 0, 0, 0).Hours(8, 40, 160, 1920);
    CalendarBlobBuilder dailyStepZero = header(14, 1);
    AddException(dailyStepZero, -1, 0, 0, {}, 0, 0, 0, 0).Hours(8, 40, 160, 1920);
    CalendarBlobBuilder badWeekDay = header(14, 1);
    // Type 3 is the rule that reads the week day; 9 is beyond the seven days.
    AddException(badWeekDay, -1, 3, 1, {}, 0, 0, 1, 9).Hours(8, 40, 160, 1920);
    CalendarBlobBuilder zeroHours = header(14, 0);
    // Kept out of the table because only the fact of a refusal is checked, not its wording.
    zeroHours.Hours(0, 40, 160, 1920);
    CalendarBlobBuilder nanHours = header(14, 0);
    nanHours.Hours(8, std::numeric_limits<double>::quiet_NaN(), 160, 1920);

    const struct {
        const char* name;
        CalendarBlobBuilder blob;
        const char* message;
    } cases[] = {
        {"version 13", header(13, 0), "invalid file format"},
        {"version 15", header(15, 0), "invalid file format"},
        {"negative generator count", header(14, -1), "invalid file format"},
        {"more generators than bytes", header(14, 1000), "invalid file format"},
        {"cut inside the last real", cutReal, "eof"},
        {"text longer than the blob", cutText, "invalid file format"},
        {"negative text length", negativeText, "invalid file format"},
        {"span count beyond the blob", manySpans, "invalid file format"},
        {"negative span count", negativeSpans, "invalid file format"},
        {"generator kind 3", otherKind, "invalid file format"},
        {"monthly day 0", monthlyDayZero, "day >= 1 && day <= 31"},
        {"daily step 0", dailyStepZero, "step > 0"},
        {"week day 9", badWeekDay, "invalid file format"},
        {"no number of hours", nanHours, "invalid file format"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ImportCalendarError(item.blob), item.message) << item.name;
    }
    // The calendar's own refusal of a length of 0.
    EXPECT_NE(ImportCalendarError(zeroHours), "");
    // A rule that the repeat type does not select is not checked.
    CalendarBlobBuilder dailyDayZero = header(14, 1);
    // The same day 0 that fails above under type 2 passes under the daily type 0, which does not
    // use it.
    AddException(dailyDayZero, -1, 0, 1, {}, 0, 0, 0, 0).Hours(8, 40, 160, 1920);
    EXPECT_EQ(ImportCalendarError(dailyDayZero), "");
}

}  // namespace
}  // namespace mw::importexport::test
