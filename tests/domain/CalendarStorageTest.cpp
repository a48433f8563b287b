/*
 * Pins down how a calendar's work-time generators are written to fields and read back. Field ids
 * consist of a name, the generator's index and, for nested containers, bracketed positions; the
 * count is stored under "generators". Some tests compare these fields after a committed change.
 * Others use Reload, which removes chosen fields, writes replacements through a Memento and
 * returns the restored calendar, so a test can feed the restore an unknown kind or leave a field
 * out.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "serialization/Exception.h"
#include "serialization/HistoryManager.h"
#include "serialization/Memento.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Snapshot.h"
#include "serialization/SnapshotField.h"
#include "serialization/SnapshotObject.h"
#include "SchedulingTestUtils.h"

namespace mw::domain::test {
namespace {

using serialization::Memento;
using serialization::SnapshotField;
using Spans = std::vector<std::tuple<std::int32_t, std::int32_t>>;

// Spans are stored in seconds since midnight, so 7 * kHour appears as 25200.
constexpr int kHour = 3600;

class CalendarStorageTest : public SchedulingTest {
protected:
    Calendar& NewCalendar()
    {
        return *InTransaction([&] { return CreateCalendar(GetProject()); });
    }

    // Throws when the id is unknown, so a test stops with the id in the message instead of
    // following a null pointer. Tests that expect a field to be absent ask Stored(...).GetField
    // themselves.
    const SnapshotField& Field(const Object& object, const std::string& id)
    {
        const SnapshotField* field = Stored(object).GetField(id);
        if (field == nullptr) {
            throw std::runtime_error("no field " + id);
        }
        return *field;
    }

    // Checks the stored type before reading, because the type of a field is part of the format the
    // tests fix. The check does not stop the test; the read follows either way.
    template <class T>
    T Value(const Object& object, const std::string& id, SnapshotField::Type type)
    {
        const SnapshotField& field = Field(object, id);
        EXPECT_EQ(field.GetType(), type) << id;
        return serialization::ReadValue<T>(field);
    }

    // Looks up the counterpart of object in the reloaded project. Fields matching dropped are
    // taken out and write supplies new ones; an error raised by the restore reaches the caller.
    Calendar& Reload(const Object& object, const std::regex& dropped, const std::function<void(Memento&)>& write)
    {
        return Find<Calendar>(ReloadWith(object, dropped, write), object);
    }

    // Covers the count and the numbered generator fields. A digit has to follow each name but
    // generators, and the trailing .* takes in nested ids: spans0[1][0] matches, hoursPerWorkDay
    // does not.
    static std::regex GeneratorFields()
    {
        return std::regex(
            "generators|(name|begin|end|type|spans|workTimeSpans|repeat|step|weeklyWeekDays|yearlyMonth|day|ordinal|"
            "weekDay)[0-9].*");
    }

    // Writes the four fields that the generator kinds have in common, with the widest possible
    // date range. The index goes into the name too, so g0 and g2 can be told apart after the
    // restore.
    static void StoreHeader(Memento& memento, int index, std::int32_t type)
    {
        const std::string i = std::to_string(index);
        memento.Set("name" + i, std::string("g") + i);
        memento.Set("begin" + i, date::Date::GetMinimum());
        memento.Set("end" + i, date::Date::GetMaximum());
        memento.Set("type" + i, type);
    }

};

TEST_F(CalendarStorageTest, NewCalendarStoresOneRoundTheClockWeek)
{
    Calendar& calendar = NewCalendar();
    EXPECT_EQ(Value<std::uint64_t>(calendar, "generators", SnapshotField::FT_UINT64), 1u);
    EXPECT_EQ(Field(calendar, "name0").GetType(), SnapshotField::FT_STRING);
    EXPECT_EQ(Field(calendar, "name0").GetString(), "");
    EXPECT_EQ(Field(calendar, "begin0").GetType(), SnapshotField::FT_DATE);
    EXPECT_EQ(Field(calendar, "end0").GetType(), SnapshotField::FT_DATE);
    EXPECT_EQ(Value<std::int32_t>(calendar, "type0", SnapshotField::FT_INT32), 1);
    EXPECT_EQ(Field(calendar, "spans0").GetType(), SnapshotField::FT_CONTAINER);
    // One element per week day, Sunday first. Inside a day each span is a pair, so spans0[1][0][1]
    // is the end of Monday's first span.
    EXPECT_EQ(Field(calendar, "spans0").GetDataSize(), 7u);
    for (int day = 0; day < 7; ++day) {
        const std::string id = "spans0[" + std::to_string(day) + "]";
        ASSERT_EQ(Field(calendar, id).GetDataSize(), 1u) << id;
        EXPECT_EQ(Value<std::int32_t>(calendar, id + "[0][0]", SnapshotField::FT_INT32), 0);
        EXPECT_EQ(Value<std::int32_t>(calendar, id + "[0][1]", SnapshotField::FT_INT32), 86400);
    }
    EXPECT_EQ(Value<double>(calendar, "hoursPerWorkDay", SnapshotField::FT_DOUBLE), 24.0);
    EXPECT_EQ(Stored(calendar).GetField("generators0"), nullptr);
}

TEST_F(CalendarStorageTest, WorkWeekDaysAsContainersOfPairsOrNull)
{
    Calendar& calendar = NewCalendar();
    InTransaction([&] {
        auto week = std::make_unique<date::WorkWeekGenerator>();
        // Wednesday gets neither spans nor SetNonWorkDay and so stays undefined, which is stored
        // as null. Saturday and Sunday are defined as free and are stored as empty containers; the
        // two forms must not be mixed up.
        for (const date::WeekDay day : {date::MON, date::TUE, date::THU, date::FRI}) {
            week->AddWorkTimeSpan(day, 7 * kHour, 11 * kHour);
            week->AddWorkTimeSpan(day, 12 * kHour, 16 * kHour);
        }
        week->SetNonWorkDay(date::SAT);
        week->SetNonWorkDay(date::SUN);
        calendar.ResetGenerators(std::move(week));
    });
    EXPECT_EQ(Field(calendar, "spans0[0]").GetType(), SnapshotField::FT_CONTAINER);
    EXPECT_EQ(Field(calendar, "spans0[0]").GetDataSize(), 0u);
    EXPECT_EQ(Field(calendar, "spans0[3]").GetType(), SnapshotField::FT_NULL);  // Wednesday undefined
    ASSERT_EQ(Field(calendar, "spans0[1]").GetDataSize(), 2u);
    EXPECT_EQ(Value<std::int32_t>(calendar, "spans0[1][0][0]", SnapshotField::FT_INT32), 25200);
    EXPECT_EQ(Value<std::int32_t>(calendar, "spans0[1][0][1]", SnapshotField::FT_INT32), 39600);
    EXPECT_EQ(Value<std::int32_t>(calendar, "spans0[1][1][0]", SnapshotField::FT_INT32), 43200);
    EXPECT_EQ(Value<std::int32_t>(calendar, "spans0[1][1][1]", SnapshotField::FT_INT32), 57600);

    Project& reopened = RoundTrip();
    const Calendar* back = nullptr;
    for (const Calendar* candidate : reopened.GetCalendars()) {
        if (candidate->GetObjectId() == calendar.GetObjectId()) {
            back = candidate;
        }
    }
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetGenerators().size(), 1u);
    EXPECT_TRUE(*back->GetGenerators().front() == *calendar.GetGenerators().front());
}

TEST_F(CalendarStorageTest, ExceptionSpanListForms)
{
    struct Case {
        const char* name;
        std::function<void(date::ExceptionGenerator&)> spans;
        SnapshotField::Type type;
        std::uint64_t elements;
    };
    // Three meanings need three forms: a container of pairs for set hours, an empty container for
    // a day off, and null where the exception leaves the week's hours in force.
    const Case cases[] = {
        {"restricted hours", [](date::ExceptionGenerator& g) { g.AddWorkTimeSpan(8 * kHour, 12 * kHour); },
         SnapshotField::FT_CONTAINER, 1},
        {"holiday", [](date::ExceptionGenerator& g) { g.SetNonWorking(); }, SnapshotField::FT_CONTAINER, 0},
        {"week hours kept", [](date::ExceptionGenerator& g) { g.ResetWorkTimeSpans(); }, SnapshotField::FT_NULL, 0},
    };
    Calendar& calendar = NewCalendar();
    InTransaction([&] {
        for (const Case& test : cases) {
            auto exception = std::make_unique<date::ExceptionGenerator>();
            exception->SetName(test.name);
            test.spans(*exception);
            // The index -1 appends, so the round-the-clock week of the new calendar stays at 0 and
            // the exceptions take 1 to 3.
            calendar.SetGenerator(std::move(exception), -1);
        }
    });
    EXPECT_EQ(Value<std::uint64_t>(calendar, "generators", SnapshotField::FT_UINT64), 4u);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string index = std::to_string(i + 1);
        EXPECT_EQ(Value<std::int32_t>(calendar, "type" + index, SnapshotField::FT_INT32), 2);
        const SnapshotField& spans = Field(calendar, "workTimeSpans" + index);
        EXPECT_EQ(spans.GetType(), cases[i].type);
        if (cases[i].type == SnapshotField::FT_CONTAINER) {
            EXPECT_EQ(spans.GetDataSize(), cases[i].elements);
        }
        // The repeat fields are written even though no case sets a repeat rule; these are the
        // values of a fresh exception.
        EXPECT_EQ(Field(calendar, "weeklyWeekDays" + index).GetDataSize(), 7u);
        EXPECT_EQ(Value<std::uint8_t>(calendar, "yearlyMonth" + index, SnapshotField::FT_UINT8), 1);
        EXPECT_EQ(Value<std::uint8_t>(calendar, "weekDay" + index, SnapshotField::FT_UINT8), date::MON);
        EXPECT_EQ(Value<std::int32_t>(calendar, "repeat" + index, SnapshotField::FT_INT32), 0);
    }
    // The pattern $^ matches no field name and the writer adds nothing, so this is a plain reload.
    Calendar& back = Reload(calendar, std::regex("$^"), [](Memento&) {});
    ASSERT_EQ(back.GetGenerators().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(*back.GetGenerators()[i] == *calendar.GetGenerators()[i]) << i;
    }
}

TEST_F(CalendarStorageTest, TwelveGeneratorsWithEveryRuleRoundTripInOrder)
{
    Calendar& calendar = NewCalendar();
    InTransaction([&] {
        calendar.ClearGenerators();
        // Twelve generators push the index to two digits. As text, name10 sorts before name2, so
        // the restore has to go by number to keep the order. Each of the six rules comes up twice.
        for (int i = 0; i < 12; ++i) {
            auto exception = std::make_unique<date::ExceptionGenerator>();
            exception->SetName("rule " + std::to_string(i));
            exception->SetBegin(date::Date(2020 + i, 1, 1));
            exception->SetEnd(date::Date(2030 + i, 6, 30));
            switch (i % 6) {
            case 0:
                exception->SetDaily(3);
                break;
            case 1:
                exception->SetWeekly(2, date::WeekDayFlags{false, true, false, true, false, false, true});
                break;
            case 2:
                exception->SetMonthly(2, 15);
                break;
            case 3:
                exception->SetMonthly(1, 2, date::TUE);
                break;
            case 4:
                exception->SetYearly(date::December, 24);
                break;
            default:
                exception->SetYearly(date::May, 1, date::FRI);
                break;
            }
            // The span starts i minutes after midnight, from 0 up to 660 seconds, so no two
            // exceptions have the same hours and a swap would show.
            exception->AddWorkTimeSpan(i * 60, 3 * kHour);
            calendar.SetGenerator(std::move(exception), -1);
        }
    });
    EXPECT_EQ(Field(calendar, "name11").GetString(), "rule 11");
    EXPECT_EQ(Stored(calendar).GetField("name011"), nullptr);

    Calendar& back = Reload(calendar, std::regex("$^"), [](Memento&) {});
    ASSERT_EQ(back.GetGenerators().size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_TRUE(*back.GetGenerators()[i] == *calendar.GetGenerators()[i]) << i;
    }
}

TEST_F(CalendarStorageTest, RestoreJoinsClampsAndSkipsUnknownKinds)
{
    Calendar& calendar = NewCalendar();
    Calendar& back = Reload(calendar, GeneratorFields(), [](Memento& memento) {
        // Three generators are announced, but the middle one has a kind the restore does not know.
        // It is passed over without an error, which leaves g0 and g2.
        memento.Set("generators", std::uint64_t(3));
        StoreHeader(memento, 0, 1);
        std::vector<std::optional<Spans>> days(7);
        // Monday's spans touch at 3600 and are joined to 0 to 7200. Tuesday's span reaches past
        // both ends of the day and is cut to 0 to 86400, a full day.
        days[date::MON] = Spans{{0, 3600}, {3600, 7200}};
        days[date::TUE] = Spans{{-600, 90000}};
        days[date::SUN] = Spans{};
        memento.Set("spans0", days);
        StoreHeader(memento, 1, 5);
        StoreHeader(memento, 2, 2);
        memento.Set("workTimeSpans2", std::optional<Spans>());
        // The repeat value 7 is no known rule, so the exception falls back to daily with step 1,
        // and the stored step of 4 is not used. Having two week day flags instead of seven does
        // not stop the restore either.
        memento.Set("repeat2", std::int32_t(7));
        memento.Set("step2", std::int32_t(4));
        memento.Set("weeklyWeekDays2", std::vector<bool>{true, true});
        memento.Set("yearlyMonth2", date::March);
        memento.Set("day2", std::int32_t(3));
        memento.Set("ordinal2", std::int32_t(2));
        memento.Set("weekDay2", date::WED);
    });
    ASSERT_EQ(back.GetGenerators().size(), 2u);

    const auto* week = dynamic_cast<const date::WorkWeekGenerator*>(back.GetGenerators()[0].get());
    ASSERT_NE(week, nullptr);
    EXPECT_EQ(week->GetName(), "g0");
    const auto& monday = week->GetWorkTimeSpans(date::MON);
    ASSERT_TRUE(monday.has_value());
    ASSERT_EQ(monday->iterative_size(), 1u);
    EXPECT_EQ(boost::icl::lower(*monday->begin()), 0);
    EXPECT_EQ(boost::icl::upper(*monday->begin()), 7200);
    EXPECT_TRUE(week->IsFullWorkDay(date::TUE));
    EXPECT_TRUE(week->IsNonWorkDay(date::SUN));
    EXPECT_TRUE(week->IsUndefinedDay(date::SAT));

    const auto* exception = dynamic_cast<const date::ExceptionGenerator*>(back.GetGenerators()[1].get());
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetName(), "g2");
    EXPECT_EQ(exception->GetRepeatType(), date::ExceptionGenerator::Daily);
    EXPECT_EQ(exception->GetStep(), 1);
    EXPECT_TRUE(exception->IsWorkingDefault());
}

TEST_F(CalendarStorageTest, RestoreRebuildsWithoutRecordingAChange)
{
    Calendar& calendar = NewCalendar();
    InTransaction([&] { calendar.SetGenerator(std::make_unique<date::ExceptionGenerator>(), -1); });
    int changes = 0;
    signals::Observer observer;
    // Connected after the second generator is in place, so the counter sees the undo alone. The
    // undo rebuilds the generators and must not announce that as an edit.
    calendar.changed.Connect(observer, [&] { ++changes; });
    Undo();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(calendar.GetGenerators().size(), 1u);
    // A block left in place after the restore would silence later edits.
    EXPECT_FALSE(calendar.changed.IsBlocked());
}

TEST_F(CalendarStorageTest, NullCalendarGetsStandardLengthsOnLoad)
{
    Calendar& nullCalendar = *GetProject().nullCalendar();
    // The stored lengths are replaced by 8 and 40, yet the null calendar comes back with 24 hours
    // a day and 7 * 24 = 168 a week.
    Calendar& back = Reload(nullCalendar, std::regex("hoursPerWork(Day|Week)"), [](Memento& memento) {
        memento.Set("hoursPerWorkDay", 8.0);
        memento.Set("hoursPerWorkWeek", 40.0);
    });
    EXPECT_EQ(back.hoursPerWorkDay(), 24);
    EXPECT_EQ(back.hoursPerWorkWeek(), 168);
    EXPECT_NO_THROW(back.CheckObject());

    // An ordinary calendar keeps what the file says.
    Calendar& calendar = NewCalendar();
    Calendar& ordinary = Reload(calendar, std::regex("hoursPerWorkDay"),
                                [](Memento& memento) { memento.Set("hoursPerWorkDay", 8.0); });
    EXPECT_EQ(ordinary.hoursPerWorkDay(), 8);
}

TEST_F(CalendarStorageTest, MissingFieldsStopTheRestoreSayingWhatIsMissing)
{
    Calendar& calendar = NewCalendar();
    // The error texts quote the calendar's name, which is not among the dropped fields.
    InTransaction([&] { calendar.SetName("Site"); });
    struct Case {
        const char* name;
        std::function<void(Memento&)> write;
        const char* message;
    };
    const Case cases[] = {
        {"no count", [](Memento&) {}, "Calendar \"Site\": the file holds no count of work-time generators"},
        {"no spans",
         [](Memento& memento) {
             memento.Set("generators", std::uint64_t(1));
             StoreHeader(memento, 0, 1);
         },
         "Calendar \"Site\": the work-time generator field \"spans0\" is missing"},
        {"no name",
         [](Memento& memento) {
             memento.Set("generators", std::uint64_t(1));
             // The fields begin0, end0 and spans0 are absent as well; the message reports name0.
             memento.Set("type0", std::int32_t(1));
         },
         "Calendar \"Site\": the work-time generator field \"name0\" is missing"},
        {"a count far beyond the stored generators",
         [](Memento& memento) {
             // The count is 2^63 - 1 against one set of fields. The restore has to compare the two
             // and report the mismatch, not loop or allocate by the count.
             memento.Set("generators", std::uint64_t(9223372036854775807u));
             StoreHeader(memento, 0, 1);
         },
         "Calendar \"Site\": the file holds 9223372036854775807 work-time generators, but the fields of 1"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        try {
            Reload(calendar, GeneratorFields(), test.write);
            ADD_FAILURE() << "restored";
        } catch (const serialization::Exception& error) {
            EXPECT_EQ(error.GetCode(), serialization::ExceptionCode::InvalidFieldFormat);
            EXPECT_STREQ(error.what(), test.message);
        }
    }
}

}  // namespace
}  // namespace mw::domain::test
