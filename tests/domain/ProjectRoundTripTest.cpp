/*
 * Builds one model that holds nearly every kind of project object, saves and reopens it, and
 * checks that nothing was lost or changed. BuildModel fills the fixture's project in a single
 * transaction; the test then counts the objects of the reopened project and follows a few
 * references and settings. Last, it saves the reopened project, opens that text and saves once
 * more, and the two texts must be identical. Adding an object to BuildModel means adjusting the
 * counts in the test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DomainTestUtils.h"
#include "date/TimeDuration.h"
#include "domain/locations/Haul.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Baseline.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/ObjectManager.h"

namespace mw::domain::test {
namespace {

using date::Date;

class ProjectRoundTripTest : public DomainTest {
protected:
    // Arguments are forwarded, so parents, tasks and locations reach the constructor as references
    // to the objects themselves and not as copies.
    template <class T, class... Args>
    T& Make(Args&&... args)
    {
        auto* object = new T(std::forward<Args>(args)...);
        object->NotifyCreated();
        return *object;
    }

    /// A small road: two locations joined by an intersection, cut and fill materials, two
    /// cut tasks and a fill task under a sum task, a haul, a dependency, resources, a
    /// calendar, a haul resource, a usage break and a baseline.
    void BuildModel()
    {
        Project& project = GetProject();
        // One transaction covers the whole model, and objects are created before those that refer
        // to them: locations before the intersection, materials before the tasks, tasks before the
        // haul.
        InTransaction([&] {
            project.name.Set("Ring road");
            project.lengthUnit.Set("m");
            project.currencySymbol.Set("EUR");
            project.maximumHaulDistance.Set(2500.0);
            project.startTime.Set(Date(2024, 4, 1, 7, 0, 0));
            project.statusStartTime.Set(Date(2024, 5, 1));

            Location& north = Make<Location>(project);
            north.name.Set("North");
            north.SetCenterlinePoints({{0.0, {0.0, 0.0}}, {1000.0, {1000.0, 0.0}}});
            Location& south = Make<Location>(project);
            south.name.Set("South");
            south.roadClass.Set("gravel");
            // The stations agree with the coordinates: from (0, 100) to (400, 400) is 400 across
            // and 300 up, a straight length of 500.
            south.SetCenterlinePoints({{0.0, {0.0, 100.0}}, {500.0, {400.0, 400.0}}});
            // Joins the end of north, station 1000, to the beginning of south, station 0.
            Intersection& crossing = Make<Intersection>(north, 1000.0, south, 0.0, 35.5, true);

            Material& rock = Make<Material>(static_cast<Object&>(project));
            rock.name.Set("Rock");
            rock.unit.Set("m3");
            Material& fill = Make<Material>(static_cast<Object&>(project));
            fill.name.Set("Embankment");
            fill.unit.Set("m3");
            rock.AddOrUpdateDestination(fill, 1.0);

            Calendar* calendar = CreateCalendar(project);
            calendar->name.Set("Day shift");
            // A reference from the project to one of its children, which the test follows again
            // after reopening.
            project.defaultCalendar.Set(calendar);

            Resource& excavator = Make<Resource>(project);
            excavator.name.Set("Excavator");
            excavator.maxUnits.Set(2);
            HaulResource& truck = Make<HaulResource>(project);
            truck.name.Set("Truck");
            truck.exceptions.Set({"gravel"});

            Task& earthworks = Make<Task>(*project.rootTask.Get());
            earthworks.name.Set("Earthworks");
            // The two cuts share the north location without overlapping, 0 to 600 here and 600 to
            // 1000 for the second.
            Task& cut = Make<Task>(earthworks, &rock, &north, 0.0, 600.0, 1200.0);
            cut.name.Set("Cut 1");
            Task& secondCut = Make<Task>(earthworks, &rock, &north, 600.0, 1000.0, 400.0);
            Task& embankment = Make<Task>(earthworks, &fill, &south, 0.0, 500.0, 900.0);
            cut.resourceUnits.Set(ResourceUnitsMap{{&excavator, 1.0}});
            Make<Dependency>(cut, embankment, DependencyType::StartStart, date::Seconds(3600), true, true);
            // Differs from the first dependency in type, delay and last flag. The flag keeps it
            // out of GetTaskDependencies(true), so the two counts in the test are 2 and 1.
            Make<Dependency>(secondCut, embankment, DependencyType::FinishFinish, date::Seconds(0), true, false);
            // The route passes the same intersection twice with opposite flags, so both the
            // repetition and the flag of each entry have to survive saving.
            Make<Haul>(cut, 0.0, 300.0, 600.0, embankment, 0.0, 250.0, 500.0, 800.0, rock, nullptr, 735.5,
                       Route{{&crossing, true}, {&crossing, false}}, Date(), Date(), false);

            auto* usageBreak = new UsageBreak(static_cast<Object&>(south));
            usageBreak->NotifyCreated();
            Baseline& baseline = Make<Baseline>(static_cast<Object&>(project));
            baseline.SetTiming(cut, Date(2024, 4, 2, 7, 0, 0), Date(2024, 4, 9, 15, 0, 0));
        });
    }
};

TEST_F(ProjectRoundTripTest, CompleteModelIsWrittenAgainByteForByte)
{
    BuildModel();
    Project& reopened = RoundTrip();
    EXPECT_NO_THROW(reopened.GetManager().GetObjectManager().CheckObjects());
    EXPECT_EQ(reopened.GetName(), "Ring road");
    // The sum task and the three tasks below it; the root task is not counted.
    EXPECT_EQ(reopened.GetTasks(true).size(), 4U);
    EXPECT_EQ(reopened.GetLocations(false).size(), 2U);
    EXPECT_EQ(reopened.GetIntersections().size(), 1U);
    EXPECT_EQ(reopened.GetTaskDependencies(false).size(), 2U);
    EXPECT_EQ(reopened.GetTaskDependencies(true).size(), 1U);
    // Rock and Embankment, and the null material that the project has of its own. The calendars
    // below come to two in the same way, Day shift and the null calendar.
    EXPECT_EQ(reopened.GetMaterials().size(), 3U);
    EXPECT_EQ(reopened.GetResources().size(), 1U);
    EXPECT_EQ(reopened.GetHaulResources().size(), 1U);
    EXPECT_EQ(reopened.GetCalendars().size(), 2U);
    EXPECT_EQ(reopened.GetUsageBreaks().size(), 1U);
    EXPECT_EQ(reopened.GetBaselines().size(), 1U);
    // ASSERT and not EXPECT, because the next line dereferences the pointer.
    ASSERT_NE(reopened.defaultCalendar.Get(), nullptr);
    EXPECT_EQ(reopened.defaultCalendar.Get()->GetName(), "Day shift");
    // The original project is still open beside the reopened one, so the two can be compared
    // directly.
    EXPECT_EQ(reopened.classSequences.Get(), GetProject().classSequences.Get());

    // The first load may repair what a new model lacks (resources draw their colours);
    // from then on saving and opening is a fixed point.
    const std::string second = SaveXml(reopened.GetManager());
    const std::string third = SaveXml(OpenXml(second).GetManager());
    EXPECT_EQ(third, second);
    // Two texts that both lack the content would also be equal, so one known value is looked for
    // as well.
    EXPECT_NE(second.find("<name type=\"string\">Ring road</name>"), std::string::npos);
}

}  // namespace
}  // namespace mw::domain::test
