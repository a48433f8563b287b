/*
 * Column lists of object grids are checked from creation through saving to cloning. A grid made
 * for a class starts with that class's default columns. When a file is read, former column names
 * are translated and the "unit" column is dropped, except in the material grid. The tests write a
 * list in a transaction, then reopen, undo or clone, and compare the complete list, so order and
 * duplicates count.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PresentationTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/UsageBreak.h"
#include "domain/tasks/Task.h"
#include "presentation/filters/Criterion.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"

namespace mw::presentation::test {
namespace {

using Columns = std::vector<std::string>;

class ObjectGridViewSettingsTest : public PresentationTest {
protected:
    // A null class id selects the constructor without a class, which gives a grid with no columns.
    // Such a grid belongs to no table, and the restore test uses it for that.
    ObjectGridViewSettings* MakeGrid(const serialization::ClassIdType* classId)
    {
        return InTransaction([&] {
            auto* grid = classId != nullptr ? new ObjectGridViewSettings(GetSettings(), *classId)
                                            : new ObjectGridViewSettings(GetSettings());
            grid->NotifyCreated();
            return grid;
        });
    }
};

TEST_F(ObjectGridViewSettingsTest, NewGridsStartWithTheirTablesColumns)
{
    const struct {
        serialization::ClassIdType classId;
        Columns expected;
    } cases[] = {
        {domain::Task::GetStaticClassId(),
         {"name", "duration", "startTime", "finishTime", "quantity_u", "predecessors", "successors"}},
        {domain::Material::GetStaticClassId(),
         {"name", "unit", "massUsage", "sources", "destinations", "refiningSources"}},
        {domain::Resource::GetStaticClassId(),
         {"name", "resourceUnits", "haulResources", "productionRates", "maxUnits", "canLevel"}},
        {domain::HaulResource::GetStaticClassId(),
         {"name", "speedInUserUnit_u", "extraDuration", "maxDistance_u", "capacities", "suitable", "exceptions"}},
        {domain::Location::GetStaticClassId(),
         {"name", "haulDirection", "roadClass", "width", "customPolygon", "color", "polygon", "centerline"}},
        {domain::Intersection::GetStaticClassId(),
         {"name", "locationFrom", "stationFrom_u", "locationTo", "stationTo_u", "length_u", "twoWay", "timingTask"}},
        {domain::UsageBreak::GetStaticClassId(), {"name", "location", "startStation_u", "endStation_u", "timingTask"}},
        {domain::Project::GetStaticClassId(), {}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(testing::PrintToString(entry.expected));
        const ObjectGridViewSettings* grid = MakeGrid(&entry.classId);
        // The grid's own list and the lookup by class must agree, since both describe the same
        // defaults.
        EXPECT_EQ(grid->columns(), entry.expected);
        Columns defaults = grid->GetDefaultColumns(entry.classId);
        EXPECT_EQ(defaults, entry.expected);
        // A copy: changing it leaves the table alone.
        defaults.push_back("extra");
        EXPECT_EQ(grid->GetDefaultColumns(entry.classId), entry.expected);
    }
    EXPECT_TRUE(MakeGrid(nullptr)->columns().empty());
}

TEST_F(ObjectGridViewSettingsTest, RestoreDropsForeignUnitColumnsAndRenamesLegacyNames)
{
    // Created once ahead of the table because a row needs its pointer. It stands for a grid that
    // is not among the table grids of the settings.
    ObjectGridViewSettings* loose = MakeGrid(nullptr);
    const auto looseId = loose->GetObjectId();
    const struct {
        const char* name;
        ObjectGridViewSettings* grid;
        Columns stored;
        Columns restored;
    } cases[] = {
        {"task grid", GetSettings().taskGridViewSettings(), {"unit", "name", "unit"}, {"name"}},
        {"case and length count", GetSettings().taskGridViewSettings(), {"Unit", "unit", "units"}, {"Unit", "units"}},
        {"legacy names",
         GetSettings().locationGridViewSettings(),
         {"name", "onlyMaximizeUsageTasks", "amount", "name"},
         {"name", "onlyMustHaulTasks", "quantity", "name"}},
        {"material grid keeps its unit", GetSettings().materialGridViewSettings(), {"unit", "name", "unit"},
         {"unit", "name", "unit"}},
        {"grid of no table", loose, {"unit", "name"}, {"name"}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto id = entry.grid->GetObjectId();
        // The list is written to the grid of the running settings, while the expectation applies
        // to the grid read back from the file.
        InTransaction([&] { entry.grid->columns.Set(entry.stored); });
        Settings& restored = RoundTripSettings();
        // The round trip produces new objects, so the grid is fetched by id; the cast gives null
        // if it is absent or of another type.
        auto* grid = dynamic_cast<ObjectGridViewSettings*>(
            restored.GetManager().GetObjectManager().GetObject(entry.grid == loose ? looseId : id));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->columns(), entry.restored);
    }
}

TEST_F(ObjectGridViewSettingsTest, MaterialUnitColumnSurvivesUndoAndRedo)
{
    ObjectGridViewSettings& grid = *GetSettings().materialGridViewSettings();
    const Columns defaults = grid.columns();
    // The default list must contain "unit" for the Undo to prove anything about that column. Its
    // index 1 matches the material row of the defaults test.
    ASSERT_EQ(defaults.at(1), "unit");
    InTransaction([&] { grid.columns.Set(Columns{"unit", "name"}); });
    Undo();
    EXPECT_EQ(grid.columns(), defaults);
    // Redo is called here outside InTransaction, so the requirement is lifted for this one call
    // and must be put back at once, or later unguarded writes would go unnoticed.
    Manager().SetTransactionRequired(false);
    History().Redo();
    Manager().SetTransactionRequired(true);
    // "unit" is still in front, so the trimming done on reading a file does not touch a material
    // list that is put back by Redo.
    EXPECT_EQ(grid.columns(), (Columns{"unit", "name"}));
}

TEST_F(ObjectGridViewSettingsTest, CloneCopiesColumnsIndependently)
{
    ObjectGridViewSettings& source = *GetSettings().resourceGridViewSettings();
    auto* clone = InTransaction([&] { return dynamic_cast<ObjectGridViewSettings*>(source.Clone()); });
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->columns(), source.columns());
    // Held by value, so that it still shows the old list if the change to the clone were to reach
    // the source.
    const Columns original = source.columns();
    InTransaction([&] { clone->columns.Set(Columns{"name"}); });
    EXPECT_EQ(source.columns(), original);
    // An equal list is no change and needs no transaction.
    EXPECT_TRUE(source.columns.Set(original));
}

}  // namespace
}  // namespace mw::presentation::test
