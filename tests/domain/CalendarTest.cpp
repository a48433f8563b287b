/*
 * Covers a calendar's behaviour in memory: its list of work-time generators, the four lengths in
 * hours, its role as the project's default, and cloning and undo. Changes belong in transactions;
 * a generator change outside one throws. The lengths are values of their own, which
 * UpdateHoursFromWorkWeek derives from the first work week in the generator list. The project's
 * null calendar is the special case: it is invisible, has the id 0 and refuses a new length.
 */
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/core/Exception.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "DomainTestUtils.h"

namespace mw::domain::test {
namespace {

class CalendarTest : public DomainTest {
protected:
    Calendar& NewCalendar()
    {
        return *InTransaction([&] { return CreateCalendar(GetProject()); });
    }
};

// Marks all seven days as free before giving the listed ones a single span from midnight, so no
// day of the week stays undefined. With an empty list the result is a week without work, and
// seconds is not used.
std::unique_ptr<date::WorkWeekGenerator> MakeWeek(int seconds, std::initializer_list<date::WeekDay> days)
{
    auto week = std::make_unique<date::WorkWeekGenerator>();
    for (int day = 0; day < 7; ++day) {
        week->SetNonWorkDay(static_cast<date::WeekDay>(day));
    }
    for (const date::WeekDay day : days) {
        week->AddWorkTimeSpan(day, 0, seconds);
    }
    return week;
}

TEST_F(CalendarTest, NewCalendarWorksRoundTheClockWithStandardLengths)
{
    Calendar& calendar = NewCalendar();
    ASSERT_EQ(calendar.GetGenerators().size(), 1u);
    EXPECT_TRUE(*calendar.GetGenerators().front() == *date::WorkWeekGenerator::Make24HourWorkWeek());
    EXPECT_EQ(calendar.hoursPerWorkDay(), 24);
    EXPECT_EQ(calendar.hoursPerWorkWeek(), 168);
    // A new calendar counts 30 days a month and 365 a year: 30 * 24 = 720 and 365 * 24 = 8760.
    // Lengths derived from a work week count 4 and 52 weeks instead, hence 672 and 8736 for
    // round-the-clock work in the next test.
    EXPECT_EQ(calendar.hoursPerWorkMonth(), 720);
    EXPECT_EQ(calendar.hoursPerWorkYear(), 8760);
    EXPECT_FALSE(calendar.IsInvisible());
    EXPECT_GT(calendar.id(), 0);
}

TEST_F(CalendarTest, HoursFromTheFirstWorkWeek)
{
    using date::MON, date::TUE, date::WED, date::THU, date::FRI, date::SAT, date::SUN;
    struct Case {
        const char* name;
        std::function<void(Calendar&)> build;
        double day, week, month, year;
    };
    // The day length is the week's hours divided by its working days. With Saturday's half day
    // that is 5 * 8 + 4 = 44 over 6 days, then 4 * 44 = 176 a month and 52 * 44 = 2288 a year.
    // Without a working day or a work week the standard lengths return.
    const Case cases[] = {
        {"office week", [](Calendar& c) { c.ResetGenerators(MakeWeek(8 * 3600, {MON, TUE, WED, THU, FRI})); }, 8, 40,
         160, 2080},
        {"saturday half day",
         [](Calendar& c) {
             auto week = MakeWeek(8 * 3600, {MON, TUE, WED, THU, FRI});
             week->AddWorkTimeSpan(SAT, 0, 4 * 3600);
             c.ResetGenerators(std::move(week));
         },
         44.0 / 6, 44, 176, 2288},
        {"round the clock", [](Calendar& c) { c.ResetGenerators(MakeWeek(86400, {SUN, MON, TUE, WED, THU, FRI, SAT})); },
         24, 168, 672, 8736},
        {"no working day", [](Calendar& c) { c.ResetGenerators(MakeWeek(0, {})); }, 24, 168, 720, 8760},
        {"no work week", [](Calendar& c) { c.ResetGenerators(std::make_unique<date::ExceptionGenerator>()); }, 24, 168,
         720, 8760},
        {"exception first",
         [](Calendar& c) {
             // The work week is found by its kind, not its position: two days of 6 hours give 12 a
             // week even behind an exception.
             c.ResetGenerators(std::make_unique<date::ExceptionGenerator>());
             c.SetGenerator(MakeWeek(6 * 3600, {MON, TUE}), -1);
         },
         6, 12, 48, 624},
        {"second week ignored",
         [](Calendar& c) {
             c.ResetGenerators(MakeWeek(10 * 3600, {MON}));
             c.SetGenerator(MakeWeek(8 * 3600, {MON, TUE, WED, THU, FRI}), -1);
         },
         10, 10, 40, 520},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Calendar& calendar = NewCalendar();
        InTransaction([&] {
            // Starts from a day length that no case expects. Otherwise the cases ending at 24
            // would pass even if the update did nothing.
            calendar.hoursPerWorkDay.Set(1.0);
            test.build(calendar);
            calendar.UpdateHoursFromWorkWeek();
        });
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkDay(), test.day);
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkWeek(), test.week);
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkMonth(), test.month);
        EXPECT_DOUBLE_EQ(calendar.hoursPerWorkYear(), test.year);
    }
}

