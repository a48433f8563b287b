/*
 * Checks how calendars are exported: base weeks, work weeks limited to a period, recurring
 * exceptions, and the calendars derived for resources and materials. Tests hand a list of
 * generators to MakeCalendar, export the project and find the result by its UID. The order of the
 * generators matters: the first work week becomes the calendar's WeekDays, later ones become
 * WorkWeeks, and exception generators become Exceptions. The last tests cover the UID offsets that
 * keep project, resource and material calendars apart.
 */
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "date/Exception.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "MsProjectWriterTest.h"

namespace mw::importexport::test {
namespace {

using date::ExceptionGenerator;
using date::WorkWeekGenerator;

class MsProjectWriterCalendarsTest : public MsProjectWriterTest {
protected:
    /// A new calendar whose generators are exactly these.
    domain::Calendar& MakeCalendar(const std::string& name, std::vector<std::unique_ptr<date::Generator>> generators)
    {
        // The generators are moved into the calendar, so a test must read what it needs from them
        // before this call. The returned reference is used later for the calendar's ID.
        return *Change([&] {
            domain::Calendar* calendar = domain::CreateCalendar(GetProject());
            calendar->name.Set(name);
            // Drops whatever a new calendar starts with, so that the first generator given is the
            // base week.
            calendar->ClearGenerators();
            for (auto& generator : generators) {
                // With -1 the generators keep the order of the list, which the tests rely on when
                // they index the exported elements.
                calendar->SetGenerator(std::move(generator), -1);
            }
            return calendar;
        });
    }

    /// The "Calendar" element with that UID.
    static const XmlNode& FindCalendar(const XmlNode& document, int uid)
    {
        for (const XmlNode* calendar : document.Child("Calendars").All("Calendar")) {
            if (calendar->Text("UID") == std::to_string(uid)) {
                return *calendar;
            }
        }
        // ADD_FAILURE does not end the test, so a node must still be returned. It is static
        // because the caller gets a reference that has to outlive this call.
        ADD_FAILURE() << "no calendar " << uid;
        static const XmlNode kEmpty;
        return kEmpty;
    }

    /// "FromTime-ToTime" of each working time, joined by blanks.
    static std::string Spans(const XmlNode& parent)
    {
        std::string text;
        for (const XmlNode* time : parent.Child("WorkingTimes").All("WorkingTime")) {
            // The blank goes before each span but the first. Two spans give "08:00:00-12:00:00
            // 13:00:00-17:00:00", no working time gives "".
            text += (text.empty() ? "" : " ") + time->Text("FromTime") + "-" + time->Text("ToTime");
        }
        return text;
    }
};

TEST_F(MsProjectWriterCalendarsTest, NullCalendarWorksAllDay)
{
    const XmlNode document = Export();
    // UID 0 stands for having no calendar. The test makes none, and the element is written all the
    // same.
    const XmlNode& calendar = FindCalendar(document, 0);
    EXPECT_EQ(calendar.ChildNames(), (std::vector<std::string>{"Name", "UID", "IsBaseCalendar", "WeekDays"}));
    EXPECT_EQ(calendar.Text("Name"), "24h");
    EXPECT_EQ(calendar.Text("IsBaseCalendar"), "1");
    const std::vector<const XmlNode*> days = calendar.Child("WeekDays").All("WeekDay");
    ASSERT_EQ(days.size(), 7u);
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i]->ChildNames(), (std::vector<std::string>{"DayType", "DayWorking", "WorkingTimes"}));
        // Day types start at 1, indexes at 0.
        EXPECT_EQ(days[i]->Text("DayType"), std::to_string(i + 1));
        EXPECT_EQ(days[i]->Text("DayWorking"), "1");
        // A span from midnight to midnight is the full 24 hours, not an empty one.
        EXPECT_EQ(Spans(*days[i]), "00:00:00-00:00:00");
    }
}

