/*
 * Builds small legacy archives record by record, imports them and checks the domain and
 * presentation objects that come out, looked up by their legacy id. The checks run from resources
 * and their groups through mass curves and material order to map layers and Gantt rows. Records
 * refer to each other by id, with 0 as the nil reference, so an id has to agree between the record
 * that defines it and the fields that name it. The two helpers below supply shared records; a test
 * that calls them must keep its own ids clear of theirs.
 */
#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/tasks/Task.h"
#include "legacy/LegacyImportFixture.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/views/MapViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::importexport::test {
namespace {

using V = LegacyValue;

/// Style 9 with font 11; top-level task 1 (met by reference only), its child 2 and
/// grandchild 3 (task groups).
void AddResourceBasics(LegacyArchiveBuilder& builder)
{
    // The style names font 11 before the font's record is added, so the reference points forward
    // in the archive.
    AddStyle(builder, 9, 0x00FF00, 11);
    AddFont(builder, 11);
    AddNamedRecord(builder, 1, 1, "Road works");
    // Each pair is (id, parent): 2 hangs under 1 and 3 under 2. The resource limit test depends on
    // task 3 being two levels below the top.
    for (const auto& [id, parent] : {std::pair<std::uint64_t, std::uint64_t>{2, 1}, {3, 2}}) {
        AddNamedRecord(builder, id, 9, "Group " + std::to_string(id))
            .Add(206, V::Ref(parent))
            .Add(211, V::String(""))
            .Add(223, V::Ref(9))
            .Add(207, V::Bool(false))
            .Add(233, V::Bool(false));
    }
}

/// Material 5 feeds material 6 (5 is a cut); both know the unit "m3" with their factors.
void AddMaterials(LegacyArchiveBuilder& builder)
{
    AddNamedRecord(builder, 7, 1, "m3");
    // Naming 6 in field 405 is what sets this material apart from the next one, whose list is
    // empty. The factors differ too (1.25 and 2.0), so a test can tell whose factor was used.
    AddNamedRecord(builder, 5, 48, "Sand")
        .Add(210, V::Ref(7))
        .Add(408, V::Map({{V::Ref(7), V::Double(1.25)}}))
        .Add(405, Refs({6}))
        .Add(400, Refs({}))
        .Add(201, V::Ref(9))
        .Add(404, V::Int32(0));
    AddNamedRecord(builder, 6, 48, "Fill")
        .Add(210, V::Ref(7))
        .Add(408, V::Map({{V::Ref(7), V::Double(2.0)}}))
        .Add(405, Refs({}))
        .Add(400, Refs({}))
        .Add(201, V::Ref(9))
        .Add(404, V::Int32(0));
}

// TEST_F takes the suite name from the fixture class, so this empty subclass groups the tests
// under a name of their own.
class LegacyResourceTest : public LegacyImportTest {};

TEST_F(LegacyResourceTest, AResourceTakesItsLimitFromTopTasksAndTheirChildren)
{
    // A count on top task 1 or on its child 2 becomes the limit, while one on grandchild 3 is
    // ignored. A count of 0 leaves the limit unset instead of setting it to 0.
    const struct {
        std::vector<std::pair<std::uint64_t, int>> counts;
        std::optional<int> expected;
    } cases[] = {
        {{{1, 4}}, 4},
        {{{2, 6}}, 6},
        {{{3, 9}}, std::nullopt},
        {{{1, 0}}, std::nullopt},
    };
    // Id 20 is used again in each case, so each one needs its own archive and import.
    for (const auto& item : cases) {
        LegacyArchiveBuilder builder;
        AddResourceBasics(builder);
        std::vector<std::pair<LegacyValue, LegacyValue>> counts;
        for (const auto& [task, count] : item.counts) {
            counts.emplace_back(V::Ref(task), V::Int32(count));
        }
        AddNamedRecord(builder, 20, 38, "Excavator").Add(200, V::Map(std::move(counts))).Add(203, V::Ref(9));
        Import(builder);
        auto* resource = Find<domain::Resource>(20);
        ASSERT_NE(resource, nullptr);
        // The streamed task id names the failing case. The first and last cases both print 1;
        // their expected values, 4 and none, tell them apart.
        EXPECT_EQ(resource->maxUnits.Get(), item.expected) << item.counts.front().first;
        EXPECT_EQ(resource->GetPropertyValue<int>("lineWidth", 0), 3);
    }
    // A nil style reference stops the import. The error is compared exactly with the text of the
    // failed condition, so rewording that condition breaks this check.
    LegacyArchiveBuilder noStyle;
    AddResourceBasics(noStyle);
    AddNamedRecord(noStyle, 20, 38, "Excavator").Add(200, V::Map({})).Add(203, V::Ref(0));
    EXPECT_EQ(ImportError(noStyle), "!objectId.is_nil()");
}

TEST_F(LegacyResourceTest, AResourceGroupTakesMembersRatesAndHaulResource)
{
    LegacyArchiveBuilder builder;
    AddResourceBasics(builder);
    AddMaterials(builder);
    AddNamedRecord(builder, 21, 1, "Driver");
    AddNamedRecord(builder, 22, 1, "Helper");
    AddNamedRecord(builder, 23, 1, "Dumper");
    // Of the three members, only 21 with count 2 is kept as a unit: 22 has count 0 and the last
    // reference is nil. The rate pair starts with 7200, which is expected back as 2.0, that is
    // 7200 / 3600; the 99 plays no part in that result.
    AddNamedRecord(builder, 20, 44, "Crew")
        .Add(212, V::Map({{V::Ref(21), V::Int32(2)}, {V::Ref(22), V::Int32(0)}, {V::Ref(0), V::Int32(1)}}))
        .Add(213, V::Map({{V::Ref(5), V::Pair(V::Double(7200), V::Double(99))}}))
        .Add(214, V::Ref(23));
    AddNamedRecord(builder, 24, 44, "Alone").Add(212, V::Map({})).Add(213, V::Map({})).Add(214, V::Ref(0));
    Import(builder);
    auto* crew = Find<domain::Resource>(20);
    ASSERT_NE(crew, nullptr);
    // Comparing the whole map also catches an extra entry for the zero count or the nil member.
    const domain::ResourceUnitsMap units{{Find<domain::Resource>(21), 2.0}};
    EXPECT_EQ(crew->resourceUnits.Get(), units);
    // A zero count drops 22 from the crew's units, but the resource itself must still be created.
    EXPECT_NE(Find<domain::Resource>(22), nullptr);
    EXPECT_TRUE(Find<domain::Resource>(22)->resourceUnits.Get().empty());
    EXPECT_DOUBLE_EQ(crew->GetProductionRate(Find<domain::Material>(5)), 2.0);
    EXPECT_EQ(crew->haulResources.Get().size(), 1U);
    EXPECT_TRUE(Find<domain::Resource>(24)->haulResources.Get().empty());
}

TEST_F(LegacyResourceTest, AMassCurveTakesItsMaterialsAndTheProjectsUnit)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    AddProject(builder, options);
    AddResourceBasics(builder);
    AddMaterials(builder);
    // Material 6 stands in both lists and the second also holds a nil reference, yet the curve
    // must end up with just two entries, one for each material.
    AddNamedRecord(builder, 30, 145, "Balance", "of the whole road")
        .Add(202, V::Ref(9))
        .Add(200, Refs({5, 6}))
        .Add(201, Refs({6, 0}));
    Import(builder);
    auto* curve = Find<presentation::MassCurve>(30);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->name.Get(), "Balance");
    // The project's unit text is "m3": the cut takes its factor, the fill keeps 1.
    EXPECT_EQ(curve->unit.Get(), "m3");
    const auto* sand = Find<domain::Material>(5);
    const auto* fill = Find<domain::Material>(6);
    // The factor 1.25 expected below holds only for a cut, so the test stops here if the import
    // classed the sand differently.
    ASSERT_EQ(sand->massUsage.Get(), domain::MassUsage::Cut);
    const presentation::MassCurve::MaterialMap expected{{sand, 1.25}, {fill, 1.0}};
    EXPECT_EQ(curve->materials.Get(), expected);
}

