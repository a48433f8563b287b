/*
 * Checks what an import from a source project into a target project copies, keeps or redirects.
 * The tests build objects in the two documents of ImporterTest, run ImportInto and inspect the
 * target. An object new to the target arrives under its source id, by which the tests find the
 * copy; one that matches a target object by class and name is merged into it, so the target's
 * pointer stays usable. References must end at the target's own objects.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "ImporterTestFixture.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "presentation/charts/Chart.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/filters/RouteCriterion.h"
#include "presentation/graphics/Image.h"
#include "presentation/reports/Report.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::importexport::test {
namespace {

using domain::Task;

// The mark is a dynamic property on the target object and counts when it is the boolean true; with
// the string "yes" the import overwrites the comment.
TEST_F(ImporterTest, ATargetMarkedNotToBeCopiedKeepsItsProperties)
{
    domain::Location* source = SourceLocation("Road");
    domain::Location* target = m_target.InTransaction([&] {
        auto* location = MakeNamed<domain::Location>(m_target.Project(), "Road");
        location->comment.Set("kept");
        location->SetDynamicProperty("TavrikProjectImporter/DontCopy", true);
        return location;
    });
    m_source.InTransaction([&] { source->comment.Set("imported"); });
    ImportInto();
    EXPECT_EQ(target->comment(), "kept");
    EXPECT_FALSE(target->autoname());
    // A mark of another type does not count.
    m_target.InTransaction([&] { target->SetDynamicProperty("TavrikProjectImporter/DontCopy", std::string("yes")); });
    // Repeats the import into the same target: the road is updated in place, so the earlier
    // pointer still shows the outcome.
    ImportInto();
    EXPECT_EQ(target->comment(), "imported");
}

// The source truck has no maximum distance, and that absence is copied like a value; skipping
// empty values would leave the target's 5000 behind.
TEST_F(ImporterTest, AnEmptyOptionalNumberOfTheSourceEmptiesTheTargets)
{
    m_source.InTransaction([&] { MakeNamed<domain::HaulResource>(m_source.Project(), "Truck"); });
    domain::HaulResource* truck = m_target.InTransaction([&] {
        auto* haulResource = MakeNamed<domain::HaulResource>(m_target.Project(), "Truck");
        haulResource->maxDistance.Set(5000.0);
        return haulResource;
    });
    ImportInto();
    EXPECT_EQ(truck->maxDistance(), std::nullopt);
}

TEST_F(ImporterTest, EveryHandledClassIsMadeAnewInTheTarget)
{
    std::vector<const domain::Object*> sources;
    m_source.InTransaction([&] {
        domain::Project& project = m_source.Project();
        presentation::Settings& settings = *presentation::FindSettings(project);
        auto* from = MakeNamed<domain::Location>(project, "From");
        auto* to = MakeNamed<domain::Location>(project, "To");
        auto* material = MakeNamed<domain::Material>(project, "Rock");
        const std::uint8_t bytes[] = {0x89, 'P', 'N', 'G'};
        // The order matters: the checks below read entries 0, 3 and 4 as the From location, the
        // intersection and the image, so further classes belong at the end.
        sources = {
            from,
            to,
            material,
            domain::AnnounceCreated(new domain::Intersection(*from, 100.0, *to, 0.0, 5.0, true)),
            domain::AnnounceCreated(new presentation::Image(bytes, sizeof bytes, *settings.mapViewSettings())),
            domain::CreateCalendar(project),
            MakeNamed<domain::HaulResource>(project, "Truck"),
            domain::AnnounceCreated(new domain::Resource(project)),
            MakeNamed<presentation::Report>(static_cast<domain::Object&>(settings), "Quantities"),
            MakeNamed<presentation::Filter>(settings, "Cuts"),
            domain::AnnounceCreated(new Task(m_source.RootTask(), material, from)),
            MakeNamed<presentation::MassCurve>(static_cast<domain::Object&>(settings), "Curve"),
            MakeNamed<presentation::Chart>(static_cast<domain::Object&>(settings), "Chart"),
        };
    });
    ImportInto();
    for (const domain::Object* source : sources) {
        SCOPED_TRACE(source->GetClassName());
        const auto* target = m_target.Find<domain::Object>(source->GetObjectId());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetClassId(), source->GetClassId());
        EXPECT_EQ(&target->GetProject(), &m_target.Project());
        EXPECT_EQ(target->GetName(), source->GetName());
    }
    // The intersection must lead to the target's copy of From, found by its own id, while the
    // station of 100 is carried over as a plain number.
    const auto* intersection = m_target.Find<domain::Intersection>(sources[3]->GetObjectId());
    EXPECT_EQ(intersection->GetLocationFrom(), m_target.Find<domain::Location>(sources[0]->GetObjectId()));
    EXPECT_EQ(intersection->stationFrom(), 100.0);
    EXPECT_EQ(m_target.Find<presentation::Image>(sources[4]->GetObjectId())->data().size(), 4u);
}

// Follows a chain of references from the report to its filter, the filter's task part, the route
// criterion and the road. Plain properties are compared by value, references with the target's own
// copies.
TEST_F(ImporterTest, AReportKeepsItsLayoutAndPointsAtTheImportedFilter)
{
    presentation::Report* report = nullptr;
    presentation::Filter* filter = nullptr;
    domain::Location* road = SourceLocation("Road");
    m_source.InTransaction([&] {
        presentation::Settings& settings = *presentation::FindSettings(m_source.Project());
        filter = MakeNamed<presentation::Filter>(settings, "Road works");
        presentation::ObjectFilter* tasks = filter->MakeFilterForClass(Task::GetStaticClassId());
        auto* route = domain::AnnounceCreated(new presentation::RouteCriterion(*tasks));
        route->object.Set(road);
        route->station.Set(250.0);
        route->direction.Set(presentation::RouteCriterion::Direction::FORWARD);
        route->roadClasses.Set({"gravel"});
        route->useRoadClasses.Set(true);
        report = MakeNamed<presentation::Report>(static_cast<domain::Object&>(settings), "Quantities");
        report->classId.Set(Task::GetStaticClassId());
        report->columns.Set({"name", "quantity"});
        report->sortBy.Set({"quantity"});
        report->SetSortOrder("quantity", presentation::Report::DESCENDING);
        report->SetAggregate("quantity", presentation::Report::SUM);
        report->filter.Set(filter);
    });
    ImportInto();
    auto* copy = m_target.Find<presentation::Report>(report->GetObjectId());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->classId(), Task::GetStaticClassId());
    EXPECT_EQ(copy->columns(), (presentation::Report::ColumnList{"name", "quantity"}));
    EXPECT_EQ(copy->sortBy(), (presentation::Report::ColumnList{"quantity"}));
    EXPECT_EQ(copy->GetSortOrder("quantity"), presentation::Report::DESCENDING);
    EXPECT_EQ(copy->GetAggregate("quantity"), presentation::Report::SUM);
    auto* copiedFilter = m_target.Find<presentation::Filter>(filter->GetObjectId());
    ASSERT_NE(copiedFilter, nullptr);
    EXPECT_EQ(copy->filter(), copiedFilter);
    ASSERT_NE(copiedFilter->taskFilter(), nullptr);
    // The cast also checks that the copy is still a route criterion, since it gives null for
    // another kind.
    const auto* route = dynamic_cast<const presentation::RouteCriterion*>(copiedFilter->taskFilter()->GetCriterion());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->object(), m_target.Find<domain::Location>(road->GetObjectId()));
    EXPECT_EQ(route->station(), std::optional<double>(250.0));
    EXPECT_EQ(route->direction(), presentation::RouteCriterion::Direction::FORWARD);
    EXPECT_EQ(route->roadClasses(), (presentation::RouteCriterion::RoadClassSet{"gravel"}));
    EXPECT_TRUE(route->useRoadClasses());
}

// useDefaultCalendar is the input, set on the source project; keepsTargetCalendar is the expected
// outcome, where the imported task uses the target project's default calendar.
struct CalendarCase {
    const char* name;
    bool useDefaultCalendar;
    bool keepsTargetCalendar;
};

class TaskCalendarTest : public ImporterTest, public ::testing::WithParamInterface<CalendarCase> {};

// The source task has a calendar of its own in both cases. Without the property its copy refers to
// the imported "Night shift"; with it, the copy takes the target's default, although the calendar
// itself is still imported.
TEST_P(TaskCalendarTest, ImportedTasksTakeTheirImportedCalendarUnlessTheSourceAsksForTheTargets)
{
    domain::Calendar* calendar = nullptr;
    Task* task = SourceTask("Cut", SourceLocation("Road"), SourceMaterial("Rock"));
    m_source.InTransaction([&] {
        calendar = domain::CreateCalendar(m_source.Project());
        calendar->name.Set("Night shift");
        task->calendar.Set(calendar);
        if (GetParam().useDefaultCalendar) {
            m_source.Project().SetDynamicProperty("import/useDefaultCalendar", true);
        }
    });
    ImportInto();
    Task* copy = m_target.Find<Task>(task->GetObjectId());
    ASSERT_NE(copy, nullptr);
    const domain::Calendar* imported = m_target.Find<domain::Calendar>(calendar->GetObjectId());
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->GetName(), "Night shift");
    if (GetParam().keepsTargetCalendar) {
        EXPECT_EQ(copy->calendar(), m_target.Project().defaultCalendar());
    } else {
        EXPECT_EQ(copy->calendar(), imported);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskCalendarTest,
                         ::testing::Values(CalendarCase{"Imported", false, false},
                                           CalendarCase{"TargetDefault", true, true}),
                         [](const ::testing::TestParamInfo<CalendarCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });


// A source flagged with kQuantitiesOnlySource brings amounts but no properties to the objects it
// is mapped onto. Road and Earth exist in the target and stay as they are; Ditch and Clay do not,
// so they come over with the source's width and unit.
TEST_F(ImporterTest, AWorkbooksLocationsAndMaterialsLeaveThoseTheyMapOntoAsTheyWere)
{
    // The wizard's project after a workbook: names, a unit and the tasks with the amounts.
    domain::Location* sourceRoad = SourceLocation("Road");
    domain::Location* sourceDitch = SourceLocation("Ditch");
    domain::Material* sourceEarth = SourceMaterial("Earth");
    domain::Material* sourceClay = SourceMaterial("Clay");
    m_source.InTransaction([&] {
        sourceEarth->unit.Set("m3");
        sourceClay->unit.Set("t");
        sourceDitch->width.Set(3.0);
        m_source.Project().SetDynamicProperty(kQuantitiesOnlySource, true);
    });
    // Over a length of 1 the fixture's 10 units per station make a quantity of 10 * (1 - 0) = 10,
    // the last number in the lines compared below.
    SourceTask("Road: Earth", sourceRoad, sourceEarth, 0, 1);
    SourceTask("Ditch: Clay", sourceDitch, sourceClay, 0, 1);
    domain::Location* road = nullptr;
    domain::Material* earth = nullptr;
    m_target.InTransaction([&] {
        road = MakeNamed<domain::Location>(m_target.Project(), "Road");
        // The two points give the road stations from 0 to 400, which copying the source road, with
        // no centerline, would wipe out.
        road->SetCenterlinePoint(0.0, 0.0, 0.0);
        road->SetCenterlinePoint(400.0, 400.0, 0.0);
        road->width.Set(12.0);
        road->comment.Set("kept");
        earth = MakeNamed<domain::Material>(m_target.Project(), "Earth");
        earth->unit.Set("bm3");
        earth->maximumHaulDistance.Set(2000.0);
    });
    // Copies are taken before the import, since road is the very object the import works on and
    // would otherwise be compared with itself.
    const domain::Location::Centerline centerline = road->centerline();
    const domain::Location::Outline polygon = road->polygon();
    // With an empty centerline or polygon at the start, equality afterwards would prove nothing.
    ASSERT_EQ(centerline.size(), 2U);
    ASSERT_FALSE(polygon.empty());

    ImportInto();

    EXPECT_EQ(road->centerline(), centerline);
    EXPECT_EQ(road->polygon(), polygon);
    EXPECT_EQ(road->GetStartStation(), std::optional(0.0));
    EXPECT_EQ(road->GetEndStation(), std::optional(400.0));
    EXPECT_EQ(road->width(), 12.0);
    EXPECT_EQ(road->comment(), "kept");
    EXPECT_EQ(earth->unit(), "bm3");
    EXPECT_EQ(earth->maximumHaulDistance(), std::optional(2000.0));
    // The tasks bring their amounts onto the objects mapped onto; what is new takes the
    // source's own.
    std::vector<std::string> tasks;
    // Puts name, location, material, unit, rounded width and rounded quantity of a task into one
    // line, so a single comparison shows which side each value came from. A missing quantity would
    // show as 0.
    for (const Task* task : m_target.Project().GetTasks(true)) {
        tasks.push_back(task->GetName() + " " + task->location()->GetName() + " " + task->GetMaterial()->GetName() +
                        " " + task->GetMaterial()->unit() + " " +
                        std::to_string(std::lround(task->location()->width())) + " " +
                        std::to_string(std::lround(task->GetQuantity().value_or(0.0))));
    }
    std::sort(tasks.begin(), tasks.end());
    // In the Road line, bm3 and 12 are the target's values and 10 is the source's amount; in the
    // Ditch line, t, 3 and 10 all come from the source.
    EXPECT_EQ(tasks, (std::vector<std::string>{"Ditch: Clay Ditch Clay t 3 10",
                                               "Road: Earth Road Earth bm3 12 10"}));
    EXPECT_EQ(m_target.Project().GetLocations(true).size(), 2U);

    // A project file's location is no workbook's: it brings its own.
    m_source.InTransaction([&] { m_source.Project().SetDynamicProperty(kQuantitiesOnlySource, false); });
    // The same source without the flag now overwrites: its road has no centerline, so the target's
    // two points go, and Earth's bm3 becomes the source's m3.
    ImportInto();
    EXPECT_TRUE(road->centerline().empty());
    EXPECT_EQ(earth->unit(), "m3");
}

}  // namespace
}  // namespace mw::importexport::test