TEST_F(MsProjectWriterCalendarsTest, WeekDaysOfTheBaseWeek)
{
    std::vector<std::unique_ptr<date::Generator>> office;
    office.push_back(WorkWeekGenerator::MakeOfficeWeek());
    const domain::Calendar& officeCalendar = MakeCalendar("Office", std::move(office));

    auto partial = std::make_unique<WorkWeekGenerator>();
    // Saturday is left undefined on purpose, which is not the same as being set as a day off.
    for (int day = date::SUN; day <= date::FRI; ++day) {
        // Seconds of the day: 6 * 3600 is 06:00, and 86400 is the end of the day, which is written
        // as 00:00:00.
        partial->AddWorkTimeSpan(static_cast<date::WeekDay>(day), 6 * 3600, 86400);
    }
    partial->SetName("ignored");
    std::vector<std::unique_ptr<date::Generator>> partialList;
    partialList.push_back(std::move(partial));
    const domain::Calendar& partialCalendar = MakeCalendar("Six days", std::move(partialList));

    std::vector<std::unique_ptr<date::Generator>> undefined;
    // A work week in which no day is defined, in contrast to the calendar without any generator
    // below. Both are expected to give an empty WeekDays element.
    undefined.push_back(std::make_unique<WorkWeekGenerator>());
    const domain::Calendar& undefinedCalendar = MakeCalendar("Undefined", std::move(undefined));

    const domain::Calendar& bare = MakeCalendar("Bare", {});

    const XmlNode document = Export();
    const XmlNode& week = FindCalendar(document, officeCalendar.id.Get());
    EXPECT_EQ(week.Text("Name"), "Office");
    EXPECT_FALSE(week.Has("WorkWeeks"));
    EXPECT_FALSE(week.Has("Exceptions"));
    const std::vector<const XmlNode*> days = week.Child("WeekDays").All("WeekDay");
    ASSERT_EQ(days.size(), 7u);
    // Indexes 0 and 6 are day types 1 and 7, Sunday and Saturday. The office week defines them as
    // days off, so they are present with DayWorking 0.
    for (const std::size_t weekend : {0u, 6u}) {
        EXPECT_EQ(days[weekend]->Text("DayWorking"), "0");
        EXPECT_FALSE(days[weekend]->Has("WorkingTimes"));
    }
    for (std::size_t i = 1; i <= 5; ++i) {
        EXPECT_EQ(days[i]->Text("DayWorking"), "1");
        EXPECT_EQ(Spans(*days[i]), "08:00:00-12:00:00 13:00:00-17:00:00");
    }

    const std::vector<const XmlNode*> six =
        FindCalendar(document, partialCalendar.id.Get()).Child("WeekDays").All("WeekDay");
    // The undefined Saturday has no WeekDay element at all, so the list ends with day type 6,
    // Friday.
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six.back()->Text("DayType"), "6");
    EXPECT_EQ(Spans(*six.front()), "06:00:00-00:00:00");

    EXPECT_TRUE(FindCalendar(document, undefinedCalendar.id.Get()).Child("WeekDays").children.empty());
    const XmlNode& bareCalendar = FindCalendar(document, bare.id.Get());
    EXPECT_EQ(bareCalendar.ChildNames(), (std::vector<std::string>{"Name", "UID", "IsBaseCalendar", "WeekDays"}));
    EXPECT_TRUE(bareCalendar.Child("WeekDays").children.empty());
}

