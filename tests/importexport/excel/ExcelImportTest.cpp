/*
 * Runs workbooks through the quantity importer and checks the tasks, locations and intersections
 * that come out, along with the status each sheet gets beforehand. A typical test writes its
 * sheets, opens them, either keeps the detected settings or replaces them through Configure, reads
 * the status and then imports into the fixture's project. Quantities are compared as intervals
 * with a density, which is the amount divided by the interval's length. Tests that connect areas
 * to a road use a second project with its own manager, which the import may read but must leave
 * unchanged.
 */
#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "excel/ExcelImportFixture.h"
#include "importexport/Exception.h"
#include "serialization/ObjectManager.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace mw::importexport::test {
namespace {

using Importer = ExcelQuantityImporter;
using ColumnType = Importer::ColumnType;
using Types = std::unordered_map<int, ColumnType>;

// Makes a string of a literal, so that the mixed cell lists below hold text and numbers but no
// bare character pointers.
std::string Text(const std::string& text)
{
    return text;
}

/// The project open beside the one imported into, holding the location "Main road" that
/// areas are connected to.
struct OpenRoad {
    OpenRoad()
    {
        auto* project = domain::AnnounceCreated(new domain::Project(manager));
        road = domain::AnnounceCreated(new domain::Location(*project));
        road->name.Set("Main road");
    }

    // The order of these members matters: the transaction needs the manager, and both must exist
    // before the constructor body creates the project. They are destroyed the other way round.
    serialization::StateManager manager{domain::Project::GetStaticClassId(), 0};
    serialization::Transaction transaction{manager.GetTransactionManager()};
    domain::Location* road = nullptr;
};

/// Location, two stations, the intersection's station and length, then the quantities.
const Types kConnectedAreaColumns = {{1, ColumnType::LOCATION},
                                     {2, ColumnType::STATION},
                                     {3, ColumnType::STATION},
                                     {4, ColumnType::INTERSECTION_STATION},
                                     {5, ColumnType::INTERSECTION_LENGTH},
                                     {6, ColumnType::QUANTITY}};

std::string LocationOf(const domain::Task& task)
{
    return task.location.Get() != nullptr ? task.location.Get()->name.GetStored() : "none";
}

// Keeps the order of the tasks and passes over those without a material. The tables below give
// each case a material of its own, so the material leads from a task back to its case.
std::vector<domain::Task*> TasksOf(const std::vector<domain::Task*>& tasks, const std::string& material)
{
    std::vector<domain::Task*> found;
    for (domain::Task* task : tasks) {
        if (task->material.Get() != nullptr && task->material.Get()->name.GetStored() == material) {
            found.push_back(task);
        }
    }
    return found;
}

TEST_F(ExcelImportTest, TakesAreasByStationsLocationsAndLengths)
{
    // Columns: A location, B and C stations, D length, E the amount of material "M<case>".
    const struct {
        const char* what;
        const char* location;
        double start;
        double end;
        // The flags decide only which columns get a type. The numbers are written to the sheet in
        // every case, so "a location alone" also shows that its 5 and 9 are ignored while their
        // columns have no type.
        bool stations;
        bool lengthColumn;
        double length;
        double amount;
        const char* taskLocation;  // empty: no task
        // Rising stations give the interval: 80 over [10, 50) is 2. Otherwise a row with a
        // location starts at 0 and takes the length column, so 100 over 40 is 2.5. With no length,
        // or a length of 0, the whole amount lies on [0, 1).
        const char* intervals;
    } cases[] = {
        {"stations on the sheet's location", "", 0, 50, true, false, 0, 100, "Road0", "[0, 50) 2"},
        {"stations backwards without location", "", 120, 100, true, true, 40, 100, "", ""},
        {"stations with a location", "Area 1", 10, 50, true, false, 0, 80, "Area 1", "[10, 50) 2"},
        {"stations backwards with a location", "Area 1", 120, 100, true, false, 0, 100, "Area 1", "[0, 1) 100"},
        {"stations backwards with a length", "Area 1", 120, 100, true, true, 40, 100, "Area 1", "[0, 40) 2.5"},
        {"a length without stations", "Area 2", 0, 0, false, true, 40, 100, "Area 2", "[0, 40) 2.5"},
        {"a length of 0", "Area 2", 0, 0, false, true, 0, 100, "Area 2", "[0, 1) 100"},
        {"a location alone", "Area 3", 5, 9, false, false, 0, 30, "Area 3", "[0, 1) 30"},
        {"neither stations nor a location", "", 0, 50, false, true, 40, 100, "", ""},
    };
    std::vector<SheetSpec> sheets;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SheetSpec sheet("Road" + std::to_string(i));
        sheet.Set(1, 5, "M" + std::to_string(i)).Set(2, 5, Text("m3"));
        // An empty location leaves the cell unset, so the row has to manage with its stations and
        // the name of the sheet.
        if (*c.location != '\0') {
            sheet.Set(3, 1, Text(c.location));
        }
        sheet.SetRow(3, 2, {c.start, c.end, c.length, c.amount});
        sheets.push_back(sheet);
    }
    Open({Write(sheets)});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Types types = {{1, ColumnType::LOCATION}, {5, ColumnType::QUANTITY}};
        if (c.stations) {
            types[2] = types[3] = ColumnType::STATION;
        }
        if (c.lengthColumn) {
            types[4] = ColumnType::LENGTH;
        }
        // Row 1 holds the material, row 2 the unit, and row 3 is the only row of amounts; -1 means
        // that there is no name row. This replaces whatever detection made of the sheet.
        Configure(1, 2, -1, 3, 3, types, i);
        EXPECT_EQ(m_importer->GetStatus(Sheet(i)), *c.taskLocation != '\0' ? Importer::READY : Importer::NO_QUANTITIES)
            << c.what;
    }
    // Sheets with the status NO_QUANTITIES take part as well. They bring no task, but they do not
    // make the import throw.
    m_importer->Import(*m_project);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::vector<domain::Task*> tasks = TasksOf(GetQuantityTasks(), "M" + std::to_string(i));
        if (*c.taskLocation == '\0') {
            EXPECT_TRUE(tasks.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(tasks.size(), 1U) << c.what;
        EXPECT_EQ(LocationOf(*tasks[0]), c.taskLocation) << c.what;
        EXPECT_EQ(DescribeIntervals(*tasks[0]), c.intervals) << c.what;
    }
    // Case 0 shows that a row without location can create a location named after its sheet. Case 1
    // has falling stations and no location, so its sheet Road1 must leave nothing behind.
    EXPECT_EQ(FindLocation("Road1"), nullptr) << "a skipped row does not make the sheet's location";
}

