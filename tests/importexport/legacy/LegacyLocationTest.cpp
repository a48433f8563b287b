/*
 * Tests how locations, shapes, usage breaks and intersections are converted, together with the
 * timing tasks that the last two get. The helpers at the top add whole groups of records: a
 * location brings its style and font along, an intersection its two end records.
 * LegacyLocationTest::AddLocations lays down the locations 20 and 30 and the tasks 60 and 61 that
 * most timing tests refer to. Timing has its own rules for which pairs of types are valid, and the
 * last test goes through the pairs and nil references that must fail.
 */
#include <gtest/gtest.h>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "geometry/Polygon.h"
#include "legacy/LegacyImportFixture.h"
#include "presentation/graphics/Polygon.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;
using serialization::Color;

// 2 May 2023 and, below it, 20 May 2023, both at 00:00 UTC in seconds. AddTiming writes them as
// the fixed begin and end.
constexpr std::int64_t k2023_05_02 = 1682985600;
constexpr std::int64_t k2023_05_20 = 1684540800;

/// A class-148 location under `parent` whose style (id + 1) has the colour map, and its font.
LegacyRecord& AddLocation(LegacyArchiveBuilder& builder, std::uint64_t id, const std::string& name,
                          std::uint64_t parent, std::vector<std::pair<LegacyValue, LegacyValue>> colors = {},
                          std::uint32_t classCode = 148)
{
    // A location takes three ids in a row: with id 20, the style is 21 and the font 22. Ids given
    // to other records must leave that room. The opacity of 0.4 belongs to the style, and tests
    // expect it on the location and on polygons linked to it.
    builder.AddRecord(id + 1, 1).Add(202, V::Map(std::move(colors))).Add(206, V::Double(0.4)).Add(201, V::Ref(id + 2));
    AddFont(builder, id + 2);
    return AddNamedRecord(builder, id, classCode, name).Add(217, V::Ref(parent)).Add(216, V::Ref(id + 1));
}

/// A parent location (id 10, whose parent is the root location record 5) for the others.
void AddRoot(LegacyArchiveBuilder& builder)
{
    AddNamedRecord(builder, 5, 1, "root");
    // Class 1 is not converted for its own sake, so record 10 becomes a location when a child
    // names it as its parent.
    AddLocation(builder, 10, "Road", 0, {}, 1);
}

/// The timing fields of usage breaks and intersections.
LegacyRecord& AddTiming(LegacyRecord& record, int beginType, int endType, std::uint64_t beginTask,
                        std::uint64_t endTask)
{
    // Type 1 takes the date in 204 or 205, and type 2 takes the task in 200 or 201. Type 0 at both
    // ends means no timing task. With type 1 the task reference is not followed and may be 0.
    return record.Add(200, V::Ref(beginTask))
        .Add(201, V::Ref(endTask))
        .Add(202, V::Int32(beginType))
        .Add(203, V::Int32(endType))
        .Add(204, V::Time(k2023_05_02))
        .Add(205, V::Time(k2023_05_20));
}

/// An intersection (id 80) from location 20 at 100 to location 30 at 40, named `name`.
LegacyRecord& AddIntersection(LegacyArchiveBuilder& builder, const std::string& name, int beginType, int endType,
                              std::uint64_t beginTask = 60, std::uint64_t endTask = 61,
                              std::uint64_t fromLocation = 20)
{
    // Each end is a record of its own that holds a location and a station on it. Location 30 is
    // fixed as the far end, so the archive must contain it.
    builder.AddRecord(81, 1).Add(203, V::Ref(fromLocation)).Add(204, V::Double(100));
    builder.AddRecord(82, 1).Add(203, V::Ref(30)).Add(204, V::Double(40));
    LegacyRecord& record = AddNamedRecord(builder, 80, 26, name);
    // Codes 201 to 203 occur twice in this record: AddTiming writes the end task and the two
    // types, then the length and the two ends follow under the same codes. The tests expect both
    // sets to be read, so neither may replace the other.
    return AddTiming(record, beginType, endType, beginTask, endTask)
        .Add(201, V::Double(12.5))
        .Add(202, V::Ref(81))
        .Add(203, V::Ref(82))
        .Add(206, V::Bool(true));
}

class LegacyLocationTest : public LegacyImportTest {
protected:
    void AddLocations(LegacyArchiveBuilder& builder)
    {
        AddRoot(builder);
        AddLocation(builder, 20, "Main line", 10);
        AddLocation(builder, 30, "Ramp", 10);
        // These two are of class 1 and become tasks when a timing of type 2 refers to them. Under
        // type 0 or 1 they stay unused.
        AddNamedRecord(builder, 60, 1, "Earthworks");
        AddNamedRecord(builder, 61, 1, "Paving");
    }
};