TEST_F(MsProjectWriterCalendarsTest, LaterWorkWeeksHoldForTheirPeriod)
{
    std::vector<std::unique_ptr<date::Generator>> generators;
    generators.push_back(WorkWeekGenerator::MakeOfficeWeek());
    auto summer = std::make_unique<WorkWeekGenerator>();
    summer->SetName("Summer");
    // SetEnd can move the begin as well, as the catch below shows, so the begin is set after it.
    summer->SetEnd(date::Date(2024, 9, 1));
    summer->SetBegin(date::Date(2024, 6, 1));
    // Monday gets its own hours and Friday is a day off. The other five days stay undefined, so
    // two WeekDay elements are expected for this week.
    summer->AddWorkTimeSpan(date::MON, 7 * 3600, 15 * 3600);
    summer->SetNonWorkDay(date::FRI);
    generators.push_back(std::move(summer));
    // A period that ends at the first second of the supported years has no earlier last second.
    auto first = std::make_unique<WorkWeekGenerator>();
    first->SetName("First");
    try {
        first->SetEnd(date::Date::GetMinimum());
    } catch (const date::Exception&) {
        // The begin cannot move a day before the supported years; the end is set all the same.
    }
    // The test depends on the end having been set in spite of the exception.
    ASSERT_EQ(first->GetEnd(), date::Date::GetMinimum());
    generators.push_back(std::move(first));
    const domain::Calendar& calendar = MakeCalendar("Seasons", std::move(generators));

    const XmlNode document = Export();
    const std::vector<const XmlNode*> weeks =
        FindCalendar(document, calendar.id.Get()).Child("WorkWeeks").All("WorkWeek");
    // Two for three generators: the office week comes first and goes to the calendar's own
    // WeekDays.
    ASSERT_EQ(weeks.size(), 2u);
    EXPECT_EQ(weeks[0]->ChildNames(), (std::vector<std::string>{"TimePeriod", "Name", "WeekDays"}));
    EXPECT_EQ(weeks[0]->Child("TimePeriod").Text("FromDate"), "2024-06-01T00:00:00");
    // The generator's end is exclusive and ToDate is the last second inside the period: an end of
    // 2024-09-01 00:00 becomes 2024-08-31T23:59:59.
    EXPECT_EQ(weeks[0]->Child("TimePeriod").Text("ToDate"), "2024-08-31T23:59:59");
    EXPECT_EQ(weeks[0]->Text("Name"), "Summer");
    const std::vector<const XmlNode*> days = weeks[0]->Child("WeekDays").All("WeekDay");
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0]->Text("DayType"), "2");
    EXPECT_EQ(Spans(*days[0]), "07:00:00-15:00:00");
    EXPECT_EQ(days[1]->Text("DayType"), "6");
    EXPECT_EQ(days[1]->Text("DayWorking"), "0");

    EXPECT_EQ(weeks[1]->Child("TimePeriod").Text("ToDate"), "2000-01-01T00:00:00");
}

