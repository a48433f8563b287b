/*
 * Exports a project as Microsoft Project XML, reads that file into a second project and checks
 * what survives: calendar rules, the task tree with its dates and constraints, links with lags,
 * and the match of tasks to calendars. Each test builds its objects inside Change calls, calls
 * RoundTrip once and then looks the results up by name with FindCalendar and FindTask. Both
 * projects stay alive side by side, so most expected values are read straight from the original
 * objects. Where the trip changes a value, as with lags, open-ended rules and WBS codes, the test
 * spells out the new one.
 */
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "importexport/msproject/MsProjectReader.h"
#include "MsProjectWriterTest.h"

namespace mw::importexport::test {
namespace {

using ConstraintType = domain::Task::ConstraintType;
using date::ExceptionGenerator;
using date::WorkWeekGenerator;
using domain::DependencyType;

/// A project exported and imported again into a project of its own, as opening the exported
/// file does: in one transaction that is then committed.
class MsProjectRoundTripTest : public MsProjectWriterTest {
protected:
    // Runs before the base class destructor, so the import is torn down while the exported project
    // still stands. The raw pointer is cleared before its manager goes, so it never points at a
    // project whose manager is gone.
    ~MsProjectRoundTripTest() override
    {
        m_importedProject = nullptr;
        m_importManager.reset();
    }

    domain::Calendar& MakeCalendar(const std::string& name, std::vector<std::unique_ptr<date::Generator>> generators)
    {
        // Change hands back what the lambda returns, here the new calendar, which is dereferenced
        // at once. Creation, name and generators belong to one change.
        return *Change([&] {
            domain::Calendar* calendar = domain::CreateCalendar(GetProject());
            calendar->name.Set(name);
            // Whatever generators a new calendar starts with are removed, so the calendar holds
            // just the list passed in. The Shutdown calendar depends on this: it must have no week
            // at all.
            calendar->ClearGenerators();
            for (auto& generator : generators) {
                // Ownership moves to the calendar, so the caller's vector holds null pointers
                // afterwards. Tests therefore compare against the calendar's generators and not
                // against the list they built.
                calendar->SetGenerator(std::move(generator), -1);
            }
            return calendar;
        });
    }

    domain::Task& MakeNamedTask(const std::string& name, domain::Task* parent = nullptr)
    {
        // The task is made first and named in a separate change. The name is the key by which
        // FindTask finds it again after the import, so it has to be unique within a test.
        domain::Task& task = MakeTask(parent);
        Change([&] { task.name.Set(name); });
        return task;
    }

    /// Exports the project and imports the file into a new project.
    domain::Project& RoundTrip()
    {
        // A fixed file name is enough because a test makes the trip once. A second call would
        // replace the manager, and references taken from the first import must not be used after
        // that.
        const std::string path = Path("round.xml");
        ExportMsProjectXml(GetProject(), QString::fromStdString(path));
        m_importManager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
        m_importManager->SetTransactionRequired(true);
        // The manager requires transactions, so this one has to be open before the project is
        // built and stay open through the import. The commit comes after Import, which puts the
        // creation of the project and its whole content into one step.
        serialization::Transaction transaction(m_importManager->GetTransactionManager());
        m_importedProject = new domain::Project(*m_importManager);
        m_importedProject->NotifyCreated();
        MsProjectReader({path}, *m_importedProject).Import();
        transaction.Commit("Open document");
        return *m_importedProject;
    }

    static const domain::Calendar* FindCalendar(const domain::Project& project, const std::string& name)
    {
        // The null calendar is skipped even when its name matches, so a hit is an ordinary
        // calendar. A duplicate name fails the test but does not stop the search, and the last
        // match is returned; no match gives null, which callers have to check.
        const domain::Calendar* found = nullptr;
        for (const domain::Calendar* calendar : project.GetCalendars()) {
            if (calendar != project.nullCalendar.Get() && calendar->GetName() == name) {
                EXPECT_EQ(found, nullptr) << "two calendars named " << name;
                found = calendar;
            }
        }
        return found;
    }