Color ColorOf(const domain::Object& object, const char* name)
{
    return object.GetPropertyValue<Color>(name, Color());
}

TEST_F(LegacyLocationTest, ALocationTakesParentStyleColoursAndFont)
{
    LegacyArchiveBuilder builder;
    AddRoot(builder);
    AddLocation(builder, 20, "Main line", 10, {{V::Int32(1), V::UInt32(0xC08040)}});
    Import(builder);
    auto* location = Find<domain::Location>(20);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->name.Get(), "Main line");
    EXPECT_EQ(location->parent.Get(), Find<domain::Location>(10));
    // The colour map holds key 1 alone, which is the colour for work in progress. 0xC08040 has
    // 0x40 in its lowest byte, hence red 64, green 128 and blue 192. The other four colours below
    // have no entry and show the defaults.
    EXPECT_EQ(ColorOf(*location, "colorInProgress"), Color::FromArgb(255, 64, 128, 192));
    EXPECT_EQ(ColorOf(*location, "color"), Color::FromArgb(255, 255, 255, 255));
    EXPECT_EQ(ColorOf(*location, "colorNotStarted"), Color::FromArgb(255, 100, 100, 100));
    EXPECT_EQ(ColorOf(*location, "colorFinished"), Color::FromArgb(255, 0, 255, 0));
    EXPECT_EQ(ColorOf(*location, "colorDowntime"), Color::FromArgb(255, 128, 128, 128));
    EXPECT_EQ(location->GetPropertyValue<double>("MapView/opacity", 0), 0.4);
    EXPECT_EQ(location->GetPropertyValue<std::string>("fontFamily", ""), "DejaVu Sans");
    EXPECT_EQ(location->GetPropertyValue<int>("fontSize", 0), 11);
    // This is the default colour of AddFont, 0x00FF00, which gives green.
    EXPECT_EQ(ColorOf(*location, "fontColor"), Color::FromArgb(255, 0, 255, 0));
}

TEST_F(LegacyLocationTest, ACenterlineLocationTakesSamplesWidthAndDirection)
{
    // Runs the same location twice, with field 318 deciding whether the outline is made from the
    // samples.
    for (const bool ownPolygon : {true, false}) {
        LegacyArchiveBuilder builder;
        AddRoot(builder);
        AddLocation(builder, 20, "Main line", 10, {}, 23)
            .Add(316, V::Double(6))
            .Add(317, V::Map({{V::Double(100), V::List({V::Double(110), V::Double(20), V::Double(2), V::Double(3)})},
                              {V::Double(0), V::List({V::Double(10), V::Double(20), V::Double(2), V::Double(3)})}}))
            .Add(318, V::Bool(ownPolygon))
            .Add(319, V::Int32(2));
        Import(builder);
        auto* location = Find<domain::Location>(20);
        ASSERT_NE(location, nullptr);
        EXPECT_EQ(location->width.Get(), 6);
        EXPECT_EQ(location->haulDirection.Get(), domain::Location::Direction::HIGH_TO_LOW);
        const domain::Location::Centerline expected{{0, geometry::Point(10, 20)}, {100, geometry::Point(110, 20)}};
        EXPECT_EQ(location->centerline.Get(), expected);
        if (ownPolygon) {
            // The last two values of a sample, 2 and 3, are passed in the opposite order here, as
            // 3 and 2. Keeping the order of the archive would give a different outline.
            const auto buffer = geometry::MakePolygonAroundLine(
                {{3, 2, geometry::Point(10, 20)}, {3, 2, geometry::Point(110, 20)}});
            EXPECT_EQ(location->polygon.Get(), buffer);
        } else {
            // The location's own outline from its width, not one made from the samples.
            EXPECT_NE(location->polygon.Get(),
                      geometry::MakePolygonAroundLine({{3, 2, geometry::Point(10, 20)}, {3, 2, geometry::Point(110, 20)}}));
        }
    }
}

TEST_F(LegacyLocationTest, AnUnknownHaulDirectionFails)
{
    LegacyArchiveBuilder builder;
    AddRoot(builder);
    // The sample map is empty and field 318 is false, which leaves direction 5 as the value under
    // test; 2 is a direction that imports.
    AddLocation(builder, 20, "Main line", 10, {}, 23)
        .Add(316, V::Double(6))
        .Add(317, V::Map({}))
        .Add(318, V::Bool(false))
        .Add(319, V::Int32(5));
    EXPECT_EQ(ImportError(builder), "invalid file format");
}