TEST_F(MsProjectWriterCalendarsTest, ExceptionRules)
{
    // One rule with the child elements it must write and those it must not. The unique_ptr makes a
    // case movable but not copyable.
    struct Case {
        std::string name;
        std::unique_ptr<ExceptionGenerator> generator;
        std::vector<std::pair<std::string, std::string>> expected;
        std::vector<std::string> absent;
    };
    std::vector<Case> cases;
    // The rules share the year 2024 as their period. The end is exclusive, so ToDate is expected
    // as 2024-12-31T23:59:59.
    const auto make = [](const std::string& name) {
        auto generator = std::make_unique<ExceptionGenerator>();
        generator->SetName(name);
        generator->SetBegin(date::Date(2024, 1, 1));
        generator->SetEnd(date::Date(2025, 1, 1));
        return generator;
    };
    {
        auto g = make("Every third day");
        // An interval of 3 days is expected as Type 7 with the interval as Period; the daily rule
        // with interval 1 below is expected as Type 1.
        g->SetDaily(3);
        g->SetNonWorking();
        // The members are initialized from left to right, so the name is read before the generator
        // is moved away. Swapping the two would call GetName on an empty pointer.
        cases.push_back({g->GetName(), std::move(g), {{"Type", "7"}, {"Period", "3"}, {"DayWorking", "0"}},
                         {"DaysOfWeek", "MonthItem", "MonthDay", "Month", "WorkingTimes"}});
    }
    {
        auto g = make("Daily");
        g->SetDaily(1);
        g->ResetWorkTimeSpans();
        // Working with no working times of its own: the days keep their work time.
        cases.push_back({g->GetName(), std::move(g), {{"Type", "1"}, {"Period", "1"}, {"DayWorking", "1"}}, {}});
    }
    {
        auto g = make("Fortnightly");
        date::WeekDayFlags flags{};
        // DaysOfWeek is a bit mask with Sunday as bit 0: Monday is 2 and Friday is 32, together
        // 34.
        flags[date::MON] = true;
        flags[date::FRI] = true;
        g->SetWeekly(2, flags);
        g->AddWorkTimeSpan(9 * 3600, 11 * 3600);
        cases.push_back({g->GetName(), std::move(g),
                         {{"Type", "6"}, {"Period", "2"}, {"DaysOfWeek", "34"}, {"DayWorking", "1"}},
                         {"MonthItem", "MonthDay"}});
    }
    {
        auto g = make("Second Tuesday");
        // Every month, second Tuesday. MonthPosition counts from 0, so the second is 1. MonthItem
        // is the weekday counted from Sunday as 0, plus 3: Tuesday gives 2 + 3 = 5, and Friday in
        // the last case 5 + 3 = 8.
        g->SetMonthly(1, 2, date::TUE);
        cases.push_back({g->GetName(), std::move(g), {{"Type", "5"}, {"MonthItem", "5"}, {"MonthPosition", "1"}},
                         {"Month", "MonthDay", "DaysOfWeek"}});
    }
    {
        auto g = make("Fifteenth");
        // The overload with two arguments takes the interval and the day of the month: the 15th of
        // every second month.
        g->SetMonthly(2, 15);
        cases.push_back({g->GetName(), std::move(g), {{"Type", "4"}, {"Period", "2"}, {"MonthDay", "15"}},
                         {"Month", "MonthItem"}});
    }
    {
        auto g = make("Christmas");
        // Months are written counting from 0, so December is 11 and March below is 2, while the
        // day of the month stays 25.
        g->SetYearly(date::December, 25);
        cases.push_back(
            {g->GetName(), std::move(g), {{"Type", "2"}, {"MonthDay", "25"}, {"Month", "11"}}, {"MonthItem"}});
    }
    {
        auto g = make("Last Friday of March");
        // The last ordinal is written as position 4, after 0 to 3 for the first to the fourth.
        g->SetYearly(date::March, ExceptionGenerator::LAST_ORDINAL, date::FRI);
        cases.push_back({g->GetName(), std::move(g),
                         {{"Type", "3"}, {"MonthItem", "8"}, {"MonthPosition", "4"}, {"Month", "2"}},
                         {"MonthDay"}});
    }
    std::vector<std::unique_ptr<date::Generator>> generators;
    generators.push_back(WorkWeekGenerator::MakeOfficeWeek());
    std::vector<int> occurrences;
    for (Case& test : cases) {
        // Has to be read before the move in the next statement, which leaves the case's pointer
        // null. The names in the cases stay usable.
        occurrences.push_back(test.generator->GetOccurrences());
        generators.push_back(std::move(test.generator));
    }
    const domain::Calendar& calendar = MakeCalendar("Rules", std::move(generators));

    const XmlNode document = Export();
    const std::vector<const XmlNode*> exceptions =
        FindCalendar(document, calendar.id.Get()).Child("Exceptions").All("Exception");
    // One exception per case in the same order, which the shared index below depends on.
    ASSERT_EQ(exceptions.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const XmlNode& exception = *exceptions[i];
        const std::vector<std::string> names = exception.ChildNames();
        // The first six children are the same for all rules; what follows them depends on the kind
        // of rule and is covered by the expected and absent lists.
        const std::vector<std::string> head(names.begin(), names.begin() + 6);
        EXPECT_EQ(head, (std::vector<std::string>{"EnteredByOccurrences", "TimePeriod", "Occurrences", "Name", "Type",
                                                  "Period"}));
        EXPECT_EQ(exception.Text("EnteredByOccurrences"), "1");
        EXPECT_EQ(exception.Child("TimePeriod").Text("FromDate"), "2024-01-01T00:00:00");
        EXPECT_EQ(exception.Child("TimePeriod").Text("ToDate"), "2024-12-31T23:59:59");
        EXPECT_EQ(exception.Text("Occurrences"), std::to_string(occurrences[i]));
        EXPECT_EQ(exception.Text("Name"), cases[i].name);
        for (const auto& [element, value] : cases[i].expected) {
            EXPECT_EQ(exception.Text(element), value) << element;
        }
        for (const std::string& element : cases[i].absent) {
            EXPECT_FALSE(exception.Has(element)) << element;
        }
    }
    // Indexes follow the order of the cases: 1 is "Daily", 2 is "Fortnightly", 3 is "Second
    // Tuesday".
    EXPECT_TRUE(exceptions[1]->Child("WorkingTimes").children.empty());
    EXPECT_EQ(Spans(*exceptions[2]), "09:00:00-11:00:00");
    // Twelve second Tuesdays in 2024.
    EXPECT_EQ(exceptions[3]->Text("Occurrences"), "12");
}