    static const domain::Task* FindTask(const domain::Project& project, const std::string& name)
    {
        // Searches tasks at all depths, not just the top level. As with calendars, a duplicate
        // fails the test without ending the loop, and a missing name gives null.
        const domain::Task* found = nullptr;
        for (const domain::Task* task : project.GetTasks(true)) {
            if (task->name.Get() == name) {
                EXPECT_EQ(found, nullptr) << "two tasks named " << name;
                found = task;
            }
        }
        return found;
    }

    /// The generators of the calendar, each copied; the first work week under the name an
    /// imported calendar gives its week.
    static std::vector<std::unique_ptr<date::Generator>> Generators(const domain::Calendar& calendar)
    {
        // Copies are needed because the first week is renamed below and ExpectSameGenerators
        // changes ends. Doing that on the calendar's own generators would alter the project under
        // test.
        std::vector<std::unique_ptr<date::Generator>> generators;
        for (const auto& generator : calendar.GetGenerators()) {
            generators.push_back(generator->Clone());
        }
        // A list that is empty or starts with an exception is left as it is. Otherwise both sides
        // get the same name for the first week, so a difference in that name alone does not fail
        // the comparison.
        if (!generators.empty() && dynamic_cast<WorkWeekGenerator*>(generators.front().get()) != nullptr) {
            generators.front()->SetName("Default");
        }
        return generators;
    }

    /// Compares the generator lists one by one and names the first difference.
    /// `ends` are the ends that the generators of those names are to come back with.
    static void ExpectSameGenerators(const domain::Calendar& expected, const domain::Calendar& actual,
                                     const std::map<std::string, date::Date>& ends = {})
    {
        // The vector is const but the generators it points to are not, so SetEnd below can adjust
        // these copies. An entry in `ends` that matches no generator name has no effect.
        const auto want = Generators(expected);
        for (const auto& generator : want) {
            if (const auto end = ends.find(generator->GetName()); end != ends.end()) {
                generator->SetEnd(end->second);
            }
        }
        const auto got = Generators(actual);
        // A fatal assertion in a helper leaves the helper and not the test, so a caller with
        // several calendars goes on to the next one. It also keeps the loop below from indexing
        // past the shorter list.
        ASSERT_EQ(got.size(), want.size()) << expected.GetName();
        for (std::size_t i = 0; i < want.size(); ++i) {
            // Generators are compared position by position, so a changed order fails even if the
            // same rules are present. Begin and end are printed for both sides, imported value
            // first.
            EXPECT_TRUE(*got[i] == *want[i])
                << expected.GetName() << " generator " << i << " (" << want[i]->GetName() << "): begin "
                << got[i]->GetBegin() << " / " << want[i]->GetBegin() << ", end "
                << got[i]->GetEnd() << " / " << want[i]->GetEnd();
        }
    }

