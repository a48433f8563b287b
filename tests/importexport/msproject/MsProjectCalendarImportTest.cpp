// Calendars of a Microsoft Project XML file: week days, work weeks and exceptions.

#include <string>
#include <vector>

#include <boost/lexical_cast.hpp>

#include <gtest/gtest.h>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Calendar.h"
#include "importexport/msproject/MsProjectReader.h"
#include "msproject/MsProjectImportFixture.h"
#include "serialization/StringConversion.h"

namespace mw::importexport::test::reader {
namespace {

using date::Date;
using date::ExceptionGenerator;
using date::WorkWeekGenerator;

/// "off", "undefined" or the spans as "begin-end" separated by commas.
std::string SpansText(const WorkWeekGenerator::OptionalWorkTimeSpans& spans)
{
    // An optional without a value and an empty set of spans are different answers: "undefined"
    // means the week says nothing about the day, "off" means it names the day as free of work. The
    // value must be tested first, because the lines after it dereference the optional.
    if (!spans) {
        return "undefined";
    }
    if (spans->empty()) {
        return "off";
    }
    std::string text;
    // The bounds are seconds since midnight, so work from 08:00 to 12:00 reads "28800-43200" and a
    // whole day reads "0-86400".
    for (const auto& span : *spans) {
        text += (text.empty() ? "" : ",") + std::to_string(boost::icl::lower(span)) + "-" +
                std::to_string(boost::icl::upper(span));
    }
    return text;
}

/// The seven days of a work week, Sunday first, separated by " | ".
std::string WeekText(const WorkWeekGenerator& week)
{
    std::string text;
    // The cast needs date::WeekDay to count from 0 for Sunday to 6 for Saturday. Day types in the
    // XML count from 1, so day type 2, Monday, appears at index 1 of the text.
    for (int day = 0; day < 7; ++day) {
        text += (day == 0 ? "" : " | ") + SpansText(week.GetWorkTimeSpans(static_cast<date::WeekDay>(day)));
    }
    return text;
}

/// A calendar element named "C" with UID 1 and these children added.
XmlElement CalendarWith(const std::vector<XmlElement>& children)
{
    // The children are added in the order given, so a test decides the order of the elements in
    // the file.
    XmlElement calendar = Calendar(1, "C");
    for (const XmlElement& child : children) {
        calendar.Add(child);
    }
    return calendar;
}

// Gives the generator at an index as the kind the test expects. A wrong index or kind throws with
// a message, which fails the test instead of letting it read through a bad pointer. The reference
// is to the object held in the calendar's list, so use it only while the calendar keeps that
// generator.
template <class G>
const G& GeneratorAt(const domain::Calendar& calendar, std::size_t index)
{
    const auto& generators = calendar.GetGenerators();
    // The subscript below does no range check of its own.
    if (index >= generators.size()) {
        throw std::runtime_error("no generator " + std::to_string(index));
    }
    // The pointer form of dynamic_cast answers a generator of another kind with null, which the
    // next test turns into a readable error.
    const auto* generator = dynamic_cast<const G*>(generators[index].get());
    if (generator == nullptr) {
        throw std::runtime_error("generator " + std::to_string(index) + " is of another kind");
    }
    return *generator;
}

// The base week always sits at index 0 in these tests. The work weeks and exceptions of the later
// tests are therefore looked up from index 1 on.
TEST_F(MsProjectImportTest, TheWeekDaysBecomeTheOnlyGenerator)
{
    Import({XmlElement("Calendars").Add(CalendarWith({OfficeWeekDays()}))});
    const domain::Calendar& calendar = GetCalendar("C");
    ASSERT_EQ(calendar.GetGenerators().size(), 1u);
    const auto& week = GeneratorAt<WorkWeekGenerator>(calendar, 0);
    EXPECT_EQ(week.GetName(), "Default");
    // The base week has no period in the file, so it covers the full range of dates and leaves no
    // day outside it.
    EXPECT_EQ(week.GetBegin(), Date::GetMinimum());
    EXPECT_EQ(week.GetEnd(), Date::GetMaximum());
    // These are 08:00 to 12:00 and 13:00 to 17:00: 8 * 3600 = 28800, 12 * 3600 = 43200, 13 * 3600
    // = 46800 and 17 * 3600 = 61200. Saturday and Sunday must be "off", not "undefined".
    const std::string office = "28800-43200,46800-61200";
    EXPECT_EQ(WeekText(week), "off | " + office + " | " + office + " | " + office + " | " + office + " | " + office +
                                  " | off");
}

// Each row compares the text of the whole week, so it also shows that the days it does not mention
// are left undefined.
TEST_F(MsProjectImportTest, WeekDayVariants)
{
    using Times = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        // No value leaves the element out of the calendar, which is not the same as an empty
        // element: without it all seven days work round the clock, with an empty one all seven
        // stay undefined.
        std::optional<XmlElement> weekDays;
        const char* week;  // Sunday to Saturday
    };
    // An end at "00:00:00" counts as the end of the day, 86400. "8:00:00" is one character short
    // and reads as 0, so 8:00 to 12:00 becomes 0-43200. A span from 12:00 to 08:00 is dropped
    // alone, and 13:00 to 14:00 beside it still gives 46800-50400.
    const Case cases[] = {
        {"no week days", std::nullopt, "0-86400 | 0-86400 | 0-86400 | 0-86400 | 0-86400 | 0-86400 | 0-86400"},
        {"empty week days", XmlElement("WeekDays"),
         "undefined | undefined | undefined | undefined | undefined | undefined | undefined"},
        {"midnight to midnight", std::move(XmlElement("WeekDays").Add(WeekDay(2, true, Times{{"00:00:00", "00:00:00"}}))),
         "undefined | 0-86400 | undefined | undefined | undefined | undefined | undefined"},
        {"seven characters start at midnight",
         std::move(XmlElement("WeekDays").Add(WeekDay(3, true, Times{{"8:00:00", "12:00:00"}}))),
         "undefined | undefined | 0-43200 | undefined | undefined | undefined | undefined"},
        {"unusable times pass over",
         std::move(XmlElement("WeekDays").Add(WeekDay(4, true, Times{{"12:00:00", "08:00:00"}, {"13:00:00", "14:00:00"}}))),
         "undefined | undefined | undefined | 46800-50400 | undefined | undefined | undefined"},
        {"working without times stays undefined", std::move(XmlElement("WeekDays").Add(WeekDay(5, true))),
         "undefined | undefined | undefined | undefined | undefined | undefined | undefined"},
        // Day types that name no weekday are passed over before "DayWorking" is read.
        {"day types 0, 8 and -1", std::move(XmlElement("WeekDays")
                                                .Add(XmlElement("WeekDay").Add("DayType", 0))
                                                .Add(XmlElement("WeekDay").Add("DayType", 8))
                                                .Add(XmlElement("WeekDay").Add("DayType", -1))
                                                .Add(WeekDay(7, false))),
         "undefined | undefined | undefined | undefined | undefined | undefined | off"},
        {"a later day of the same type replaces the spans",
         std::move(XmlElement("WeekDays")
                       .Add(WeekDay(1, true, Times{{"08:00:00", "09:00:00"}}))
                       .Add(WeekDay(1, true, Times{{"10:00:00", "11:00:00"}}))),
         "36000-39600 | undefined | undefined | undefined | undefined | undefined | undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row imports a calendar named "C" again, so it starts from a renewed fixture and
        // the lookup by name finds the calendar of this row.
        Renew();
        std::vector<XmlElement> children;
        if (c.weekDays) {
            children.push_back(*c.weekDays);
        }
        Import({XmlElement("Calendars").Add(CalendarWith(children))});
        const domain::Calendar& calendar = GetCalendar("C");
        // A failed ASSERT leaves the whole test, so the remaining rows do not run after it. A
        // failed EXPECT below lets them go on.
        ASSERT_EQ(calendar.GetGenerators().size(), 1u);
        EXPECT_EQ(WeekText(GeneratorAt<WorkWeekGenerator>(calendar, 0)), c.week);
    }
}

// A work week becomes a generator only if it has both a usable period and week days. Those that
// qualify keep their order in the file, after the base week.
TEST_F(MsProjectImportTest, WorkWeeksWithAPeriodFollowTheBaseWeek)
{
    using Times = std::vector<std::pair<std::string, std::string>>;
    // Each week built here defines Monday alone, 07:00 to 15:00. Without a period the TimePeriod
    // element is left out altogether.
    const auto workWeek = [](const char* name, std::optional<XmlElement> period) {
        XmlElement week("WorkWeek");
        week.Add("Name", name);
        if (period) {
            week.Add(*period);
        }
        week.Add(XmlElement("WeekDays").Add(WeekDay(2, true, Times{{"07:00:00", "15:00:00"}})));
        return week;
    };
    Import({XmlElement("Calendars")
                .Add(CalendarWith({OfficeWeekDays(),
                                   std::move(XmlElement("WorkWeeks")
                                                 .Add(workWeek("Summer", TimePeriod("2024-06-01T00:00:00",
                                                                                    "2024-08-31T23:59:59")))
                                                 .Add(workWeek("Open", std::nullopt))
                                                 .Add(XmlElement("WorkWeek").Add("Name", "No days").Add(
                                                     TimePeriod("2024-01-01T00:00:00", "2024-02-01T00:00:00")))
                                                 .Add(workWeek("Backwards", TimePeriod("2024-05-01T00:00:00",
                                                                                       "2024-04-01T00:00:00")))
                                                 .Add(workWeek("Open end", TimePeriod("2025-01-01T00:00:00",
                                                                                      std::nullopt)))
                                                 .Add(workWeek("Last day", TimePeriod("2099-01-01T00:00:00",
                                                                                      "2099-12-31T12:00:00")))
                                                 .Add(workWeek("Midnight", TimePeriod("2026-01-01",
                                                                                      "2026-02-01"))))}))});
    const domain::Calendar& calendar = GetCalendar("C");
    // Seven work weeks go in and four come out, plus the base week. "Open" has no period, "No
    // days" has no week days and "Backwards" ends before it begins, so these three add nothing.
    // That puts "Summer" at 1, "Open end" at 2, "Last day" at 3 and "Midnight" at 4.
    ASSERT_EQ(calendar.GetGenerators().size(), 5u);
    const auto& summer = GeneratorAt<WorkWeekGenerator>(calendar, 1);
    EXPECT_EQ(summer.GetName(), "Summer");
    EXPECT_EQ(summer.GetBegin(), Date(2024, 6, 1));
    // The end of a generator is the first moment after it. The file's 2024-08-31T23:59:59
    // therefore becomes 1 September at midnight, and the last day of August is still covered.
    EXPECT_EQ(summer.GetEnd(), Date(2024, 9, 1));
    EXPECT_EQ(SpansText(summer.GetWorkTimeSpans(date::MON)), "25200-54000");
    // Tuesday is missing from the work week, and a missing day is "undefined" rather than "off":
    // the week must not turn it into a free day.
    EXPECT_EQ(SpansText(summer.GetWorkTimeSpans(date::TUE)), "undefined");
    // A period without an end, or one that ends on the last day of the range, runs to the
    // end of the range.
    const auto& openEnd = GeneratorAt<WorkWeekGenerator>(calendar, 2);
    EXPECT_EQ(openEnd.GetName(), "Open end");
    EXPECT_EQ(openEnd.GetBegin(), Date(2025, 1, 1));
    EXPECT_EQ(openEnd.GetEnd(), Date::GetMaximum());
    EXPECT_EQ(GeneratorAt<WorkWeekGenerator>(calendar, 3).GetEnd(), Date::GetMaximum());
    const auto& midnight = GeneratorAt<WorkWeekGenerator>(calendar, 4);
    EXPECT_EQ(midnight.GetBegin(), Date(2026, 1, 1));
    // An end that is already at midnight stays where it is: 2026-02-01 is not moved on to 2
    // February. These two dates also show that a text without a time of day is accepted.
    EXPECT_EQ(midnight.GetEnd(), Date(2026, 2, 1));
}

// Each row lists the child elements of one exception and the rule they must give. Columns that the
// rule's type does not use hold the filler values 1, January, Monday or no flags, and they are not
// compared.
TEST_F(MsProjectImportTest, ExceptionRules)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> elements;
        ExceptionGenerator::RepeatType type;
        int step;
        date::Month month;
        int day;
        int ordinal;
        date::WeekDay weekDay;
        // The flags run from Sunday to Saturday, one for each of the low seven bits of
        // "DaysOfWeek". 34 is 2 + 32, bits 1 and 5, so Monday and Friday are set.
        std::array<bool, 7> flags;
    };
    using E = ExceptionGenerator;
    const std::array<bool, 7> none{};
    // Months and positions count from 0 in the file and from 1 in the rule: "Month" 11 is
    // December, and "MonthPosition" 1 is ordinal 2. Position 4 gives ordinal 5, which stands for
    // the last one. "MonthItem" 5 is Tuesday and 9 is Saturday. Item 0 means any day, so position
    // 2 becomes day 3 of the month. A type outside the known ones ignores the period, hence step 1
    // despite a "Period" of 5.
    const Case cases[] = {
        {"daily", {{"Type", 1}, {"Period", 3}}, E::Daily, 3, date::January, 1, 1, date::MON, none},
        {"every n days", {{"Type", 7}}, E::Daily, 1, date::January, 1, 1, date::MON, none},
        {"yearly on 25 December", {{"Type", 2}, {"Month", 11}, {"MonthDay", 25}}, E::YearlyByDay, 1, date::December,
         25, 1, date::MON, none},
        {"yearly without month and day", {{"Type", 2}}, E::YearlyByDay, 1, date::January, 1, 1, date::MON, none},
        {"yearly on the last Saturday of January", {{"Type", 3}, {"MonthItem", 9}, {"MonthPosition", 4}},
         E::YearlyByWeekDay, 1, date::January, 1, 5, date::SAT, none},
        {"yearly on the first day of February", {{"Type", 3}, {"Month", 1}, {"MonthItem", 0}, {"MonthPosition", 0}},
         E::YearlyByDay, 1, date::February, 1, 1, date::MON, none},
        {"monthly on the 15th", {{"Type", 4}, {"MonthDay", 15}, {"Period", 2}}, E::MonthlyByDay, 2, date::January, 15,
         1, date::MON, none},
        {"monthly on the second Tuesday", {{"Type", 5}, {"MonthItem", 5}, {"MonthPosition", 1}},
         E::MonthlyByWeekDay, 1, date::January, 1, 2, date::TUE, none},
        {"monthly on the second weekday is read as Sunday", {{"Type", 5}, {"MonthItem", 1}, {"MonthPosition", 1}},
         E::MonthlyByWeekDay, 1, date::January, 1, 2, date::SUN, none},
        {"monthly on the third day", {{"Type", 5}, {"MonthItem", 0}, {"MonthPosition", 2}, {"Period", 4}},
         E::MonthlyByDay, 4, date::January, 3, 1, date::MON, none},
        {"monthly on the last day is read as the last Sunday", {{"Type", 5}, {"MonthItem", 0}, {"MonthPosition", 4}},
         E::MonthlyByWeekDay, 1, date::January, 1, 5, date::SUN, none},
        {"weekly on Monday and Friday", {{"Type", 6}, {"Period", 2}, {"DaysOfWeek", 34}}, E::Weekly, 2, date::January,
         1, 1, date::MON, {false, true, false, false, false, true, false}},
        {"weekly ignores bits past Saturday", {{"Type", 6}, {"DaysOfWeek", 128 + 64 + 1}}, E::Weekly, 1,
         date::January, 1, 1, date::MON, {true, false, false, false, false, false, true}},
        {"other types stay daily", {{"Type", 9}, {"Period", 5}}, E::Daily, 1, date::January, 1, 1, date::MON, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        XmlElement exception("Exception");
        for (const auto& [name, value] : c.elements) {
            exception.Add(name, value);
        }
        // The calendar has no week days, yet the base week is still made. The exception is
        // therefore the second generator, at index 1.
        Import({XmlElement("Calendars").Add(CalendarWith({std::move(XmlElement("Exceptions").Add(exception))}))});
        const domain::Calendar& calendar = GetCalendar("C");
        ASSERT_EQ(calendar.GetGenerators().size(), 2u);
        const auto& rule = GeneratorAt<ExceptionGenerator>(calendar, 1);
        EXPECT_EQ(rule.GetRepeatType(), c.type);
        EXPECT_EQ(rule.GetStep(), c.step);
        // Only the getters that belong to the rule's type are read, because the row's other
        // columns are fillers.
        if (c.type == E::YearlyByDay || c.type == E::YearlyByWeekDay) {
            EXPECT_EQ(rule.GetMonth(), c.month);
        }
        if (c.type == E::YearlyByDay || c.type == E::MonthlyByDay) {
            EXPECT_EQ(rule.GetDay(), c.day);
        }
        if (c.type == E::YearlyByWeekDay || c.type == E::MonthlyByWeekDay) {
            EXPECT_EQ(rule.GetOrdinal(), c.ordinal);
            EXPECT_EQ(rule.GetWeekDay(), c.weekDay);
        }
        if (c.type == E::Weekly) {
            EXPECT_EQ(rule.GetWeekDayFlags(), c.flags);
        }
        // No row has a "DayWorking" element or working times, so each exception must come out as
        // free time.
        EXPECT_TRUE(rule.IsNonWorking());
    }
}

// Two outcomes are kept apart. A month or weekday that cannot be named drops the exception and the
// import goes on; a rule with an impossible number or a missing element makes the whole import
// throw.
TEST_F(MsProjectImportTest, ExceptionsNamingNoMonthOrWeekdayArePassedOverAndBadRulesFail)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> elements;
        const char* error;  // null: passed over
    };
    // Months run from 0 to 11, so 12 and -1 name none, and item 10 lies past Saturday at 9.
    // Position -1 becomes ordinal 0 and breaks "ordinal > 0". The messages are compared in full,
    // so rewording one of those checks in the program means changing its row here.
    const Case cases[] = {
        {"month 12", {{"Type", 2}, {"Month", 12}}, nullptr},
        {"month -1", {{"Type", 3}, {"Month", -1}, {"MonthItem", 3}, {"MonthPosition", 0}}, nullptr},
        {"month item 10", {{"Type", 5}, {"MonthItem", 10}, {"MonthPosition", 0}}, nullptr},
        {"period 0", {{"Type", 1}, {"Period", 0}}, "step > 0"},
        {"day of month 32", {{"Type", 4}, {"MonthDay", 32}}, "day >= 1 && day <= 31"},
        {"position -1", {{"Type", 5}, {"MonthItem", 4}, {"MonthPosition", -1}}, "ordinal > 0"},
        {"monthly without day", {{"Type", 4}}, "No such node (MonthDay)"},
        {"ordinal rule without position", {{"Type", 5}, {"MonthItem", 4}}, "No such node (MonthPosition)"},
        {"no type", {{"Period", 2}}, "No such node (Type)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        XmlElement exception("Exception");
        for (const auto& [name, value] : c.elements) {
            exception.Add(name, value);
        }
        // ImportError() hands back the text of the exception, or "no exception" when the import
        // passes.
        const std::string error =
            ImportError({XmlElement("Calendars").Add(CalendarWith({std::move(XmlElement("Exceptions").Add(exception))}))});
        if (c.error == nullptr) {
            EXPECT_EQ(error, "no exception");
            // Only the base week is left: the exception was dropped without taking the calendar
            // with it.
            EXPECT_EQ(GetCalendar("C").GetGenerators().size(), 1u);
        } else {
            EXPECT_EQ(error, c.error);
        }
    }
}