TEST_F(CalendarTest, LengthSettersRefuseNonPositiveValuesAndTheNullCalendar)
{
    Calendar& calendar = NewCalendar();
    for (const double value : {0.0, -1.0}) {
        try {
            // The exception leaves the transaction, and the length must still be 168 afterwards.
            InTransaction([&] { calendar.hoursPerWorkWeek.Set(value); });
            ADD_FAILURE() << "accepted " << value;
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetCode(), ExceptionCode::NEGATIVE_OR_ZERO);
        }
        EXPECT_EQ(calendar.hoursPerWorkWeek(), 168);
    }
    InTransaction([&] { calendar.hoursPerWorkWeek.Set(37.5); });
    EXPECT_EQ(calendar.hoursPerWorkWeek(), 37.5);

    Calendar& nullCalendar = *GetProject().nullCalendar();
    try {
        // Even a positive length is refused here, with an error whose text is the violated
        // condition.
        InTransaction([&] { nullCalendar.hoursPerWorkDay.Set(8.0); });
        ADD_FAILURE() << "the null calendar accepted a length";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "!IsInvisible()");
    }
    EXPECT_EQ(nullCalendar.hoursPerWorkDay(), 24);
}

TEST_F(CalendarTest, SettingTheCurrentLengthEmitsNothing)
{
    Calendar& calendar = NewCalendar();
    int signals = 0;
    signals::Observer observer;
    calendar.hoursPerWorkDay.GetChangedSignal().Connect(observer, [&] { ++signals; });
    // 24 is already the current length, so this counts as no change.
    InTransaction([&] { calendar.hoursPerWorkDay.Set(24.0); });
    EXPECT_EQ(signals, 0);
    InTransaction([&] { calendar.hoursPerWorkDay.Set(7.5); });
    EXPECT_EQ(signals, 1);
}

TEST_F(CalendarTest, DefaultAndInvisibleFollowTheProject)
{
    Project& project = GetProject();
    Calendar& nullCalendar = *project.nullCalendar();
    Calendar& calendar = NewCalendar();
    EXPECT_TRUE(nullCalendar.IsInvisible());
    EXPECT_EQ(nullCalendar.id(), 0);
    EXPECT_TRUE(nullCalendar.IsDefault());
    EXPECT_FALSE(calendar.IsDefault());

    InTransaction([&] { project.defaultCalendar.Set(&calendar); });
    EXPECT_TRUE(calendar.IsDefault());
    EXPECT_FALSE(nullCalendar.IsDefault());

    // With no default chosen, the role falls back to the null calendar, as in a new project.
    InTransaction([&] { project.defaultCalendar.Set(nullptr); });
    EXPECT_TRUE(nullCalendar.IsDefault());
    EXPECT_FALSE(calendar.IsDefault());
}

TEST_F(CalendarTest, GeneratorChangesAreUndoable)
{
    Calendar& calendar = NewCalendar();
    // This is a transaction of its own, so the undo takes back this step and not the calendar's
    // creation.
    InTransaction([&] { calendar.SetGenerator(std::make_unique<date::ExceptionGenerator>(), -1); });
    ASSERT_EQ(calendar.GetGenerators().size(), 2u);
    // Without the recorded change the undo would leave the second generator in place.
    Undo();
    ASSERT_EQ(calendar.GetGenerators().size(), 1u);
    EXPECT_TRUE(*calendar.GetGenerators().front() == *date::WorkWeekGenerator::Make24HourWorkWeek());
}

TEST_F(CalendarTest, GeneratorChangeOutsideATransactionFails)
{
    Calendar& calendar = NewCalendar();
    EXPECT_THROW(calendar.SetGenerator(std::make_unique<date::ExceptionGenerator>(), -1), std::runtime_error);
}

TEST_F(CalendarTest, CloneCopiesGeneratorsAndLengths)
{
    Calendar& calendar = NewCalendar();
    InTransaction([&] {
        calendar.ResetGenerators(MakeWeek(8 * 3600, {date::MON}));
        calendar.hoursPerWorkDay.Set(8.0);
    });
    auto* copy = InTransaction([&] { return dynamic_cast<Calendar*>(calendar.Clone()); });
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetGenerators().size(), 1u);
    EXPECT_TRUE(*copy->GetGenerators().front() == *calendar.GetGenerators().front());
    // Equal contents at different addresses: the copy has its own generators, so editing those of
    // one calendar cannot alter the other's.
    EXPECT_NE(copy->GetGenerators().front().get(), calendar.GetGenerators().front().get());
    EXPECT_EQ(copy->hoursPerWorkDay(), 8);
    EXPECT_NE(copy->id(), calendar.id());
    EXPECT_TRUE(copy->IsKindOf(Calendar::GetStaticClassId()));
    EXPECT_TRUE(copy->IsKindOf(Object::GetStaticClassId()));
}

}  // namespace
}  // namespace mw::domain::test