TEST_F(LegacyResourceTest, MaterialLinksOrderTheMassHaulDrawing)
{
    LegacyArchiveBuilder builder;
    AddResourceBasics(builder);
    AddMaterials(builder);
    // Links 5 as predecessor to 6 with a delay of 3 days, read back below as 3 * 24 = 72 hours.
    AddNamedRecord(builder, 40, 50, "").Add(200, V::Ref(5)).Add(201, V::Ref(6)).Add(202, V::Int32(3));
    // A link with a nil end must not make the import fail.
    AddNamedRecord(builder, 41, 50, "").Add(200, V::Ref(0)).Add(201, V::Ref(6)).Add(202, V::Int32(1));
    Import(builder);
    auto* sand = Find<domain::Material>(5);
    auto* fill = Find<domain::Material>(6);
    EXPECT_EQ(fill->GetPredecessorDelay(*sand), date::Hours(72));
    const int sandOrder = sand->GetPropertyValue<int>("MassHaulView/drawOrder", -1);
    const int fillOrder = fill->GetPropertyValue<int>("MassHaulView/drawOrder", -1);
    // The fallback is -1, so this proves that an order was stored. Without it, a missing order on
    // the fill would still pass the comparison below.
    EXPECT_GE(fillOrder, 0);
    EXPECT_LT(fillOrder, sandOrder);

    // With 5 before 6 and 6 before 5 no drawing order exists, so the import has to report an
    // error; its wording is left open.
    LegacyArchiveBuilder cycle;
    AddResourceBasics(cycle);
    AddMaterials(cycle);
    AddNamedRecord(cycle, 40, 50, "").Add(200, V::Ref(5)).Add(201, V::Ref(6)).Add(202, V::Int32(3));
    AddNamedRecord(cycle, 41, 50, "").Add(200, V::Ref(6)).Add(201, V::Ref(5)).Add(202, V::Int32(1));
    EXPECT_NE(ImportError(cycle), "");
}

