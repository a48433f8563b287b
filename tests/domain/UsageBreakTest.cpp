/*
 * Checks which location a usage break ends up under, how its stations convert between units, and
 * how its link to a timing task behaves on copying and destruction. Breaks are built and edited
 * inside transactions, and each expectation reads the state once the preceding transaction has
 * returned.
 */
#include <string>

#include <gtest/gtest.h>

#include "domain/core/Quantity.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "SchedulingTestUtils.h"

namespace mw::domain::test {
namespace {

class UsageBreakTest : public SchedulingTest {
protected:
    // The context is a request, not a promise: given the project or its root location, the break
    // lands under a top-level location instead, so callers read location() to learn where it went.
    UsageBreak& MakeBreak(Object& context)
    {
        return *InTransaction([&] {
            auto* usageBreak = new UsageBreak(context);
            usageBreak->NotifyCreated();
            return usageBreak;
        });
    }
};

TEST_F(UsageBreakTest, RootContextGivesTheLastTopLevelLocation)
{
    Project& project = GetProject();
    ASSERT_TRUE(project.GetLocations(false).empty());
    // With no location to fall back on, making the break also creates one, which raises the count
    // from 0 to 1.
    UsageBreak& first = MakeBreak(*project.rootLocation());
    Location* created = first.location();
    ASSERT_NE(created, nullptr);
    EXPECT_FALSE(created->IsRoot());
    EXPECT_EQ(project.GetLocations(false).size(), 1u);

    Location& last = Make<Location>();
    UsageBreak& second = MakeBreak(project);
    EXPECT_EQ(second.location(), &last);
    EXPECT_NO_THROW(second.CheckObject());
    EXPECT_EQ(project.GetUsageBreaks().size(), 2u);
}

TEST_F(UsageBreakTest, MovesOnlyUnderNonRootLocations)
{
    Location& a = Make<Location>();
    Location& b = Make<Location>();
    UsageBreak& usageBreak = MakeBreak(a);
    EXPECT_EQ(usageBreak.location(), &a);

    InTransaction([&] { usageBreak.location.Set(&a); });
    InTransaction([&] { usageBreak.location.Set(&b); });
    EXPECT_EQ(usageBreak.parent(), &b);

    // The break goes back to a before each unsuitable parent is set. Finding it under b then shows
    // a redirect to the last top-level location, not a parent left unchanged.
    InTransaction([&] { usageBreak.location.Set(&a); });
    InTransaction([&] { usageBreak.parent.Set(GetProject().rootLocation()); });
    EXPECT_EQ(usageBreak.location(), &b);
    InTransaction([&] { usageBreak.location.Set(&a); });
    Material& material = Make<Material>();
    InTransaction([&] { usageBreak.parent.Set(&material); });
    EXPECT_EQ(usageBreak.location(), &b);
}

TEST_F(UsageBreakTest, StationsTimingTaskAndCopy)
{
    InTransaction([&] { GetProject().lengthUnit.Set(std::string("m")); });
    Location& location = Make<Location>();
    UsageBreak& usageBreak = MakeBreak(location);
    Task& task = Make<Task>();
    InTransaction([&] {
        usageBreak.startStation_u.Set(Quantity(12.0, std::string("km")));
        usageBreak.endStation.Set(300.0);
        usageBreak.timingTask.Set(&task);
    });
    EXPECT_DOUBLE_EQ(usageBreak.startStation(), 12000.0);
    EXPECT_EQ(usageBreak.endStation_u().GetValue(), 300.0);
    EXPECT_EQ(usageBreak.endStation_u().GetUnit(), "m");
    // A mass cannot be converted to a length, so the stored 300 m stays.
    InTransaction([&] { usageBreak.endStation_u.Set(Quantity(1.0, std::string("kg"))); });
    EXPECT_EQ(usageBreak.endStation(), 300.0);

    auto& copy = *InTransaction([&] { return dynamic_cast<UsageBreak*>(usageBreak.Clone()); });
    EXPECT_EQ(copy.location(), &location);
    EXPECT_DOUBLE_EQ(copy.startStation(), 12000.0);
    EXPECT_EQ(copy.endStation(), 300.0);
    EXPECT_EQ(copy.timingTask(), &task);

    // Both breaks refer to the same task, so destroying it must clear the link in the original and
    // in the copy.
    InTransaction([&] { task.Destroy(); });
    EXPECT_EQ(usageBreak.timingTask(), nullptr);
    EXPECT_EQ(copy.timingTask(), nullptr);
}

}  // namespace
}  // namespace mw::domain::test