TEST_F(ExcelImportTest, AddsTheRowsOfOneAreaAndMakesEveryAreaNamed)
{
    // Laid out as the detection expects it: no number in column A.
    Open({Write({SheetSpec("Areas")
                     .SetRow(1, 1, {Text("Area"), Text("Clay")})
                     .Set(2, 2, Text("m3"))
                     .SetRow(3, 1, {Text("Area 1"), 100.0})
                     .Set(4, 1, Text("Area 3"))
                     .SetRow(5, 1, {Text("Area 1"), 50.0})
                     .SetRow(6, 1, {Text("Area 2"), 0.0})})});
    // There is no Configure here: the status and the import rest on the detected settings alone.
    ASSERT_EQ(m_importer->GetStatus(Sheet()), Importer::READY);
    m_importer->Import(*m_project);

    const std::vector<domain::Task*> tasks = GetQuantityTasks();
    ASSERT_EQ(tasks.size(), 1U);
    domain::Task& task = *tasks[0];
    // Without a name row the name is put together from location and material, and the task is
    // marked as named automatically.
    EXPECT_EQ(task.name.GetStored(), "Area 1: Clay");
    EXPECT_TRUE(task.autoname.Get());
    EXPECT_EQ(task.constraintType.Get(), domain::TaskConstraintType::AS_SOON_AS_POSSIBLE);
    // Rows 3 and 5 name the same area, so their 100 and 50 are added in one element and do not
    // make two tasks.
    EXPECT_EQ(DescribeIntervals(task), "[0, 1) 150");
    EXPECT_EQ(task.material.Get()->unit.Get(), "m3");
    EXPECT_EQ(task.parent.Get()->name.GetStored(), "quantities") << "the file's stem";
    EXPECT_NE(FindLocation("Area 2"), nullptr) << "an amount of 0";
    EXPECT_NE(FindLocation("Area 3"), nullptr) << "no amount";
    // The default passed is false, so this holds only if the import has set the property.
    EXPECT_TRUE(m_project->GetPropertyValue<bool>("import/useDefaultCalendar", false));

    // The objects are checked after the commit, so what the import made has to be consistent once
    // its transaction is closed.
    m_transaction->Commit("Import");
    m_manager->GetObjectManager().CheckObjects();
}