    // The state manager of the imported project, separate from that of the exported one. It is
    // empty until RoundTrip runs.
    std::unique_ptr<serialization::StateManager> m_importManager;
    // Set by RoundTrip and null before it. The fixture does not delete through this pointer.
    domain::Project* m_importedProject = nullptr;
};

/// An exception over [begin, begin + count occurrences) with the rule `rule` sets.
template <class Rule>
std::unique_ptr<date::Generator> MakeException(const std::string& name, const date::Date& begin, int count,
                                               Rule&& rule)
{
    auto exception = std::make_unique<ExceptionGenerator>();
    exception->SetName(name);
    exception->SetBegin(begin);
    // The rule is applied before the occurrences are counted, so the count is set on the finished
    // recurrence. With SetDaily(2) from 4 March and a count of 5, the days are 4, 6, 8, 10 and 12
    // March.
    rule(*exception);
    exception->SetOccurrences(count);
    return exception;
}

TEST_F(MsProjectRoundTripTest, CalendarsComeBackRuleForRule)
{
    std::vector<std::unique_ptr<date::Generator>> generators;
    auto week = std::make_unique<WorkWeekGenerator>();
    // Times are seconds from midnight. These four days have two spans, 7:00 to 12:00 and 12:30 to
    // 16:45, so a lunch break and times off the full hour both have to survive.
    for (const date::WeekDay day : {date::MON, date::TUE, date::WED, date::THU}) {
        week->AddWorkTimeSpan(day, 7 * 3600, 12 * 3600);
        week->AddWorkTimeSpan(day, 12 * 3600 + 30 * 60, 16 * 3600 + 45 * 60);
    }
    // A span that ends at 24:00 tests the upper edge of a day: 86400 seconds must not come back as
    // 0, which would turn the span around.
    week->AddWorkTimeSpan(date::FRI, 6 * 3600, 24 * 3600);
    week->SetNonWorkDay(date::SAT);
    week->SetNonWorkDay(date::SUN);
    generators.push_back(std::move(week));

    auto summer = std::make_unique<WorkWeekGenerator>();
    summer->SetName("Summer");
    summer->SetEnd(date::Date(2024, 9, 1));
    summer->SetBegin(date::Date(2024, 6, 1));
    // The loop relies on the weekday values being consecutive from Monday to Saturday. Sunday is
    // set apart below, and a later loop runs from SUN to SAT, so Sunday is the lowest value.
    for (int day = date::MON; day <= date::SAT; ++day) {
        summer->AddWorkTimeSpan(static_cast<date::WeekDay>(day), 6 * 3600, 14 * 3600);
    }
    summer->SetNonWorkDay(date::SUN);
    generators.push_back(std::move(summer));
    // A week that only defines some days leaves the others to the week before it.
    auto partial = std::make_unique<WorkWeekGenerator>();
    partial->SetName("Partial");
    partial->SetEnd(date::Date(2025, 1, 1));
    partial->SetBegin(date::Date(2024, 11, 4));
    partial->SetNonWorkDay(date::FRI);
    generators.push_back(std::move(partial));
    // A later week over the whole supported range.
    auto always = std::make_unique<WorkWeekGenerator>();
    always->SetName("Always");
    // The span ends at 10:15:30, which is 36930 seconds, so an export that cut times to whole
    // minutes would fail here. The week gets no begin or end, unlike the two before it.
    always->AddWorkTimeSpan(date::SAT, 8 * 3600, 10 * 3600 + 15 * 60 + 30);
    generators.push_back(std::move(always));

    // The empty rule keeps the recurrence and work time that a new ExceptionGenerator starts with,
    // so this case covers the defaults.
    generators.push_back(MakeException("Holidays", date::Date(2024, 12, 24), 3, [](ExceptionGenerator&) {}));
    generators.push_back(MakeException("Every other day", date::Date(2024, 3, 4), 5, [](ExceptionGenerator& e) {
        e.SetDaily(2);
        e.AddWorkTimeSpan(9 * 3600, 11 * 3600);
    }));
    // 1 April 2024 is a Monday, so the begin falls on one of the two flagged days. The interval of
    // two weeks and the pair of days both have to be kept, together with a working day that has no
    // explicit spans.
    generators.push_back(MakeException("Fortnightly", date::Date(2024, 4, 1), 6, [](ExceptionGenerator& e) {
        date::WeekDayFlags flags{};
        flags[date::MON] = true;
        flags[date::FRI] = true;
        e.SetWeekly(2, flags);
        e.SetFullWorkDay();
    }));
    // Every third month on the 15th, starting in January 2024: 15 January, 15 April, 15 July and
    // 15 October.
    generators.push_back(MakeException("Pay day", date::Date(2024, 1, 1), 4,
                                       [](ExceptionGenerator& e) { e.SetMonthly(3, 15); }));
    // The three-argument form names a weekday by its place in the month. From 1 February 2024 the
    // second Tuesdays are 13 February, 12 March, 9 April, 14 May and 11 June.
    generators.push_back(MakeException("Second Tuesday", date::Date(2024, 2, 1), 5, [](ExceptionGenerator& e) {
        e.SetMonthly(1, 2, date::TUE);
        e.AddWorkTimeSpan(13 * 3600, 15 * 3600);
    }));
    // LAST_ORDINAL cannot be replaced by 4, since a month may have five Fridays. Every second
    // month from February 2024 gives 23 February, 26 April and 28 June.
    generators.push_back(MakeException("Last Friday", date::Date(2024, 2, 1), 3,
                                       [](ExceptionGenerator& e) { e.SetMonthly(2, ExceptionGenerator::LAST_ORDINAL, date::FRI); }));
    // A fixed date each year, ten times: 25 December of 2024 up to 2033. The period therefore
    // spans several years, while the next rule has a date that moves, 28 November 2024 and 27
    // November 2025.
    generators.push_back(MakeException("Christmas", date::Date(2024, 1, 1), 10,
                                       [](ExceptionGenerator& e) { e.SetYearly(date::December, 25); }));
    generators.push_back(MakeException("Thanksgiving", date::Date(2024, 1, 1), 2,
                                       [](ExceptionGenerator& e) { e.SetYearly(date::November, 4, date::THU); }));
    // Without an end of its own the rule runs to the end of the supported years.
    auto open = std::make_unique<ExceptionGenerator>();
    open->SetName("Every Sunday");
    open->SetBegin(date::Date(2024, 1, 7));
    date::WeekDayFlags sunday{};
    sunday[date::SUN] = true;
    open->SetWeekly(1, sunday);
    generators.push_back(std::move(open));
    // An exception that keeps the work time of its days.
    generators.push_back(MakeException("Open day", date::Date(2024, 5, 1), 1,
                                       [](ExceptionGenerator& e) { e.ResetWorkTimeSpans(); }));
    // A period in which the rule never occurs stays without days.
    auto none = std::make_unique<ExceptionGenerator>();
    none->SetName("Never");
    none->SetBegin(date::Date(2024, 1, 1));
    // The end is given as a date and not as a count, because a period from January to June holds
    // no 25 December and so has no occurrence to count.
    none->SetEnd(date::Date(2024, 6, 1));
    none->SetYearly(date::December, 25);
    generators.push_back(std::move(none));
    const domain::Calendar& site = MakeCalendar("Site", std::move(generators));

    std::vector<std::unique_ptr<date::Generator>> office;
    office.push_back(WorkWeekGenerator::MakeOfficeWeek());
    const domain::Calendar& officeCalendar = MakeCalendar("Office", std::move(office));

    // Without a week of its own a calendar has no work but its exceptions.
    std::vector<std::unique_ptr<date::Generator>> shutdownList;
    shutdownList.push_back(MakeException("Works", date::Date(2024, 8, 5), 5, [](ExceptionGenerator& e) {
        e.AddWorkTimeSpan(7 * 3600, 15 * 3600);
    }));
    const domain::Calendar& shutdown = MakeCalendar("Shutdown", std::move(shutdownList));

    domain::Resource& digger = Make<domain::Resource>();
    // The exported project gets Office as its default calendar on purpose. If the default were
    // carried over, the check on the imported project's default calendar would see Office instead
    // of the null calendar.
    Change([&] {
        digger.name.Set("Digger");
        GetProject().defaultCalendar.Set(const_cast<domain::Calendar*>(&officeCalendar));
    });

    const domain::Project& imported = RoundTrip();

    // The file gives every exception by its count of occurrences, so a rule left open comes
    // back ending after its last occurrence in the supported years: on the same days.
    const std::map<std::string, date::Date> ends = {{"Every Sunday", date::Date(2099, 12, 28)}};
    // Shutdown is left out of this loop because it comes back with one generator more than it had,
    // and the size check in ExpectSameGenerators would fail.
    for (const domain::Calendar* calendar : {&site, &officeCalendar}) {
        const domain::Calendar* back = FindCalendar(imported, calendar->GetName());
        ASSERT_NE(back, nullptr) << calendar->GetName();
        ExpectSameGenerators(*calendar, *back, ends);
    }
    const domain::Calendar* shutdownBack = FindCalendar(imported, "Shutdown");
    ASSERT_NE(shutdownBack, nullptr);
    // One exception goes out and two generators come back: a week in front and the exception
    // behind it. The size must hold before front and back are used as two different elements.
    ASSERT_EQ(shutdownBack->GetGenerators().size(), 2u);
    const auto* noWeek = dynamic_cast<const WorkWeekGenerator*>(shutdownBack->GetGenerators().front().get());
    ASSERT_NE(noWeek, nullptr);
    // The added week must leave all seven days undefined. Days marked as non-working would be a
    // different generator, even though neither gives any work time.
    for (int day = date::SUN; day <= date::SAT; ++day) {
        EXPECT_TRUE(noWeek->IsUndefinedDay(static_cast<date::WeekDay>(day))) << day;
    }
    EXPECT_TRUE(*shutdownBack->GetGenerators().back() == *shutdown.GetGenerators().front());
    // No header names a default calendar: the import keeps its own null calendar.
    EXPECT_EQ(imported.defaultCalendar.Get(), imported.nullCalendar.Get());
    // The null calendar comes back as the import's own; the resource's derived calendar as a
    // calendar of its own that works all day, every day, with the lengths of a new calendar.
    EXPECT_EQ(FindCalendar(imported, "24h"), nullptr);
    const domain::Calendar* diggerBack = FindCalendar(imported, "Digger");
    ASSERT_NE(diggerBack, nullptr);
    EXPECT_FALSE(diggerBack->IsInvisible());
    // The resource was given no calendar, so its calendar is compared with the generators of the
    // exported project's null calendar.
    ExpectSameGenerators(*GetProject().nullCalendar.Get(), *diggerBack);
    EXPECT_EQ(diggerBack->hoursPerWorkMonth.Get(), date::HOURS_PER_MONTH);
}

TEST_F(MsProjectRoundTripTest, TaskTreeComesBack)
{
    std::vector<std::unique_ptr<date::Generator>> office;
    office.push_back(WorkWeekGenerator::MakeOfficeWeek());
    const domain::Calendar& officeCalendar = MakeCalendar("Office", std::move(office));

    domain::Task& earthworks = MakeNamedTask("Earthworks");
    domain::Task& cut = MakeNamedTask("Cut", &earthworks);
    domain::Task& fill = MakeNamedTask("Fill", &earthworks);
    // The name holds an ampersand, angle brackets and quotes, which XML must escape. The checks
    // below look the task up by this same text, so a wrong escape shows up as a task that is not
    // found.
    domain::Task& compact = MakeNamedTask("Tiivistys & <Compact> \"1\"", &earthworks);
    domain::Task& survey = MakeNamedTask("Survey", &cut);
    domain::Task& handover = MakeNamedTask("Handover");
    domain::Task& setup = MakeNamedTask("Site set-up");
    domain::Task& inspect = MakeNamedTask("Inspection", &earthworks);
    Change([&] {
        // Rows put the set-up first and fill before cut, against the order of creation.
        setup.SetDynamicProperty("GanttView/row", std::any(0));
        // Cut was created before Fill, but the rows reverse them. Compact and Inspection get no
        // row; they are expected after the siblings that have one, in the order they were created.
        earthworks.SetDynamicProperty("GanttView/row", std::any(1));
        fill.SetDynamicProperty("GanttView/row", std::any(2));
        cut.SetDynamicProperty("GanttView/row", std::any(3));
        handover.SetDynamicProperty("GanttView/row", std::any(9));

        // Without a constraint the dates are the task's own. This one runs on a Saturday, from
        // 6:00 to 18:30, so a calendar with free weekends would move it.
        setup.constraintType.Set(ConstraintType::NO_CONSTRAINT);
        setup.startTime.Set(date::Date(2024, 5, 4, 6, 0, 0));
        setup.finishTime.Set(date::Date(2024, 5, 4, 18, 30, 0));

        survey.calendar.Set(&officeCalendar);
        survey.constraintType.Set(ConstraintType::START_NO_EARLIER_THAN);
        // 6 May 2024 is a Monday. The constraint date and the six hours of work place the task,
        // and no start is set by hand.
        survey.constraintDate.Set(date::Date(2024, 5, 6, 8, 0, 0));
        survey.duration.Set(date::Hours(6.0));
        // This code is deliberately not the one that comes back: the last checks expect 2.2.1,
        // taken from the position in the file.
        survey.WBS.Set("1.1.1");

        fill.calendar.Set(&officeCalendar);
        fill.constraintType.Set(ConstraintType::MUST_START_ON);
        fill.constraintDate.Set(date::Date(2024, 5, 13, 8, 0, 0));
        fill.duration.Set(date::Hours(16.0));

        compact.constraintType.Set(ConstraintType::NO_CONSTRAINT);
        compact.startTime.Set(date::Date(2024, 5, 20, 7, 0, 0));
        // Thirty hours on the null calendar run through the night, from 7:00 on 20 May to 13:00 on
        // 21 May.
        compact.duration.Set(date::Hours(30.0));

        // A manual task inside the work time of its calendar keeps the calendar.
        inspect.calendar.Set(&officeCalendar);
        inspect.constraintType.Set(ConstraintType::NO_CONSTRAINT);
        inspect.startTime.Set(date::Date(2024, 5, 22, 13, 0, 0));
        inspect.duration.Set(date::Hours(3.0));

        // The milestone has no duration set and a constraint on its finish, which covers the other
        // end of a task than the constraints above.
        handover.milestone.Set(true);
        handover.constraintType.Set(ConstraintType::FINISH_NO_LATER_THAN);
        handover.constraintDate.Set(date::Date(2024, 6, 28, 17, 0, 0));
    });

    const domain::Project& imported = RoundTrip();

    const auto childNames = [](const domain::Task& parent) {
        std::vector<std::string> names;
        for (const domain::Task* child : parent.GetTasks(false)) {
            names.push_back(child->name.Get());
        }
        return names;
    };
    const auto back = [&](const std::string& name) -> const domain::Task& {
        // A missing task is reported under its name, and the root task stands in for it. The
        // remaining comparisons then fail visibly instead of reading through a null pointer.
        const domain::Task* task = FindTask(imported, name);
        EXPECT_NE(task, nullptr) << name;
        return task != nullptr ? *task : *imported.rootTask.Get();
    };
    // The import appends children in file order, which is the exported row order.
    EXPECT_EQ(childNames(*imported.rootTask.Get()),
              (std::vector<std::string>{"Site set-up", "Earthworks", "Handover"}));
    EXPECT_EQ(childNames(back("Earthworks")), (std::vector<std::string>{"Fill", "Cut", compact.name.Get(), "Inspection"}));
    EXPECT_EQ(childNames(back("Cut")), (std::vector<std::string>{"Survey"}));

    EXPECT_EQ(imported.startTime.Get(), GetProject().startTime.Get());
    const domain::Calendar* officeBack = FindCalendar(imported, "Office");
    const domain::Calendar* nullBack = imported.nullCalendar.Get();
    ASSERT_NE(officeBack, nullptr);
    for (const domain::Task* original : {&setup, &earthworks, &cut, &fill, &compact, &inspect, &survey, &handover}) {
        const std::string& name = original->name.Get();
        const domain::Task& task = back(name);
        EXPECT_EQ(task.startTime.Get(), original->startTime.Get()) << name;
        EXPECT_EQ(task.finishTime.Get(), original->finishTime.Get()) << name;
        EXPECT_EQ(task.duration.Get(), original->duration.Get()) << name;
        EXPECT_EQ(task.constraintType.Get(), original->constraintType.Get()) << name;
        // The date is compared only where a constraint gives it a meaning. For an unconstrained
        // task the file need not carry one.
        if (original->constraintType.Get() != ConstraintType::NO_CONSTRAINT) {
            EXPECT_EQ(task.constraintDate.Get(), original->constraintDate.Get()) << name;
        }
        EXPECT_EQ(task.milestone.Get(), original->milestone.Get()) << name;
        // Identity survives as well as content: the imported task has the same object id as the
        // original, although it lives in another project.
        EXPECT_EQ(task.GetObjectId(), original->GetObjectId()) << name;
        // A task on the null calendar comes back on the import's null calendar.
        // A sum task's dates are its children's, so the manual re-set takes its calendar.
        if (original != &earthworks && original != &cut) {
            // Calendars cannot be compared by pointer across projects, so the original's calendar
            // is translated first: Office to the imported Office, anything else to the import's
            // null calendar.
            const domain::Calendar* expected = original->calendar.Get() == &officeCalendar ? officeBack : nullBack;
            EXPECT_EQ(task.calendar.Get(), expected) << name;
        }
    }
    // The codes follow the outline of the file, which is the exported row order.
    EXPECT_EQ(back("Survey").WBS.Get(), "2.2.1");
    EXPECT_EQ(back("Handover").WBS.Get(), "3");
}

TEST_F(MsProjectRoundTripTest, LinksComeBackHardWithLagsInTenthsOfAMinute)
{
    struct Case {
        DependencyType type;
        date::TimeDuration delay;
        bool hard;
        date::TimeDuration expected;
    };
    // A tenth of a minute is 6 seconds and lags round to the nearest one, halves away from zero.
    // So 9 seconds is 1.5 tenths, becomes 2 and returns as 12; -9 returns as -12; 2 seconds is a
    // third of a tenth and returns as 0. One hour and -1800 seconds are whole multiples and stay
    // exact.
    const std::vector<Case> cases = {
        {DependencyType::FinishStart, date::Hours(1.0), true, date::Hours(1.0)},
        {DependencyType::StartStart, date::Seconds(-1800), false, date::Seconds(-1800)},
        {DependencyType::FinishFinish, date::Seconds(9), true, date::Seconds(12)},
        {DependencyType::StartFinish, date::Seconds(-9), false, date::Seconds(-12)},
        {DependencyType::FinishStart, date::Seconds(0), false, date::Seconds(0)},
        {DependencyType::StartStart, date::Seconds(2), true, date::Seconds(0)},
    };
    std::vector<std::pair<std::string, std::string>> ends;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Each case gets its own pair of tasks, so a successor has exactly one link to check and
        // no case can shift the dates of another.
        const std::string from = "From " + std::to_string(i);
        const std::string to = "To " + std::to_string(i);
        domain::Task& predecessor = MakeNamedTask(from);
        domain::Task& successor = MakeNamedTask(to);
        Change([&] {
            for (domain::Task* task : {&predecessor, &successor}) {
                task->constraintType.Set(ConstraintType::AS_SOON_AS_POSSIBLE);
                task->duration.Set(date::Hours(4.0));
            }
            (new domain::Dependency(predecessor, successor, cases[i].type, cases[i].delay, true, cases[i].hard))
                ->NotifyCreated();
        });
        ends.emplace_back(from, to);
    }

