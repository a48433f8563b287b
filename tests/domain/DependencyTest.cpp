#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "domain/core/Exception.h"
#include "serialization/ObjectManager.h"

namespace mw::domain::test {
namespace {

using date::Hours;
using date::Seconds;

class DependencyTest : public DomainTest {
protected:
    DependencyTest()
    {
        InTransaction([this] {
            first = &CreateTopTask(GetProject());
            second = &CreateTopTask(GetProject());
            third = &CreateTopTask(GetProject());
        });
    }

    Dependency& Link(Task& from, Task& to, bool min, bool hard,
                     DependencyType type = DependencyType::FinishStart,
                     const date::TimeDuration& delay = Seconds(0))
    {
        return Create<Dependency>(from, to, type, delay, min, hard);
    }

    bool IsAlive(const serialization::ObjectIdType& id)
    {
        return Manager().GetObjectManager().GetObject(id) != nullptr;
    }

    Task* first = nullptr;
    Task* second = nullptr;
    Task* third = nullptr;
};

TEST_F(DependencyTest, ConstructionRefusesTheRootTaskOneTaskAndHardCycles)
{
    InTransaction([&] { Link(*first, *second, true, true); });
    struct Case {
        const char* name;
        std::function<void()> create;
        std::string runtimeText;  // empty: CIRCULAR_DEPENDENCY expected
    };
    const std::vector<Case> cases = {
        {"root task as predecessor", [&] { Link(*GetProject().rootTask(), *first, true, true); },
         "!predecessor()->IsRoot() && !successor()->IsRoot()"},
        {"root task as successor", [&] { Link(*first, *GetProject().rootTask(), false, false); },
         "!predecessor()->IsRoot() && !successor()->IsRoot()"},
        {"one task at both ends", [&] { Link(*first, *first, false, false); }, ""},
        {"a hard link closing a cycle", [&] { Link(*second, *first, true, true); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serialization::Transaction transaction(Transactions());
        try {
            c.create();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& exception) {
            EXPECT_TRUE(c.runtimeText.empty());
            EXPECT_EQ(exception.GetCode(), ExceptionCode::CIRCULAR_DEPENDENCY);
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.runtimeText);
        }
        EXPECT_EQ(second->successors().size(), 0u);
        EXPECT_EQ(first->predecessors().size(), 0u);
    }
    // A soft link may close the cycle.
    InTransaction([&] {
        Dependency& back = Link(*second, *first, true, false);
        EXPECT_FALSE(back.hard());
        EXPECT_EQ(first->predecessors(), Task::DependencyList{&back});
        EXPECT_EQ(second->successors(), Task::DependencyList{&back});
        EXPECT_EQ(back.predecessor(), second);
        EXPECT_EQ(back.parent(), second);
        // Making it hard now would close the cycle: hard stays false.
        EXPECT_THROW(back.hard.Set(true), Exception);
        EXPECT_FALSE(back.hard());
    });
}

TEST_F(DependencyTest, HardNeedsMin)
{
    InTransaction([&] {
        Dependency& link = Link(*first, *second, false, true);
        EXPECT_FALSE(link.hard());
        EXPECT_FALSE(link.IsHardEditable());
        link.hard.Set(true);
        EXPECT_FALSE(link.hard());

        link.min.Set(true);
        link.hard.Set(true);
        EXPECT_TRUE(link.hard());
        GetProject().timingsDirty.Set(false);
        link.min.Set(false);
        EXPECT_FALSE(link.hard());
        EXPECT_TRUE(GetProject().timingsDirty());
    });
}

TEST_F(DependencyTest, HardLinkGivesAnUndatedSuccessorTheMinimumDate)
{
    InTransaction([&] {
        first->startTime.Set(At(2024, 3, 4, 8));
        Link(*first, *second, true, true);
        EXPECT_EQ(second->startTime(), date::Date::GetMinimum());
        Link(*first, *third, true, false);
        EXPECT_FALSE(third->startTime().IsValid());

        Task& sum = CreateTopTask(GetProject());
        Create<Task>(sum);
        Link(*first, sum, true, true);
        EXPECT_FALSE(sum.startTime().IsValid());
    });
}

TEST_F(DependencyTest, LagCalendarFollowsTheProjectRuleUnlessCustom)
{
    InTransaction([&] {
        Project& project = GetProject();
        Calendar& ownCalendar = CreateWeekdayCalendar(project);
        Calendar& predecessorCalendar = CreateWeekdayCalendar(project);
        Calendar& successorCalendar = CreateWeekdayCalendar(project);
        first->calendar.Set(&predecessorCalendar);
        second->calendar.Set(&successorCalendar);
        Dependency& link = Link(*first, *second, true, true, DependencyType::FinishStart, date::TimeDuration());
        EXPECT_EQ(link.delay(), Seconds(0));
        EXPECT_EQ(link.calendar.GetStored(), project.nullCalendar());

        const std::vector<std::pair<DependencyCalendar, const Calendar*>> rules = {
            {DependencyCalendar::Predecessor, &predecessorCalendar},
            {DependencyCalendar::Successor, &successorCalendar},
            {DependencyCalendar::NullCalendar, project.nullCalendar()},
            {DependencyCalendar::DefaultCalendar, project.defaultCalendar()},
        };
        for (const auto& [rule, expected] : rules) {
            project.dependencyCalendar.Set(rule);
            EXPECT_EQ(link.GetCalendar(), expected) << static_cast<int>(rule);
            EXPECT_EQ(GetDependencyCalendar(*first, *second), expected);
        }
        // Setting the own calendar shows only once it is custom.
        link.calendar.Set(&ownCalendar);
        EXPECT_EQ(link.GetCalendar(), project.defaultCalendar());
        EXPECT_FALSE(link.IsCalendarEditable());
        link.customCalendar.Set(true);
        EXPECT_EQ(link.GetCalendar(), &ownCalendar);
        link.calendar.Set(nullptr);
        EXPECT_EQ(link.GetCalendar(), project.nullCalendar());

        link.delay.Set(Hours(4));
        EXPECT_EQ(link.delay(), Hours(4));
        link.delay.Set(date::TimeDuration());
        EXPECT_EQ(link.delay(), Seconds(0));
    });
}

TEST_F(DependencyTest, EffectiveTypeReplacesEndsWithoutDates)
{
    struct Case {
        DependencyType type;
        bool predecessorStart;
        bool predecessorFinish;
        DependencyType expected;
    };
    using T = DependencyType;
    const std::vector<Case> cases = {
        {T::StartStart, false, true, T::FinishStart},
        {T::StartStart, true, true, T::StartStart},
        {T::FinishFinish, true, false, T::StartFinish},
        {T::FinishFinish, false, false, T::FinishFinish},  // a task without dates: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        serialization::Transaction transaction(Transactions());
        // Both successor ends are dated; the predecessor only as the case says.
        second->calendar.Set(GetProject().nullCalendar());
        second->startTime.Set(At(2024, 3, 4, 8));
        second->duration.Set(Hours(1));
        first->calendar.Set(GetProject().nullCalendar());
        if (c.predecessorStart) {
            first->startTime.Set(At(2024, 3, 1, 8));
        }
        if (c.predecessorFinish) {
            first->finishTime.Set(At(2024, 3, 1, 9));
        }
        Dependency& link = Link(*first, *second, true, false, c.type);
        EXPECT_EQ(link.GetEffectiveType(), c.expected);
    }
}

TEST_F(DependencyTest, ReconnectKeepsReplacesOrDropsTheLink)
{
    InTransaction([&] {
        Dependency& link = Link(*first, *second, true, true, DependencyType::StartStart, Hours(2));
        EXPECT_EQ(link.Reconnect(nullptr, nullptr), &link);
        EXPECT_EQ(link.Reconnect(first, second), &link);

        const serialization::ObjectIdType oldId = link.GetObjectId();
        Dependency* moved = link.Reconnect(nullptr, third);
        ASSERT_NE(moved, nullptr);
        EXPECT_FALSE(IsAlive(oldId));
        EXPECT_TRUE(second->predecessors().empty());
        EXPECT_EQ(moved->predecessor(), first);
        EXPECT_EQ(moved->successor(), third);
        EXPECT_EQ(moved->type(), DependencyType::StartStart);
        EXPECT_EQ(moved->delay(), Hours(2));
        EXPECT_TRUE(moved->min() && moved->hard());

        // A hard link that would close a cycle comes back soft.
        Link(*third, *second, true, true);
        Dependency* soft = moved->Reconnect(second, nullptr);
        ASSERT_NE(soft, nullptr);
        EXPECT_EQ(soft->predecessor(), second);
        EXPECT_FALSE(soft->hard());

        const serialization::ObjectIdType softId = soft->GetObjectId();
        EXPECT_EQ(soft->Reconnect(third, nullptr), nullptr);
        EXPECT_FALSE(IsAlive(softId));
        EXPECT_TRUE(third->predecessors().empty());
    });
}

TEST_F(DependencyTest, DestroyingATaskRemovesItsLinksFromTheOtherEnd)
{
    InTransaction([&] {
        Link(*first, *second, true, true);
        Link(*second, *third, true, true);
        second->Destroy();
        EXPECT_TRUE(first->successors().empty());
        EXPECT_TRUE(third->predecessors().empty());
    });
}

TEST_F(DependencyTest, LinksSurviveTheArchiveAndFilesWithoutTheFlagUseTheStoredCalendar)
{
    InTransaction([&] { Link(*first, *second, true, true, DependencyType::StartFinish, Hours(3)); });
    Project& reopened = RoundTrip();
    const std::vector<Dependency*> links = reopened.GetTaskDependencies();
    ASSERT_EQ(links.size(), 1u);
    const Dependency& link = *links.front();
    EXPECT_EQ(link.type(), DependencyType::StartFinish);
    EXPECT_EQ(link.delay(), Hours(3));
    EXPECT_TRUE(link.hard());
    EXPECT_FALSE(link.customCalendar());
    EXPECT_EQ(link.successor()->predecessors(), Task::DependencyList{links.front()});
    link.CheckObject();

    std::string xml = SaveXml();
    const std::string flag = "customCalendar";
    const std::size_t at = xml.find("<" + flag);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = xml.find("</" + flag + ">", at);
    ASSERT_NE(end, std::string::npos);
    xml.erase(at, end + flag.size() + 3 - at);
    ASSERT_EQ(xml.find("<" + flag), std::string::npos);
    const Project& old = OpenXml(xml);
    EXPECT_TRUE(old.GetTaskDependencies().front()->customCalendar());
}

TEST_F(DependencyTest, LagCountsInWorkTimeOfTheChosenCalendar)
{
    struct Case {
        DependencyCalendar rule;
        date::Date earlyStart;
    };
    // Monday 16:00 plus eight hours: Tuesday 16:00 in work time (so Wednesday 08:00 as a
    // start), Tuesday 00:00 round the clock (so Tuesday 08:00).
    const std::vector<Case> cases = {
        {DependencyCalendar::Successor, At(2024, 3, 6, 8)},
        {DependencyCalendar::NullCalendar, At(2024, 3, 5, 8)},
    };
    Calendar* weekdays = nullptr;
    InTransaction([&] {
        // The scheduler starts the first task at the project start.
        GetProject().startTime.Set(At(2024, 3, 4, 8));
        weekdays = &CreateWeekdayCalendar(GetProject());
        for (Task* task : {first, second}) {
            task->calendar.Set(weekdays);
            task->startTime.Set(At(2024, 3, 4, 8));
            task->duration.Set(Hours(8));
        }
        Link(*first, *second, true, true, DependencyType::FinishStart, Hours(8));
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rule));
        InTransaction([&] { GetProject().dependencyCalendar.Set(c.rule); });
        ASSERT_EQ(first->finishTime(), At(2024, 3, 4, 16));
        EXPECT_EQ(second->earlyStart(), c.earlyStart);
    }
}

}  // namespace
}  // namespace mw::domain::test