TEST_F(ExcelImportTest, SpreadsPointsToTheMidpointsOfTheirNeighbours)
{
    const struct {
        const char* what;
        std::vector<double> stations;
        std::vector<double> amounts;
        int status;
        // Each piece runs between the midpoints to its neighbours and ends at the outermost
        // stations. For 0, 100 and 300 the midpoints are 50 and 200, so 75 over the 150 between
        // them is 0.5. A lone point has no neighbours; its 20 is spread over [490, 510).
        const char* intervals;  // empty: no task
    } cases[] = {
        {"one point", {500}, {20}, Importer::READY, "[490, 510) 1"},
        {"three points", {0, 100, 300}, {50, 75, 100}, Importer::READY, "[0, 50) 1 [50, 200) 0.5 [200, 300) 1"},
        {"stations falling", {100, 0}, {10, 10}, Importer::NO_QUANTITIES, ""},
        {"amounts of 0", {0, 100}, {0, 0}, Importer::NO_QUANTITIES, ""},
        {"a piece without amount", {0, 100}, {0, 40}, Importer::READY, "[50, 100) 0.8"},
        {"a negative amount", {0, 100, 200}, {10, -1, 5}, Importer::NEGATIVE_QUANTITIES, ""},
    };
    std::vector<SheetSpec> sheets;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SheetSpec sheet("P" + std::to_string(i));
        sheet.SetRow(1, 1, {Text("Station"), "M" + std::to_string(i)}).Set(2, 2, Text("m3"));
        for (std::size_t j = 0; j < cases[i].stations.size(); ++j) {
            sheet.SetRow(int(j) + 3, 1, {cases[i].stations[j], cases[i].amounts[j]});
        }
        // A row without station brings nothing.
        sheet.Set(int(cases[i].stations.size()) + 3, 2, 1000.0);
        sheets.push_back(sheet);
    }
    Open({Write(sheets)});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The types are the detected ones here, so this also checks that column A was recognised.
        // If it had no type, at() would throw.
        EXPECT_EQ(m_importer->GetSettings(Sheet(i)).columnTypes.at(1), ColumnType::STATION) << cases[i].what;
        EXPECT_EQ(m_importer->GetStatus(Sheet(i)), cases[i].status) << cases[i].what;
    }
    // A negative amount costs the sheet all of its tasks: the last case expects none, although 10
    // and 5 are valid amounts.
    m_importer->Import(*m_project);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<domain::Task*> tasks = TasksOf(GetQuantityTasks(), "M" + std::to_string(i));
        if (*cases[i].intervals == '\0') {
            EXPECT_TRUE(tasks.empty()) << cases[i].what;
            continue;
        }
        ASSERT_EQ(tasks.size(), 1U) << cases[i].what;
        EXPECT_EQ(tasks[0]->name.GetStored(), "P" + std::to_string(i) + ": M" + std::to_string(i));
        EXPECT_EQ(LocationOf(*tasks[0]), "P" + std::to_string(i)) << cases[i].what;
        EXPECT_EQ(DescribeIntervals(*tasks[0]), cases[i].intervals) << cases[i].what;
    }
}

TEST_F(ExcelImportTest, APointReachesToTheStationsOfEveryRowAroundIt)
{
    // Sand has an amount at station 100 alone; its piece still ends halfway to the stations
    // of the rows above and below, which only Clay has amounts at.
    Open({Write({SheetSpec()
                     .SetRow(1, 1, {Text("Station"), Text("Clay"), Text("Sand")})
                     .SetRow(3, 1, {0.0, 50.0})
                     .SetRow(4, 1, {100.0, 75.0, 30.0})
                     .SetRow(5, 1, {300.0, 100.0})})});
    ASSERT_EQ(m_importer->GetStatus(Sheet()), Importer::READY);
    m_importer->Import(*m_project);
    EXPECT_EQ(DescribeIntervals(GetTask("Sheet1: Clay")), "[0, 50) 1 [50, 200) 0.5 [200, 300) 1");
    // Sand's 30 is spread over the 150 between the midpoints 50 and 200, which gives 0.2. Were
    // only rows with Sand counted, the point would have no neighbours and end up with a different
    // interval.
    EXPECT_EQ(DescribeIntervals(GetTask("Sheet1: Sand")), "[50, 200) 0.2");
}