TEST_F(LegacyResourceTest, WithoutLinksMaterialsAreDrawnInChildOrder)
{
    LegacyArchiveBuilder builder;
    AddResourceBasics(builder);
    AddMaterials(builder);
    domain::Project& project = Import(builder);
    int index = 0;
    for (const domain::Material* material : project.GetMaterials()) {
        EXPECT_EQ(material->GetPropertyValue<int>("MassHaulView/drawOrder", -1), index++);
    }
    // Guards against a loop that ran over too few materials and so checked little or nothing;
    // AddMaterials supplies two.
    EXPECT_GE(index, 2);
}

TEST_F(LegacyResourceTest, TheMapLayersFollowTheProjectsOrder)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    options.shapeOrder = {{50, 60}};
    // The project's own layer list names the second shape before everything else.
    options.mapLayers = {51};
    AddProject(builder, options);
    AddResourceBasics(builder);
    AddNamedRecord(builder, 60, 1, "Road");
    AddNamedRecord(builder, 61, 1, "Ramp");
    for (const std::uint64_t id : {50, 51}) {
        AddNamedRecord(builder, id, 150, "Shape " + std::to_string(id))
            .Add(200, V::Ref(0))
            .Add(300, V::List({V::Pair(V::Double(0), V::Double(0))}));
    }
    // Locations 60 and 61 exist through usage breaks on them.
    for (const std::uint64_t location : {60, 61}) {
        // The breaks get ids 70 and 71, clear of the locations and shapes.
        AddNamedRecord(builder, location + 10, 25, "Break")
            .Add(200, V::Ref(0))
            .Add(201, V::Ref(0))
            .Add(202, V::Int32(0))
            .Add(203, V::Int32(0))
            .Add(204, V::Time(0))
            .Add(205, V::Time(0))
            .Add(304, V::Ref(location))
            .Add(300, V::Int32(0))
            .Add(301, V::Int32(1));
    }
    domain::Project& project = Import(builder);
    const auto layers = presentation::FindSettings(project)->mapViewSettings.Get()->graphicsObjects.Get();
    // Stops the test before the indexing below could run past the end. Five entries are the null
    // one, shapes 50 and 51, and locations 60 and 61.
    ASSERT_GE(layers.size(), 5U);
    EXPECT_EQ(layers[0], nullptr);
    EXPECT_EQ(layers[1], Find<domain::Object>(51));
    // The order puts the value (60) before its key (50).
    EXPECT_EQ(layers[2], Find<domain::Object>(60));
    EXPECT_EQ(layers[3], Find<domain::Object>(50));
    // Location 61 is in neither order list, so its position is left open, but it must not be lost
    // or doubled.
    EXPECT_EQ(std::count(layers.begin(), layers.end(), Find<domain::Object>(61)), 1);
    EXPECT_EQ(std::count(layers.begin(), layers.end(), Find<domain::Object>(60)), 1);
}