TEST_F(MsProjectWriterCalendarsTest, DerivedCalendarsOfResourcesAndMaterials)
{
    std::vector<std::unique_ptr<date::Generator>> office;
    office.push_back(WorkWeekGenerator::MakeOfficeWeek());
    domain::Calendar& calendar = MakeCalendar("Office", std::move(office));
    // The project's default calendar is the one that the derived calendars must name as their
    // base.
    Change([&] { GetProject().defaultCalendar.Set(&calendar); });
    domain::Resource& digger = Make<domain::Resource>();
    domain::Resource& truck = Make<domain::Resource>();
    Change([&] {
        digger.name.Set("Digger");
        truck.name.Set("Truck");
    });
    auto& earth = *Change([&] {
        auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
        material->NotifyCreated();
        material->name.Set("Earth");
        return material;
    });
    auto& rock = *Change([&] {
        auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
        material->NotifyCreated();
        material->name.Set("Rock");
        return material;
    });

    const XmlNode document = Export();
    const std::vector<const XmlNode*> calendars = document.Child("Calendars").All("Calendar");
    std::vector<std::string> derived;
    std::set<std::string> guids;
    // The form of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
    // 9, a or b.
    const std::regex v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (const XmlNode* node : calendars) {
        // Derived calendars are told apart from the project's own by IsBaseCalendar. Their order
        // in the document is kept, since the list is compared as a whole.
        if (node->Text("IsBaseCalendar") == "0") {
            derived.push_back(node->Text("UID") + " " + node->Text("Name"));
            EXPECT_EQ(node->ChildNames(), (std::vector<std::string>{"UID", "GUID", "Name", "IsBaseCalendar",
                                                                     "IsBaselineCalendar", "BaseCalendarUID"}));
            EXPECT_EQ(node->Text("BaseCalendarUID"), std::to_string(calendar.id.Get()));
            EXPECT_EQ(node->Text("IsBaselineCalendar"), "0");
            EXPECT_TRUE(std::regex_match(node->Text("GUID"), v4)) << node->Text("GUID");
            guids.insert(node->Text("GUID"));
        } else {
            // Fails as soon as a base calendar follows a derived one.
            EXPECT_TRUE(derived.empty()) << "project calendars come first";
        }
    }
    // These two make the literal UIDs below readable. Resources and materials count their IDs
    // separately, so both start at 1 and need different offsets: 1000 + 1 = 1001 and 2000 + 1 =
    // 2001.
    ASSERT_EQ(digger.id.Get(), 1);
    ASSERT_EQ(earth.id.Get(), 1);
    EXPECT_EQ(derived, (std::vector<std::string>{"1001 Digger", "1002 Truck", "2001 Earth", "2002 Rock"}));
    // A set drops duplicates, so four entries mean that the four identifiers differ.
    EXPECT_EQ(guids.size(), 4u);
    EXPECT_NE(rock.id.Get(), earth.id.Get());
    // Every export draws new identifiers.
    const XmlNode again = Export();
    EXPECT_EQ(guids.count(FindCalendar(again, 1001).Text("GUID")), 0u);
}