TEST_F(ExcelImportTest, GivesEachSheetTheStatusOfItsTrialImport)
{
    Open({Write({SheetSpec()
                     .SetRow(1, 1, {Text("Area"), Text("Clay"), Text("Clay"), Text("Sand")})
                     .SetRow(2, 2, {Text("m3"), Text("t"), Text("m3")})
                     .SetRow(3, 1, {Text("Area 1"), 10.0, 20.0, -5.0})})});
    const auto L = ColumnType::LOCATION;
    const auto Q = ColumnType::QUANTITY;
    const auto S = ColumnType::STATION;
    const struct {
        // Clay has two columns, one in m3 and one in t, which clash as soon as both are
        // quantities. With -1 no units are read, and the same columns are accepted.
        int unitRow;
        // The last row stays at 3 for every case, so a first row of 4 leaves an empty range and
        // with it no quantities.
        int firstAmountRow;
        // The types need not suit the sheet. Column 2 read as stations turns its 10 into a point,
        // column 1 holds text and yields no station, and column 9 lies outside the sheet and
        // counts as no quantity column.
        Types types;
        // The values are flags that can be combined: a sheet without station or location column
        // still reports its clashing units.
        int status;
    } cases[] = {
        {2, 3, {{1, L}, {2, Q}}, Importer::READY},
        {2, 3, {{1, L}, {2, Q}, {3, Q}}, Importer::UNIT_MISMATCH},
        {-1, 3, {{1, L}, {2, Q}, {3, Q}}, Importer::READY},
        {2, 3, {{2, Q}, {3, Q}}, Importer::NO_STATION_OR_LOCATION_COLUMN | Importer::UNIT_MISMATCH},
        {2, 3, {{1, L}}, Importer::NO_QUANTITY_COLUMN},
        {2, 3, {{1, L}, {4, Q}}, Importer::NEGATIVE_QUANTITIES},
        {2, 4, {{1, L}, {2, Q}}, Importer::NO_QUANTITIES},
        {2, 3, {{2, S}, {3, Q}}, Importer::READY},
        {2, 3, {{1, S}, {3, Q}}, Importer::NO_QUANTITIES},
        {2, 3, {{1, L}, {9, Q}}, Importer::NO_QUANTITY_COLUMN},
    };
    // Working out a status runs the import on trial, so the count is taken before the first case
    // and must be the same after the last.
    const std::size_t objects = m_manager->GetObjectManager().GetObjects().size();
    for (const auto& c : cases) {
        Configure(1, c.unitRow, -1, c.firstAmountRow, 3, c.types);
        // The loop variable refers into the array, so the difference of the addresses is the index
        // of the case.
        EXPECT_EQ(m_importer->GetStatus(Sheet()), c.status) << "case " << (&c - cases);
    }
    EXPECT_EQ(m_manager->GetObjectManager().GetObjects().size(), objects) << "the trial leaves the project alone";
}

