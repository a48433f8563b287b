/*
 * Checks how the units that tasks take from resources are added up over time and how the earliest
 * free start of a further task is found from that. Busy tasks are added to a usage first, and the
 * task to be placed is then queried without being added. A flag given to the usage decides whether
 * unlimited resources are tracked too. Times are set by hand, so automatic levelling is switched
 * off in the fixture.
 */
#include <optional>

#include <gtest/gtest.h>

#include "date/Date.h"
#include "date/TimeDuration.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/ResourceUsage.h"
#include "domain/tasks/Task.h"
#include "SchedulingTestUtils.h"
#include "TaskTimingTestUtils.h"

namespace mw::domain::test {
namespace {

class ResourceUsageTest : public SchedulingTest {
protected:
    ResourceUsageTest()
    {
        // Placed by hand here: the scheduler must not level the tasks at commit.
        InTransaction([&] { GetProject().autoLevelResources.Set(false); });
    }

    Resource& MakeLimited(std::optional<int> maxUnits)
    {
        Resource& resource = Make<Resource>();
        InTransaction([&] { resource.maxUnits.Set(maxUnits); });
        return resource;
    }

    // Returns -1 when the resource has no entry at all, which differs from an entry with 0 units.
    // The time is looked up without an end check, so it relies on the map of a listed resource
    // covering the whole time axis.
    static double UnitsAt(const ResourceUsage& usage, const Resource& resource, const date::Date& time)
    {
        const auto found = usage.GetTable().find(&resource);
        if (found == usage.GetTable().end()) {
            return -1;
        }
        return found->second.find(time)->second;
    }
};

TEST_F(ResourceUsageTest, EarliestStartAfterAnOverAllocation)
{
    struct Case {
        int maxUnits;
        double units;
        date::Date expected;
    };
    // The two earlier tasks take 2 units from 8 to 16. With a maximum of 2 one more unit has to
    // wait until 16, and with 3 it fits at once. A need of 3 against a maximum of 2 could not be
    // met at any time, so moving the task would not help.
    const Case cases[] = {
        {2, 1, At(2024, 3, 4, 16)},  // both units taken until the earlier tasks end
        {3, 1, At(2024, 3, 4, 8)},   // room for one more
        {2, 3, At(2024, 3, 4, 8)},   // never fits: keeps its start
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.maxUnits);
        Resource& resource = MakeLimited(test.maxUnits);
        Task& first = MakeTimedTask(At(2024, 3, 4, 8), date::Hours(8), {{&resource, 1}});
        Task& second = MakeTimedTask(At(2024, 3, 4, 8), date::Hours(8), {{&resource, 1}});
        Task& task = MakeTimedTask(At(2024, 3, 4, 8), date::Hours(8), {{&resource, test.units}});
        ResourceUsage usage(true);
        usage.Add(first);
        usage.Add(second);
        EXPECT_EQ(usage.FindEarliestStart(task), test.expected);
        EXPECT_EQ(UnitsAt(usage, resource, At(2024, 3, 4, 12)), 2.0);
        // The end of a span is exclusive: at 16 the units are free again, which is why a task may
        // start at that very moment.
        EXPECT_EQ(UnitsAt(usage, resource, At(2024, 3, 4, 16)), 0.0);
        // The extreme dates must be covered by the map as well, with nothing in use.
        EXPECT_EQ(UnitsAt(usage, resource, date::Date::GetMinimum()), 0.0);
        EXPECT_EQ(UnitsAt(usage, resource, date::Date::GetMaximum()), 0.0);
    }
}

TEST_F(ResourceUsageTest, RunRestartsAfterABusySpanAndSpansNonWorkTime)
{
    Resource& resource = MakeLimited(1);
    Calendar& weekdays = *InTransaction([&] { return &CreateWeekdayCalendar(GetProject()); });
    // 2024-03-08 is a Friday.
    Task& busyShort = MakeTimedTask(At(2024, 3, 4, 10), date::Hours(2), {{&resource, 1}});
    Task& busyFriday = MakeTimedTask(At(2024, 3, 8, 8), date::Hours(4), {{&resource, 1}});
    Task& busyMonday = MakeTimedTask(At(2024, 3, 11, 11), date::Hours(1), {{&resource, 1}});
    struct Case {
        const char* name;
        date::Date start;
        date::TimeDuration work;
        bool weekdayCalendar;
        date::Date expected;
    };
    // The first busy span begins at 10, leaving 2 hours from 8. Four hours do not fit, so the
    // search restarts at 12, while exactly 2 hours do fit. In the last case 8 work hours would run
    // past Monday 11 into the busy hour, so the run restarts at Monday 12.
    const Case cases[] = {
        {"too short a gap", At(2024, 3, 4, 8), date::Hours(4), false, At(2024, 3, 4, 12)},
        {"fits the gap", At(2024, 3, 4, 8), date::Hours(2), false, At(2024, 3, 4, 8)},
        // Friday 12-16 and Monday 8-11 give 7 work hours, however long the weekend is.
        {"weekend run long enough", At(2024, 3, 8, 8), date::Hours(7), true, At(2024, 3, 8, 12)},
        {"weekend run too short", At(2024, 3, 8, 8), date::Hours(8), true, At(2024, 3, 11, 12)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Task& task = MakeTimedTask(test.start, test.work, {{&resource, 1}});
        if (test.weekdayCalendar) {
            InTransaction([&] { task.calendar.Set(&weekdays); });
        }
        // A new usage for each case keeps the tasks of earlier cases from blocking the resource.
        ResourceUsage usage(true);
        usage.Add(busyShort);
        usage.Add(busyFriday);
        usage.Add(busyMonday);
        EXPECT_EQ(usage.FindEarliestStart(task), test.expected);
    }
}

TEST_F(ResourceUsageTest, GroupsPassUnitsToTheirMembers)
{
    Resource& member = MakeLimited(std::nullopt);
    Resource& group = Make<Resource>(ResourceUnitsMap{{&member, 1.5}});
    Task& task = MakeTimedTask(At(2024, 3, 4, 8), date::Hours(8), {{&group, 2}});

    ResourceUsage all(false);
    all.Add(task);
    EXPECT_EQ(UnitsAt(all, group, At(2024, 3, 4, 9)), 2.0);
    // The task takes 2 units of the group and the group holds 1.5 of the member, so the member is
    // charged 2 * 1.5 = 3.
    EXPECT_EQ(UnitsAt(all, member, At(2024, 3, 4, 9)), 3.0);
    EXPECT_EQ(UnitsAt(all, member, At(2024, 3, 4, 16)), 0.0);

    // Without a maximum no resource takes part in levelling: no map at all.
    ResourceUsage levelled(true);
    levelled.Add(task);
    EXPECT_TRUE(levelled.GetTable().empty());
    EXPECT_EQ(levelled.FindEarliestStart(task), task.startTime());
}

TEST_F(ResourceUsageTest, TasksWithoutASpanAddNothingAndAreNotLevelled)
{
    Resource& resource = MakeLimited(1);
    Task& untimed = MakeTask();
    InTransaction([&] { untimed.SetResourceUnits(&resource, 1); });
    Task& instant = MakeTimedTask(At(2024, 3, 4, 8), date::Seconds(0), {{&resource, 1}});
    ResourceUsage usage(true);
    usage.Add(untimed);
    usage.Add(instant);
    EXPECT_TRUE(usage.GetTable().empty());
    // Without a span of time there is nothing to place, so the answer is an invalid date and not
    // the start of the task, even for the instant task that has one.
    EXPECT_FALSE(usage.FindEarliestStart(untimed).IsValid());
    EXPECT_FALSE(usage.FindEarliestStart(instant).IsValid());
}

}  // namespace
}  // namespace mw::domain::test