    const domain::Project& imported = RoundTrip();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const domain::Task* successor = FindTask(imported, ends[i].second);
        ASSERT_NE(successor, nullptr);
        const auto& links = successor->predecessors.Get();
        ASSERT_EQ(links.size(), 1u);
        const domain::Dependency& link = *links.front();
        EXPECT_EQ(link.GetPredecessor(), FindTask(imported, ends[i].first));
        EXPECT_EQ(link.type.Get(), cases[i].type);
        EXPECT_EQ(link.delay.Get(), cases[i].expected);
        // Expected for all cases, including those created with `hard` false: the softness of a
        // link is lost on the trip.
        EXPECT_TRUE(link.hard.Get());
        EXPECT_TRUE(link.min.Get());
    }
}

TEST_F(MsProjectRoundTripTest, CalendarsPastAThousandKeepTheirTasks)
{
    // Calendar 1000 and the calendar of resource 1000 would share a UID under the plain
    // offsets, which fails the import.
    domain::Calendar* last = nullptr;
    // All two thousand objects are created in one change, not one change each. Just the last
    // calendar gets a name and a week, as it is the one the task will use.
    Change([&] {
        for (int i = 0; i < 1000; ++i) {
            last = domain::CreateCalendar(GetProject());
        }
        last->name.Set("Last");
        last->ResetGenerators(WorkWeekGenerator::MakeOfficeWeek());
        for (int i = 0; i < 1000; ++i) {
            (new domain::Resource(GetProject()))->NotifyCreated();
        }
    });
    // The test is worth something only if the last calendar really has number 1000, the first to
    // meet the range of the resources' calendars. If numbering changes, this stops the test before
    // it passes for the wrong reason.
    ASSERT_EQ(last->id.Get(), 1000);
    domain::Task& task = MakeNamedTask("Late");
    Change([&] {
        task.calendar.Set(last);
        task.constraintType.Set(ConstraintType::AS_SOON_AS_POSSIBLE);
        task.duration.Set(date::Hours(4.0));
    });

    const domain::Project& imported = RoundTrip();

    // The null calendar, onto which the exported one comes, the project's calendars and the
    // resources' calendars.
    EXPECT_EQ(imported.GetCalendars().size(), 1u + 1000u + 1000u);
    const domain::Calendar* lastBack = FindCalendar(imported, "Last");
    ASSERT_NE(lastBack, nullptr);
    const domain::Task* late = FindTask(imported, "Late");
    ASSERT_NE(late, nullptr);
    // Comparing pointers shows that the task found its own calendar among some two thousand, and
    // not a resource's calendar that took the same UID. The start below confirms that the
    // calendar's work time was in effect.
    EXPECT_EQ(late->calendar.Get(), lastBack);
    EXPECT_EQ(late->startTime.Get(), task.startTime.Get());
}

}  // namespace
}  // namespace mw::importexport::test