TEST_F(ExcelImportTest, TheTrialOfAreasSkipsTheRowsThatTheRunSkips)
{
    // Row 4 has neither location nor rising stations, so the run leaves it out, its
    // negative amount with it; row 5's location takes a negative Sand amount.
    Open({Write({SheetSpec()
                     .SetRow(1, 1, {Text("Area"), Text("From"), Text("To"), Text("Clay"), Text("Sand")})
                     .SetRow(2, 4, {Text("m3"), Text("m3")})
                     .SetRow(3, 1, {Text("A1"), 0.0, 100.0, 10.0, 0.0})
                     .SetRow(4, 1, {Text(""), 50.0, 50.0, -5.0, 0.0})
                     .SetRow(5, 1, {Text("A2"), 0.0, 0.0, 0.0, -2.0})
                     .SetRow(6, 1, {Text(""), 0.0, 100.0, 0.0, 0.0})})});
    const auto L = ColumnType::LOCATION;
    const auto Q = ColumnType::QUANTITY;
    const auto S = ColumnType::STATION;
    const struct {
        const char* what;
        int first;
        int last;
        // Two station columns describe a section from one to the other, while a single one
        // describes points. Row 4 is skipped as a section, as 50 to 50 does not rise, but as a
        // point at 50 its -5 counts and gives NEGATIVE_QUANTITIES.
        Types types;
        int status;
    } cases[] = {
        {"a skipped negative", 3, 4, {{1, L}, {2, S}, {3, S}, {4, Q}}, Importer::READY},
        {"only a skipped row", 4, 4, {{1, L}, {2, S}, {3, S}, {4, Q}}, Importer::NO_QUANTITIES},
        {"a negative after an amount", 3, 5, {{1, L}, {2, S}, {3, S}, {4, Q}, {5, Q}},
         Importer::NEGATIVE_QUANTITIES},
        {"amounts of 0 on rising stations", 6, 6, {{2, S}, {3, S}, {4, Q}}, Importer::NO_QUANTITIES},
        {"stations without location", 3, 6, {{2, S}, {3, S}, {4, Q}}, Importer::READY},
        {"one station column: points", 4, 4, {{2, S}, {4, Q}}, Importer::NEGATIVE_QUANTITIES},
    };
    const std::size_t objects = m_manager->GetObjectManager().GetObjects().size();
    for (const auto& c : cases) {
        Configure(1, 2, -1, c.first, c.last, c.types);
        EXPECT_EQ(m_importer->GetStatus(Sheet()), c.status) << c.what;
    }
    EXPECT_EQ(m_manager->GetObjectManager().GetObjects().size(), objects);

    // What the trial calls ready, the run makes tasks of.
    Configure(1, 2, -1, 3, 4, {{1, L}, {2, S}, {3, S}, {4, Q}});
    // The last case left the sheet set to points over row 4, so the settings of the first case
    // were put back before this run.
    m_importer->Import(*m_project);
    ASSERT_EQ(GetQuantityTasks().size(), 1U);
    // Only row 3 counts: its 10 over the 100 from 0 to 100 is 0.1. The -5 of row 4 would have
    // lowered that.
    EXPECT_EQ(DescribeIntervals(*GetQuantityTasks().front()), "[0, 100) 0.1");
}

TEST_F(ExcelImportTest, NamesTasksFromTheNameRowKeyedByMaterialAndLocation)
{
    // One name over columns of two materials, and over rows of two areas, makes a task for
    // each material and area: none takes another's amounts.
    Open({Write({SheetSpec()
                     .SetRow(1, 2, {Text("Clay"), Text("Sand"), Text("Rock")})
                     .SetRow(2, 2, {Text("m3"), Text("m3"), Text("t")})
                     .SetRow(3, 2, {Text("Excavation"), Text("Excavation")})
                     .SetRow(4, 1, {Text("Area 1"), 100.0, 10.0, 7.0})
                     .SetRow(5, 1, {Text("Area 2"), 200.0, 20.0})})});
    // Row 3 supplies the names here, so the amounts start one row further down than in most tests.
    Configure(1, 2, 3, 4, 5, {{1, ColumnType::LOCATION}, {2, ColumnType::QUANTITY}, {3, ColumnType::QUANTITY},
                              {4, ColumnType::QUANTITY}});
    ASSERT_EQ(m_importer->GetStatus(Sheet()), Importer::READY);
    m_importer->Import(*m_project);

    std::vector<std::string> found;
    for (const domain::Task* task : GetQuantityTasks()) {
        found.push_back(task->name.GetStored() + " | " + task->material.Get()->name.GetStored() + " | " +
                        LocationOf(*task) + " | " + DescribeIntervals(*task) + " | " +
                        (task->autoname.Get() ? "autoname" : "typed"));
    }
    // Four tasks share the name Excavation and may come in any order, so the full descriptions are
    // sorted before they are compared.
    std::sort(found.begin(), found.end());
    // Three materials in two areas make five tasks, since Rock has no amount in Area 2. Rock also
    // has no cell in the name row and gets the name built from area and material, yet it does not
    // count as named automatically.
    const std::vector<std::string> expected = {
        "Area 1: Rock | Rock | Area 1 | [0, 1) 7 | typed",
        "Excavation | Clay | Area 1 | [0, 1) 100 | typed",
        "Excavation | Clay | Area 2 | [0, 1) 200 | typed",
        "Excavation | Sand | Area 1 | [0, 1) 10 | typed",
        "Excavation | Sand | Area 2 | [0, 1) 20 | typed",
    };
    EXPECT_EQ(found, expected);
}