TEST_F(LegacyResourceTest, GanttRowsExpansionAndEmptyRowsReachTheirTasks)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // A task's row is its position in this list: 5 gets row 0 and 6 gets row 3.
    options.ganttRows = {5, 0, 99, 6};
    options.ganttExpanded = {6, 98};
    options.ganttEmptyRows = {{5, 2}, {97, 1}};
    AddProject(builder, options);
    AddResourceBasics(builder);
    // Tasks 5 and 6 exist through a link between them; 97 to 99 name nothing.
    AddNamedRecord(builder, 5, 1, "Cut");
    AddNamedRecord(builder, 6, 1, "Fill");
    AddNamedRecord(builder, 40, 28, "")
        .Add(201, V::Ref(5))
        .Add(202, V::Ref(6))
        .Add(203, V::Int32(0))
        .Add(206, V::Int32(0))
        .Add(207, V::Int32(2))
        .Add(209, V::Bool(false))
        .Add(210, V::Bool(true))
        .Add(211, V::Bool(false));
    Import(builder);
    auto* cut = Find<domain::Task>(5);
    auto* fill = Find<domain::Task>(6);
    EXPECT_EQ(cut->GetPropertyValue<int>("GanttView/row", -1), 0);
    // The nil entry and the one without an object still count.
    EXPECT_EQ(fill->GetPropertyValue<int>("GanttView/row", -1), 3);
    EXPECT_TRUE(fill->GetPropertyValue<bool>("GanttView/expanded", false));
    // Read without a fallback, because a task outside the expanded list must have no such property
    // at all, not one set to false.
    EXPECT_FALSE(cut->GetPropertyValue("GanttView/expanded").has_value());
    EXPECT_EQ(cut->GetPropertyValue<int>("GanttView/emptyRows", 0), 2);
}

TEST_F(LegacyResourceTest, OnlyTextBoxesAreTopLayers)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // A polygon named as a text box, a nil id and one without a record are left out there.
    options.textBoxes = {51, 0, 77};
    AddProject(builder, options);
    AddNamedRecord(builder, 51, 150, "Shape").Add(200, V::Ref(0)).Add(300, V::List({V::Pair(V::Double(0), V::Double(0))}));
    domain::Project& project = Import(builder);
    const auto layers = presentation::FindSettings(project)->mapViewSettings.Get()->graphicsObjects.Get();
    // Being refused as a text box must not remove the polygon from the layers, nor add it twice.
    EXPECT_EQ(std::count(layers.begin(), layers.end(), Find<domain::Object>(51)), 1);
    // The null entry still comes first, so the polygon was not placed above it.
    EXPECT_EQ(layers.front(), nullptr);
}

}  // namespace
}  // namespace mw::importexport::test