TEST_F(LegacyLocationTest, ShapesFillAnEmptyLocationOutlineElseBecomeMapPolygons)
{
    LegacyArchiveBuilder builder;
    AddRoot(builder);
    AddLocation(builder, 20, "Pit", 10);
    const auto square = V::List({V::Pair(V::Double(0), V::Double(0)), V::Pair(V::Double(10), V::Double(0)),
                                 V::Pair(V::Double(10), V::Double(10))});
    // Shapes 90 and 91 both belong to location 20 and have the same points, so the checks hold
    // whichever is read first. Shape 92 has a nil location and must stay on its own.
    AddNamedRecord(builder, 90, 150, "Pit outline").Add(200, V::Ref(20)).Add(300, square);
    AddNamedRecord(builder, 91, 150, "Pit fence").Add(200, V::Ref(20)).Add(300, square);
    AddNamedRecord(builder, 92, 150, "Lake", "not ours").Add(200, V::Ref(0)).Add(300, square);
    Import(builder);
    auto* location = Find<domain::Location>(20);
    const std::vector<geometry::Point> points{{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(location->polygon.Get(), points);
    // Which of the two shapes came first follows the record order; the other is a polygon.
    auto* first = Find<presentation::Polygon>(90);
    auto* second = Find<presentation::Polygon>(91);
    // The shape that fills the outline leaves no polygon object behind, so exactly one of the two
    // lookups is null. Comparing the two null tests with != fails both when neither and when both
    // became polygons.
    ASSERT_TRUE((first == nullptr) != (second == nullptr));
    auto* linked = first != nullptr ? first : second;
    EXPECT_EQ(linked->link.Get(), location);
    // The linked polygon takes 0.4 from the style of its location. The lake has no location to
    // take it from and is expected to have 1.0.
    EXPECT_EQ(linked->opacity.Get(), 0.4);
    EXPECT_EQ(linked->points.Get(), points);
    EXPECT_EQ(linked->name.Get(), first != nullptr ? "Pit outline" : "Pit fence");
    auto* lake = Find<presentation::Polygon>(92);
    ASSERT_NE(lake, nullptr);
    EXPECT_EQ(lake->link.Get(), nullptr);
    EXPECT_EQ(lake->opacity.Get(), 1.0);
    EXPECT_EQ(lake->GetPropertyValue<std::string>("custom/Description", ""), "not ours");
}

TEST_F(LegacyLocationTest, AUsageBreakWithFixedDatesGetsATaskInItsFolder)
{
    LegacyArchiveBuilder builder;
    AddLocations(builder);
    // Both ends are of type 1 and the task references are nil, so the dates alone time the usage
    // break and a new task has to be made for it.
    AddTiming(AddNamedRecord(builder, 50, 25, "Bridge works"), 1, 1, 0, 0)
        .Add(304, V::Ref(20))
        .Add(300, V::Int32(1200))
        .Add(301, V::Int32(1350))
        .Add(312, V::Ref(70));
    AddStyle(builder, 70, 0xFF, 71);
    AddFont(builder, 71);
    domain::Project& project = Import(builder);
    auto* usageBreak = Find<domain::UsageBreak>(50);
    ASSERT_NE(usageBreak, nullptr);
    EXPECT_EQ(usageBreak->location.Get(), Find<domain::Location>(20));
    // Stations are stored as whole numbers in the archive and compared as doubles here.
    EXPECT_EQ(usageBreak->startStation.Get(), 1200.0);
    EXPECT_EQ(usageBreak->endStation.Get(), 1350.0);
    const auto* task = usageBreak->timingTask.Get();
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->startTime.Get(), date::Date(2023, 5, 2));
    EXPECT_EQ(task->finishTime.Get(), date::Date(2023, 5, 20));
    EXPECT_EQ(task->name.Get(), "Bridge works");
    const auto* folder = dynamic_cast<const domain::Task*>(task->parent.Get());
    // The folder is not in the archive: the import makes it below the root task to hold the timing
    // tasks of usage breaks.
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->name.Get(), "Usage breaks");
    EXPECT_EQ(folder->parent.Get(), project.rootTask.Get());
    EXPECT_EQ(ColorOf(*task, "color"), Color::FromArgb(255, 255, 0, 0));
}

TEST_F(LegacyLocationTest, TimingByOneTaskUsesThatTask)
{
    LegacyArchiveBuilder builder;
    AddLocations(builder);
    // Both ends name task 60, so its own span is the timing and no second task is needed.
    AddIntersection(builder, "Crossing", 2, 2, 60, 60);
    domain::Project& project = Import(builder);
    auto* task = Find<domain::Task>(60);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(Find<domain::Intersection>(80)->timingTask.Get(), task);
    EXPECT_EQ(task->name.Get(), "Earthworks");
    // The task stays below the root instead of moving to the "Intersections" folder, and it also
    // keeps its own name.
    EXPECT_EQ(task->parent.Get(), project.rootTask.Get());
}