TEST_F(ExcelImportTest, PutsTheSheetsOfOneTitleUnderOneSummaryTask)
{
    // The sheet is named after its material, so its tasks have names such as "Clay: Clay" and sort
    // by material.
    const auto sheet = [](const std::string& material) {
        return SheetSpec(material)
            .SetRow(1, 1, {Text("Station"), material})
            .Set(2, 2, Text("m3"))
            .SetRow(3, 1, {0.0, 10.0})
            .SetRow(4, 1, {100.0, 10.0});
    };
    const std::string first = Write({sheet("Clay")}, "first.xlsx", "Ring road");
    const std::string second = Write({sheet("Sand"), sheet("Rock")}, "second.xlsx", "Ring road");
    // Without a title the summary task takes the file's name, from which only the last extension
    // is dropped: north.part.xlsx becomes north.part.
    const std::string third = Write({sheet("Peat")}, "north.part.xlsx");
    Open({first, second, third});
    // The sheet is addressed by its path, because Sheet() reaches only the importer's first file.
    // Index 1 is Rock, which is why no Rock task is expected below.
    m_importer->GetSettings({second, 1}).skip = true;
    m_importer->Import(*m_project);

    std::vector<std::string> found;
    for (const domain::Task* task : GetQuantityTasks()) {
        found.push_back(task->parent.Get()->name.GetStored() + " > " + task->material.Get()->name.GetStored());
    }
    // Clay and Sand come from different files and still share a parent, because both workbooks
    // carry the same title.
    const std::vector<std::string> expected = {"Ring road > Clay", "north.part > Peat", "Ring road > Sand"};
    EXPECT_EQ(found, expected);
    // Two children show that the second file joined the existing summary task. Two tasks of the
    // same name would have passed the comparison above.
    EXPECT_EQ(m_project->rootTask.Get()->children.Get().size(), 2U);
}

TEST_F(ExcelImportTest, RefusesToImportASheetWithoutStationOrLocation)
{
    Open({Write({SheetSpec().SetRow(1, 1, {Text("Area"), Text("Clay")}).SetRow(3, 1, {Text("Area 1"), 10.0}),
                 SheetSpec("Other").SetRow(3, 1, {1.0, 2.0})})});
    // Only the second sheet loses its location column. The first remains importable, so the
    // exception shows that one such sheet stops the import.
    Configure(1, 2, -1, 3, 3, {{2, ColumnType::QUANTITY}}, 1);
    try {
        m_importer->Import(*m_project);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.GetCode(), ExceptionCode::UNKNOWN_FORMAT);
    }
    // Skipping the sheet is enough to try again with the same importer and project; its unsuitable
    // settings stay as they are.
    m_importer->GetSettings(Sheet(1)).skip = true;
    EXPECT_NO_THROW(m_importer->Import(*m_project));
}