// The first half covers the work time of an exception, the second how its end follows from the
// period or from the count of occurrences.
TEST_F(MsProjectImportTest, ExceptionWorkTimeAndEnd)
{
    using Times = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        std::optional<bool> dayWorking;
        std::optional<Times> times;
        const char* spans;
    };
    // Times decide before the flag: 09:00 to 11:00 gives 32400-39600 even when "DayWorking" is 0.
    // With no times at all the day is off, even if marked as working. Times that are present but
    // unusable give "undefined", so the ordinary work of those days remains.
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, "off"},
        {"working without times", true, std::nullopt, "off"},
        {"working times", true, Times{{"09:00:00", "11:00:00"}}, "32400-39600"},
        {"times win over not working", false, Times{{"09:00:00", "11:00:00"}}, "32400-39600"},
        {"no usable time keeps the days' work", true, Times{{"11:00:00", "09:00:00"}}, "undefined"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        XmlElement exception("Exception");
        exception.Add("Type", 1);
        if (c.dayWorking) {
            exception.Add("DayWorking", *c.dayWorking ? 1 : 0);
        }
        if (c.times) {
            exception.Add(WorkingTimes(*c.times));
        }
        Import({XmlElement("Calendars").Add(CalendarWith({std::move(XmlElement("Exceptions").Add(exception))}))});
        EXPECT_EQ(SpansText(GeneratorAt<ExceptionGenerator>(GetCalendar("C"), 1).GetWorkTimeSpans()), c.spans);
    }

    // Occurrences count only when the file says the exception was entered by them.
    Renew();
    // The period runs from 24 to 31 December, eight days. The count differs from that on purpose,
    // so the results show which of the two was used.
    const auto holidays = [](const char* name, int byOccurrences, int count = 3) {
        return std::move(XmlElement("Exception")
                             .Add("Name", name)
                             .Add(TimePeriod("2024-12-24T00:00:00", "2024-12-31T23:59:00"))
                             .Add("Type", 1)
                             .Add("EnteredByOccurrences", byOccurrences)
                             .Add("Occurrences", count));
    };
    Import({XmlElement("Calendars")
                .Add(CalendarWith({std::move(XmlElement("Exceptions")
                                                 .Add(holidays("three", 1))
                                                 .Add(holidays("period", 0))
                                                 .Add(holidays("none", 1, 0)))}))});
    const auto& three = GeneratorAt<ExceptionGenerator>(GetCalendar("C"), 1);
    EXPECT_EQ(three.GetName(), "three");
    EXPECT_EQ(three.GetBegin(), Date(2024, 12, 24));
    EXPECT_EQ(three.GetOccurrences(), 3);
    // Three daily occurrences fall on 24, 25 and 26 December, and the end is the midnight after
    // the last one.
    EXPECT_EQ(three.GetEnd(), Date(2024, 12, 27));
    const auto& period = GeneratorAt<ExceptionGenerator>(GetCalendar("C"), 2);
    // The count of 3 is ignored here. 23:59 on 31 December rounds up to 1 January, and the rule
    // itself then counts eight days.
    EXPECT_EQ(period.GetEnd(), Date(2025, 1, 1));
    EXPECT_EQ(period.GetOccurrences(), 8);
    // No occurrence at all is no count to end by: the period stays, rather than the rule
    // running on to the end of the supported years.
    const auto& none = GeneratorAt<ExceptionGenerator>(GetCalendar("C"), 3);
    EXPECT_EQ(none.GetEnd(), Date(2025, 1, 1));
}

