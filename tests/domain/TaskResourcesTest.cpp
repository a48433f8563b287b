/*
 * Checks how the resources on a task drive its duration, production rate and numbering. The
 * fixture's constructor creates the materials and resources with their rates in one transaction,
 * and each test then edits and asserts inside a second one. The assertions therefore see values
 * that are already up to date before the transaction ends.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "TaskTestUtils.h"
#include "TaskTimingTestUtils.h"
#include "domain/core/Exception.h"
#include "domain/scheduling/Resource.h"

namespace mw::domain::test {
namespace {

using date::Seconds;

/// Earth and Rock; an excavator digs 0.05 units of earth per second, a crusher only rock.
class TaskResourcesTest : public DomainTest {
protected:
    TaskResourcesTest()
    {
        InTransaction([this] {
            Project& project = GetProject();
            earth = &Create<Material>(static_cast<Object&>(project));
            earth->unit.Set("m3");
            rock = &Create<Material>(static_cast<Object&>(project));
            crusher = &Create<Resource>(project);
            crusher->SetProductionRate(rock, 0.5);
            excavator = &Create<Resource>(project);
            excavator->SetProductionRate(earth, 0.05);
        });
    }

    /// A leaf of `amount` earth over [0, 100), starting at a fixed time on the round-the-clock calendar.
    Task& NewEarthTask(double amount)
    {
        Task& task = Create<Task>(*GetProject().rootTask(), earth, nullptr, 0.0, 100.0, amount);
        // On this calendar work time equals elapsed time, so the finish is simply the start plus
        // the duration.
        task.calendar.Set(GetProject().nullCalendar());
        task.startTime.Set(At(2024, 5, 1));
        return task;
    }

    // The null initialisers run before the constructor body, so they do not wipe out the objects
    // it assigns.
    Material* earth = nullptr;
    Material* rock = nullptr;
    Resource* crusher = nullptr;
    Resource* excavator = nullptr;
};

TEST_F(TaskResourcesTest, UnitsAreSetRemovedNearZeroAndRefusedBelowZero)
{
    InTransaction([&] {
        Task& task = NewEarthTask(1000);
        // Clearing the units first means the results below come from the explicit calls alone.
        task.resourceUnits.Set({});
        EXPECT_EQ(task.GetResourceUnits(excavator), 0.0);
        task.SetResourceUnits(excavator, 2);
        EXPECT_EQ(task.GetResourceUnits(excavator), 2.0);
        EXPECT_TRUE(task.HasResource(excavator, false));
        // An amount this close to zero counts as zero and removes the entry instead of storing a
        // tiny one.
        task.SetResourceUnits(excavator, 1e-12);
        EXPECT_FALSE(task.HasResource(excavator, false));
        task.SetResourceUnits(excavator, 3);
        task.SetResourceUnits(excavator, 0);
        EXPECT_TRUE(task.resourceUnits().empty());
        try {
            // Zero is accepted as a removal, but a negative amount throws, and the map must be as
            // empty afterwards as it was before.
            task.SetResourceUnits(excavator, -1);
            FAIL() << "no exception";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.GetCode(), ExceptionCode::NEGATIVE_OR_ZERO);
        }
        EXPECT_TRUE(task.resourceUnits().empty());
    });
}

// The duration is the amount divided by units times rate, rounded up to whole seconds. With two
// excavators 1001 units take 1001 / 0.1 = 10010 seconds, and 0.05 units take half a second, which
// becomes 1.
TEST_F(TaskResourcesTest, AutomaticDurationIsQuantityOverTheResourceRateRoundedUp)
{
    struct Case {
        double amount;
        long long seconds;
    };
    // Two excavators dig 0.1 units per second.
    const std::vector<Case> cases = {{1000, 10000}, {1001, 10010}, {0.05, 1}};
    InTransaction([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.amount);
            Task& task = NewEarthTask(c.amount);
            task.resourceUnits.Set({});
            EXPECT_FALSE(task.IsAutomaticDuration());
            // This typed hour must be replaced: assigning a resource with a rate for the material
            // turns the automatic duration on.
            task.duration.Set(date::Hours(1));
            task.SetResourceUnits(excavator, 2);
            EXPECT_TRUE(task.IsAutomaticDuration());
            EXPECT_EQ(task.duration(), Seconds(c.seconds));
            EXPECT_EQ(task.finishTime(), At(2024, 5, 1) + Seconds(c.seconds));
        }
    });
}

// Typing the value that was already calculated changes nothing, while a different one switches the
// automatic duration off. Switching it on again recalculates 1000 / 0.1 = 10000 seconds.
TEST_F(TaskResourcesTest, TypedDurationEndsTheAutomaticDurationUnlessItMatches)
{
    InTransaction([&] {
        Task& task = NewEarthTask(1000);
        task.resourceUnits.Set({{excavator, 2.0}});
        ASSERT_EQ(task.duration(), Seconds(10000));
        task.duration.Set(Seconds(10000));
        EXPECT_TRUE(task.IsAutomaticDuration());
        task.duration.Set(Seconds(5000));
        EXPECT_FALSE(task.autoDuration.GetStored());
        EXPECT_EQ(task.duration(), Seconds(5000));
        task.autoDuration.Set(true);
        EXPECT_EQ(task.duration(), Seconds(10000));
    });
}

// The rate here is quantity over duration, so 3600 units in an hour are 1 per second. Editing
// works backwards: 7200 per hour is 2 per second, which leaves 1800 seconds. A negative rate makes
// the duration invalid, and then there is no rate to show.
TEST_F(TaskResourcesTest, ProductionRateOfAMustHaulTaskEditsTheDuration)
{
    InTransaction([&] {
        Task& task = NewEarthTask(3600);
        task.resourceUnits.Set({});
        task.duration.Set(date::Hours(1));
        EXPECT_EQ(task.productionRate(), 1.0);
        EXPECT_EQ(task.productionPerHour(), 3600.0);
        EXPECT_TRUE(task.IsProductionRateEditable());
        EXPECT_EQ(task.GetProductionPerHourUnit(), "m3/h");

        task.productionPerHour.Set(7200.0);
        EXPECT_EQ(task.duration(), Seconds(1800));
        task.productionPerHour.Set(-5.0);
        EXPECT_FALSE(task.duration().IsValid());
        EXPECT_FALSE(task.productionRate().has_value());
    });
}

// Without must-haul the rate comes from the resources, 2 times 0.05, and can no longer be edited.
// The automatic duration is off even though resources are assigned.
TEST_F(TaskResourcesTest, TaskThatIsNotMustHaulShowsTheResourceRate)
{
    InTransaction([&] {
        Task& task = NewEarthTask(1000);
        task.resourceUnits.Set({{excavator, 2.0}});
        task.mustHaul.Set(false);
        EXPECT_DOUBLE_EQ(*task.productionRate(), 0.1);
        EXPECT_FALSE(task.IsProductionRateEditable());
        EXPECT_FALSE(task.IsAutomaticDurationEditable());
        EXPECT_FALSE(task.IsAutomaticDuration());
    });
}

TEST_F(TaskResourcesTest, MaterialChangeSwapsResourcesAndTakesBackTheLastNumber)
{
    InTransaction([&] {
        Task& task = NewEarthTask(1000);
        task.resourceUnits.Set({{excavator, 2.0}});
        const int lastEarthNumber = earth->lastTaskId();
        ASSERT_EQ(task.materialBasedId(), lastEarthNumber);

        // The new material brings one unit of the resource that can produce it and drops the
        // excavator. The task held the last number of the old material, so that counter steps back
        // by one.
        task.material.Set(rock);
        EXPECT_EQ(task.resourceUnits(), (ResourceUnitsMap{{crusher, 1.0}}));
        EXPECT_EQ(earth->lastTaskId(), lastEarthNumber - 1);
        EXPECT_EQ(task.materialBasedId(), rock->lastTaskId());

        task.resourceUnits.Set({{crusher, 3.0}});
        // Setting the material it already has is no change, so the three units must survive.
        task.material.Set(rock);
        EXPECT_EQ(task.resourceUnits(), (ResourceUnitsMap{{crusher, 3.0}}));
    });
}

}  // namespace
}  // namespace mw::domain::test