TEST_F(ExcelImportTest, ConnectsAreasToTheChosenLocation)
{
    // The location to connect to belongs to the open project, not to the one imported into.
    OpenRoad open;
    domain::Location* mainRoad = open.road;
    serialization::StateManager& openManager = open.manager;
    // Counted before the importer sees the road, and compared after the trial and again after the
    // import, so either of them adding an object to the open project would show.
    const std::size_t openObjects = openManager.GetObjectManager().GetObjects().size();

    Open({Write({SheetSpec()
                     .SetRow(1, 6, {Text("Clay")})
                     .SetRow(2, 6, {Text("m3")})
                     .SetRow(3, 1, {Text("Area 1"), 10.0, 60.0, 250.0, 15.0, 100.0})
                     .SetRow(4, 1, {Text("Area 1"), 60.0, 90.0, 400.0, 30.0, 60.0})})});
    // Set before Configure, which leaves this field alone and then updates the status, so the
    // trial already runs with the connection.
    m_importer->GetSettings(Sheet()).connectTo = mainRoad;
    Configure(1, 2, -1, 3, 4, kConnectedAreaColumns);
    EXPECT_EQ(m_importer->GetStatus(Sheet()), Importer::READY);
    EXPECT_EQ(openManager.GetObjectManager().GetObjects().size(), openObjects);

    m_importer->Import(*m_project);
    const std::vector<domain::Intersection*> intersections = m_project->GetIntersections();
    ASSERT_EQ(intersections.size(), 1U) << "the second row finds the first row's intersection";
    const domain::Intersection& intersection = *intersections[0];
    EXPECT_EQ(intersection.name.GetStored(), "Main road \u2194 Area 1");
    EXPECT_TRUE(intersection.autoname.Get());
    const domain::Location* placeholder = intersection.GetLocationFrom();
    ASSERT_NE(placeholder, nullptr);
    // The imported project refers to the road by an object of its own that carries the same id and
    // name. The id is what ties it to the road in the open project.
    EXPECT_EQ(placeholder->GetObjectId(), mainRoad->GetObjectId());
    EXPECT_EQ(placeholder->name.GetStored(), "Main road");
    EXPECT_TRUE(placeholder->GetPropertyValue<bool>("TavrikProjectImporter/DontCopy", false));
    EXPECT_EQ(intersection.locationTo.Get(), FindLocation("Area 1"));
    // The values are those of row 3: station 250 on the road, start station 10 in the area, length
    // 15. Row 4 has 400, 60 and 30, and finding the intersection already there it changes none of
    // them.
    EXPECT_EQ(intersection.stationFrom.Get(), 250.0);
    EXPECT_EQ(intersection.stationTo.Get(), 10.0);
    EXPECT_EQ(intersection.length.Get(), 15.0);
    EXPECT_TRUE(intersection.twoWay.Get());
    // 100 over 50 and 60 over 30 both give 2. The two elements touch and have equal density, but
    // they stay separate, one for each row.
    EXPECT_EQ(DescribeIntervals(GetTask("Area 1: Clay")), "[10, 60) 2 [60, 90) 2");
    EXPECT_EQ(openManager.GetObjectManager().GetObjects().size(), openObjects);
}

TEST_F(ExcelImportTest, CopiedConnectTargetsSpareReadingTheOpenProjectAndACancelStopsTheRun)
{
    OpenRoad open;
    domain::Location* mainRoad = open.road;

    Open({Write({SheetSpec()
                     .SetRow(1, 6, {Text("Clay")})
                     .SetRow(2, 6, {Text("m3")})
                     .SetRow(3, 1, {Text("Area 1"), 10.0, 60.0, 250.0, 15.0, 100.0})})});
    m_importer->GetSettings(Sheet()).connectTo = mainRoad;
    Configure(1, 2, -1, 3, 3, kConnectedAreaColumns);

    // The flag is set before the import starts, so the run has to notice it before it has made any
    // task.
    const std::atomic<bool> cancelled{true};
    EXPECT_THROW(m_importer->Import(*m_project, &cancelled), utils::UserCancelledException);
    EXPECT_TRUE(m_project->GetTasks(true).empty());

    // The copy has to be taken before the rename below; from then on the importer no longer
    // depends on the road in the open project.
    m_importer->CopyConnectTargets();
    // What the import reads now is the copy: a later rename of the open project's location
    // does not reach it.
    mainRoad->name.Set("Renamed meanwhile");
    // A flag that stays false lets the run finish. It uses the same importer and project, so the
    // cancelled run must not have spoilt either.
    const std::atomic<bool> going{false};
    m_importer->Import(*m_project, &going);
    const std::vector<domain::Intersection*> intersections = m_project->GetIntersections();
    ASSERT_EQ(intersections.size(), 1U);
    const domain::Location* placeholder = intersections[0]->GetLocationFrom();
    ASSERT_NE(placeholder, nullptr);
    // The copy keeps the id of the original, so the intersection can still be matched to the road
    // although its name is the earlier one.
    EXPECT_EQ(placeholder->GetObjectId(), mainRoad->GetObjectId());
    EXPECT_EQ(placeholder->name.GetStored(), "Main road");
}

}  // namespace
}  // namespace mw::importexport::test