TEST_F(MsProjectWriterCalendarsTest, UidsStayApartPastAThousand)
{
    // 1000 calendars and 1000 resources: the plain offsets would give calendar 1000, the
    // calendar of resource 1000 and that of material 1 the same UIDs.
    Change([&] {
        for (int i = 0; i < 1000; ++i) {
            domain::CreateCalendar(GetProject());
        }
        for (int i = 0; i < 1000; ++i) {
            (new domain::Resource(GetProject()))->NotifyCreated();
        }
        auto* material = new domain::Material(static_cast<domain::Object&>(GetProject()));
        material->NotifyCreated();
    });
    const UidOffsets offsets = MakeUidOffsets(GetProject());
    // With these offsets calendars take 0 to 1000, resource calendars 2001 to 3000, and the
    // material's calendar 4001, so the ranges do not touch.
    EXPECT_EQ(offsets.resource, 2000);
    EXPECT_EQ(offsets.material, 4000);

    const XmlNode document = Export();
    std::set<std::string> uids;
    for (const XmlNode* calendar : document.Child("Calendars").All("Calendar")) {
        // The insert reports false for a UID that is already there, so a clash is named directly
        // instead of just showing up in the total.
        EXPECT_TRUE(uids.insert(calendar->Text("UID")).second) << calendar->Text("UID");
    }
    // 1001 is the 1000 calendars made here plus the one with UID 0; then come 1000 for the
    // resources and one for the material.
    EXPECT_EQ(uids.size(), 1001u + 1000u + 1u);
    // The outermost UIDs of the ranges: calendar 1000, resources 1 and 1000, material 1.
    EXPECT_EQ(uids.count("1000"), 1u);
    EXPECT_EQ(uids.count("2001"), 1u);
    EXPECT_EQ(uids.count("3000"), 1u);
    EXPECT_EQ(uids.count("4001"), 1u);
    std::set<std::string> resources;
    for (const XmlNode* resource : document.Child("Resources").All("Resource")) {
        // A resource and its derived calendar share one number, so both have to be written with
        // the same offset.
        EXPECT_EQ(resource->Text("CalendarUID"), resource->Text("UID"));
        EXPECT_TRUE(resources.insert(resource->Text("UID")).second);
    }
    EXPECT_EQ(resources.size(), 1000u);
    // The set orders its texts alphabetically. The first is also the lowest number here because
    // all of them have four digits.
    EXPECT_EQ(*resources.begin(), "2001");
}

TEST_F(MsProjectWriterCalendarsTest, SmallIdsKeepThePlainOffsets)
{
    Change([&] {
        // Just below the limit: the highest calendar ID is 998 and the highest resource UID 1000 +
        // 999 = 1999, still under the material offset of 2000. No export is needed, as the offsets
        // come straight from the project.
        for (int i = 0; i < 998; ++i) {
            domain::CreateCalendar(GetProject());
        }
        for (int i = 0; i < 999; ++i) {
            (new domain::Resource(GetProject()))->NotifyCreated();
        }
    });
    const UidOffsets offsets = MakeUidOffsets(GetProject());
    EXPECT_EQ(offsets.resource, 1000);
    EXPECT_EQ(offsets.material, 2000);
}

}  // namespace
}  // namespace mw::importexport::test