// A calendar is taken for the null calendar only if it is named "24h", works round the clock and
// has no exceptions. The last three rows each break one of these conditions.
TEST_F(MsProjectImportTest, TheExportsAllDayCalendarOpensAsTheNullCalendar)
{
    XmlElement allDay("WeekDays");
    // Day types 1 to 7 are Sunday to Saturday, and midnight to midnight is the whole day.
    for (int day = 1; day <= 7; ++day) {
        allDay.Add(WeekDay(day, true, {{{"00:00:00", "00:00:00"}}}));
    }
    struct Case {
        const char* label;
        const char* name;
        std::vector<XmlElement> children;
        bool isNull;
    };
    const XmlElement holiday = XmlElement("Exceptions").Add(XmlElement("Exception")
                                                                .Add("Type", 1)
                                                                .Add(TimePeriod("2024-06-21T00:00:00",
                                                                                "2024-06-21T23:59:00")));
    const Case cases[] = {
        {"as the export writes it", "24h", {allDay}, true},
        {"without week days", "24h", {}, true},
        {"with a holiday", "24h", {allDay, holiday}, false},
        {"an office week", "24h", {OfficeWeekDays()}, false},
        {"of another name", "All day", {allDay}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Renew();
        XmlElement calendar = Calendar(0, c.name);
        for (const XmlElement& child : c.children) {
            calendar.Add(child);
        }
        // The task refers to the calendar by UID 0. That reference must still lead somewhere when
        // the calendar is replaced by the null calendar.
        Import({XmlElement("Calendars").Add(calendar),
                XmlElement("Tasks").Add(Task(1, 1, "Cut").Add("CalendarUID", 0).Add("Duration", "PT8H0M0S"))});
        const domain::Calendar* nullCalendar = GetProject().nullCalendar.Get();
        // The null calendar is not in the project's list, so a file that holds nothing else leaves
        // the list empty.
        EXPECT_EQ(GetCalendars().size(), c.isNull ? 0u : 1u);
        EXPECT_EQ(GetTask("Cut").calendar.Get() == nullCalendar, c.isNull);
        EXPECT_EQ(GetTask("Cut").calendar.Get()->name.Get(), c.isNull ? nullCalendar->name.Get() : c.name);
    }
}

TEST_F(MsProjectImportTest, CalendarGuids)
{
    // The GUID is written in capitals and compared with an id read from small letters: case makes
    // no difference to the object's id.
    Import({XmlElement("Calendars").Add(Calendar(1, "C").Add("GUID", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"))});
    EXPECT_EQ(GetCalendar("C").GetObjectId(), serialization::UuidFromString("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));

    struct Case {
        const char* name;
        std::vector<const char*> guids;
    };
    // The first row repeats one GUID in different case, which must still count as a duplicate. The
    // others are forms that the import refuses: braces, missing hyphens and the nil GUID.
    const Case failures[] = {
        {"the same GUID twice", {"0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"}},
        {"braces", {"{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}"}},
        {"no hyphens", {"0a1b2c3d4e5f4a6b8c7d9e0f1a2b3c4d"}},
        {"nil", {"00000000-0000-0000-0000-000000000000"}},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        Renew();
        XmlElement calendars("Calendars");
        // UIDs and names differ between the calendars, so the GUID is the only thing that can
        // clash.
        int uid = 1;
        for (const char* guid : c.guids) {
            calendars.Add(Calendar(uid, "C" + std::to_string(uid)).Add("GUID", guid));
            ++uid;
        }
        EXPECT_NE(ImportError({calendars}), "no exception");
    }
}

TEST_F(MsProjectImportTest, TimesOfDay)
{
    // 8 * 3600 + 30 * 60 + 15 = 30615 seconds since midnight.
    EXPECT_EQ(ParseTimeOfDay("08:30:15"), 8 * 3600 + 30 * 60 + 15);
    // The separators are not looked at, only the digits at their places.
    EXPECT_EQ(ParseTimeOfDay("08.30.15"), 8 * 3600 + 30 * 60 + 15);
    // Any length other than eight characters gives 0 instead of an error: this text has seven, the
    // next one ten.
    EXPECT_EQ(ParseTimeOfDay("8:30:15"), 0);
    EXPECT_EQ(ParseTimeOfDay("08:30:15.0"), 0);
    // Eight characters pass the length test, and then "0x" fails to convert to a number.
    EXPECT_THROW(ParseTimeOfDay("0x:30:15"), boost::bad_lexical_cast);
}

}  // namespace
}  // namespace mw::importexport::test::reader