TEST_F(LegacyLocationTest, TimingByTasksFollowsTheirFinalTimes)
{
    LegacyArchiveBuilder builder;
    AddLocations(builder);
    // Begin follows task 60 and end is the fixed date, so no existing task has this span and a new
    // one is made. The nil end task does no harm, because type 1 does not look at it.
    AddIntersection(builder, "Crossing", 2, 1, 60, 0);
    Import(builder);
    const auto* timing = Find<domain::Intersection>(80)->timingTask.Get();
    ASSERT_NE(timing, nullptr);
    EXPECT_NE(timing, Find<domain::Task>(60));
    // Compared with task 60 as it stands after the import, since its record in this archive
    // carries no times.
    EXPECT_EQ(timing->startTime.Get(), Find<domain::Task>(60)->startTime.Get());
    EXPECT_EQ(timing->finishTime.Get(), date::Date(2023, 5, 20));
    EXPECT_EQ(timing->name.Get(), "Crossing");
    EXPECT_EQ(dynamic_cast<const domain::Task*>(timing->parent.Get())->name.Get(), "Intersections");
}

TEST_F(LegacyLocationTest, AnIntersectionTakesItsEndsAndAnAutomaticNameWhenUnnamed)
{
    LegacyArchiveBuilder builder;
    AddLocations(builder);
    // The empty name is what asks for an automatic one. Type 0 at both ends ignores the references
    // to tasks 60 and 61.
    AddIntersection(builder, "", 0, 0);
    domain::Project& project = Import(builder);
    auto* intersection = Find<domain::Intersection>(80);
    ASSERT_NE(intersection, nullptr);
    EXPECT_EQ(intersection->locationFrom.Get(), Find<domain::Location>(20));
    EXPECT_EQ(intersection->locationTo.Get(), Find<domain::Location>(30));
    EXPECT_EQ(intersection->stationFrom.Get(), 100);
    EXPECT_EQ(intersection->stationTo.Get(), 40);
    // The length comes from the second field 201 of the record; the first one is the end task.
    EXPECT_EQ(intersection->length.Get(), 12.5);
    EXPECT_TRUE(intersection->twoWay.Get());
    EXPECT_TRUE(intersection->autoname.Get());
    EXPECT_EQ(intersection->timingTask.Get(), nullptr);
    // No timing task, so the folder went again.
    for (const auto* task : project.GetTasks(true)) {
        EXPECT_NE(task->name.Get(), "Intersections");
    }
}

TEST_F(LegacyLocationTest, BadTimingsAndMissingReferencesFail)
{
    // Builds a new archive for each call, so that one failing variant cannot affect the next. The
    // text returned is the condition that did not hold, or an empty string on success.
    const auto intersectionError = [this](int beginType, int endType, std::uint64_t beginTask,
                                          std::uint64_t endTask, std::uint64_t fromLocation = 20) {
        LegacyArchiveBuilder builder;
        AddLocations(builder);
        AddIntersection(builder, "X", beginType, endType, beginTask, endTask, fromLocation);
        return ImportError(builder);
    };
    // Type 0 is valid in a pair only. One end of type 0 with the other of type 1 fails, whichever
    // end it is.
    EXPECT_EQ(intersectionError(0, 1, 60, 61), "beginTimingType == 0 && endTimingType == 0");
    EXPECT_EQ(intersectionError(1, 0, 60, 61), "beginTimingType == 0 && endTimingType == 0");
    // Types 3 and 7 are outside the known range of 0 to 2, tried once at each end.
    EXPECT_EQ(intersectionError(3, 1, 60, 61), "false");
    EXPECT_EQ(intersectionError(1, 7, 60, 61), "false");
    // Type 2 needs a task, so a nil reference fails at the end that uses it.
    EXPECT_EQ(intersectionError(2, 1, 0, 61), "!objectId.is_nil()");
    EXPECT_EQ(intersectionError(1, 2, 60, 0), "!objectId.is_nil()");
    // The timing is valid in this case, and what fails is the nil location of the first end.
    EXPECT_EQ(intersectionError(1, 1, 0, 0, 0), "!objectId.is_nil()");
    // The same call with location 20 succeeds, which shows that nil tasks are accepted under type
    // 1.
    EXPECT_EQ(intersectionError(1, 1, 0, 0), "");

    LegacyArchiveBuilder noLocation;
    AddLocations(noLocation);
    // Timing type 0 at both ends asks for no tasks, so the nil location in field 304 is what makes
    // this import fail.
    AddTiming(AddNamedRecord(noLocation, 50, 25, "Bridge works"), 0, 0, 0, 0)
        .Add(304, V::Ref(0))
        .Add(300, V::Int32(0))
        .Add(301, V::Int32(1));
    EXPECT_EQ(ImportError(noLocation), "!objectId.is_nil()");
}

}  // namespace
}  // namespace mw::importexport::test
