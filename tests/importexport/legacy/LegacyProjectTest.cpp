/*
 * Imports archives whose project record is filled from LegacyProjectOptions and checks the
 * project, its Gantt view and what the archive object keeps about shapes and rows. AddProject
 * writes the records, Import reads them, and the results are read either from the returned project
 * or through Access from m_archive. Object ids are drawn anew in every import, so a comparison has
 * to take its ids from m_archive after the import it checks and before the next one. Tests of bad
 * input use ImportError and compare the exact message.
 */
#include <limits>

#include <gtest/gtest.h>

#include "domain/scheduling/Calendar.h"
#include "legacy/LegacyImportFixture.h"
#include "legacy/LegacyTestAccess.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"

namespace mw::importexport {

namespace test {
namespace {

using Access = MarlowenInputArchiveTestAccess;

class LegacyProjectTest : public LegacyImportTest {
protected:
    // Returns a copy of the column names, which stays usable after another import, whereas Gantt
    // below returns a reference into the project. Both dereference the settings and the Gantt view
    // without a check, so the project must have them.
    std::vector<std::string> GanttColumns(domain::Project& project)
    {
        return presentation::FindSettings(project)->ganttViewSettings.Get()->columns.Get();
    }
    presentation::GanttViewSettings& Gantt(domain::Project& project)
    {
        return *presentation::FindSettings(project)->ganttViewSettings.Get();
    }
};

TEST_F(LegacyProjectTest, TheProjectTakesItsSettings)
{
    LegacyArchiveBuilder builder;
    AddProject(builder);
    domain::Project& project = Import(builder);
    EXPECT_EQ(project.GetObjectId(), m_archive->MakeObjectId(1000));
    // The name comes from the referenced record, whatever the project record says.
    EXPECT_EQ(project.name.Get(), "Ring road");
    EXPECT_FALSE(project.autoname.Get());
    EXPECT_EQ(project.GetPropertyValue<std::string>("custom/Description", ""), "The northern ring");
    EXPECT_EQ(project.startTime.Get(), date::Date(2021, 1, 1));
    // Stored as read; what it shows follows the tasks while the finish is automatic.
    EXPECT_EQ(project.finishTime.GetStored(), date::Date(2022, 1, 1));
    EXPECT_EQ(project.currencySymbol.Get(), "EUR");
    EXPECT_EQ(project.lengthUnit.Get(), "m");
    EXPECT_EQ(project.firstDayOfWeek.Get(), date::MON);
    EXPECT_EQ(project.minimalDaysInFirstWeek.Get(), 4);
    EXPECT_EQ(project.GetPropertyValue<std::string>("custom/Client", ""), "City of Rauma");
    EXPECT_EQ(project.GetPropertyValue<std::string>("custom/Planner", ""), "Anna Planner");
    // The status period runs seven days, from 1 to 8 March.
    EXPECT_EQ(project.statusStartTime.Get(), date::Date(2021, 3, 1));
    EXPECT_EQ(project.statusFinishTime.Get(), date::Date(2021, 3, 8));
    EXPECT_EQ(Access::GetMassCurveUnit(*m_archive), "m3");
    // A nil calendar reference leaves the project on its null calendar.
    EXPECT_EQ(project.defaultCalendar.Get(), project.nullCalendar.Get());
}

TEST_F(LegacyProjectTest, DatesFarOutsideTheCalendarAreClamped)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // In seconds, 2^62 is more than a hundred billion years, far beyond what a date can hold in
    // either direction.
    options.start = -(std::int64_t(1) << 62);
    options.finish = std::int64_t(1) << 62;
    // The end of the status period lies after its start, so from the largest 64-bit value there is
    // no room to add anything. Both ends are expected at the maximum date.
    options.status = std::numeric_limits<std::int64_t>::max();
    AddProject(builder, options);
    domain::Project& project = Import(builder);
    EXPECT_EQ(project.startTime.Get(), date::Date::GetMinimum());
    EXPECT_EQ(project.finishTime.GetStored(), date::Date::GetMaximum());
    EXPECT_EQ(project.statusStartTime.Get(), date::Date::GetMaximum());
    EXPECT_EQ(project.statusFinishTime.Get(), date::Date::GetMaximum());
}

TEST_F(LegacyProjectTest, AFirstDayOfWeekOutsideTheWeekFails)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // Seven days counted from 0 end at 6, so 7 is the first value outside.
    options.firstDayOfWeek = 7;
    AddProject(builder, options);
    EXPECT_EQ(ImportError(builder), "invalid file format");
}

TEST_F(LegacyProjectTest, ShapeOrderPutsEveryValueBeforeItsKey)
{
    // A, B and C are ids 1, 2 and 3; keys walk in the order of their uuids.
    const auto order = [this](std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs) {
        LegacyArchiveBuilder builder;
        LegacyProjectOptions options;
        options.shapeOrder = std::move(pairs);
        AddProject(builder, options);
        // Three map polygons for the order to name.
        for (std::uint64_t id : {1, 2, 3}) {
            AddNamedRecord(builder, id, 150, "Shape " + std::to_string(id))
                .Add(200, LegacyValue::Ref(0))
                .Add(300, LegacyValue::List({LegacyValue::Pair(LegacyValue::Double(0), LegacyValue::Double(0))}));
        }
        Import(builder);
        // Turns the uuids back into the numbers 1 to 3 by trying each of them. A uuid that matches
        // none is left out of the result, so an unexpected shape shows up as a missing number.
        std::vector<std::uint64_t> ids;
        for (const auto& uuid : Access::GetShapeOrder(*m_archive)) {
            for (std::uint64_t id : {1, 2, 3}) {
                if (m_archive->MakeObjectId(id) == uuid) {
                    ids.push_back(id);
                }
            }
        }
        return ids;
    };
    // Shape 2 must precede 1 and shape 3 must precede 2, which leaves 3, 2, 1 as the one possible
    // order.
    EXPECT_EQ(order({{1, 2}, {2, 3}}), (std::vector<std::uint64_t>{3, 2, 1}));
    // A nil value drops the whole pair: key 1 does not appear either.
    EXPECT_EQ(order({{1, 0}}), std::vector<std::uint64_t>{});
    // Which of the two keys has the smaller uuid changes from import to import, so several rounds
    // are likely to meet both orders.
    for (int round = 0; round < 8; ++round) {
        // Shape 2 comes before 1 and 3. Walking key 1 first emits 2, 1 and then 3; walking key 3
        // first emits 2, 3 and then 1. The call must stand before the uuid comparison below, which
        // needs the archive that this call imported.
        const std::vector<std::uint64_t> result = order({{1, 2}, {3, 2}});
        // Ids differ in every import, and with them which key comes first.
        const bool aFirst = m_archive->MakeObjectId(1) < m_archive->MakeObjectId(3);
        EXPECT_EQ(result, aFirst ? (std::vector<std::uint64_t>{2, 1, 3}) : (std::vector<std::uint64_t>{2, 3, 1}));
    }
}

TEST_F(LegacyProjectTest, ACycleInTheShapeOrderFails)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // Each shape would have to come before the other. The archive gets no polygons here, and the
    // cycle fails the import all the same.
    options.shapeOrder = {{1, 2}, {2, 1}};
    AddProject(builder, options);
    EXPECT_EQ(ImportError(builder), "The graph must be a DAG.");
}

TEST_F(LegacyProjectTest, GanttColumnsFollowTheVisibleColumnsByPosition)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // Each entry is column code, position, width and visibility. Sorted by position, 1 gives name
    // and 16 gives startTime; 7 at position 1 gives no column, and 18 is hidden. The hidden
    // duration column still has its width of 80 stored.
    options.columns = {{16, 2, 120, true}, {1, 0, 200, true}, {7, 1, 50, true}, {18, 3, 80, false}};
    options.ganttRows = {5, 6};
    AddProject(builder, options);
    domain::Project& project = Import(builder);
    EXPECT_EQ(GanttColumns(project), (std::vector<std::string>{"name", "startTime"}));
    EXPECT_EQ(Gantt(project).GetPropertyValue<int>("column/duration/width", 0), 80);
    EXPECT_EQ(Gantt(project).GetPropertyValue<int>("column/name/width", 0), 200);
    EXPECT_EQ(Gantt(project).GetPropertyValue<int>("column/startTime/width", 0), 120);
    EXPECT_EQ(Access::GetGanttRows(*m_archive),
              (std::vector<MarlowenInputArchive::UuidType>{m_archive->MakeObjectId(5), m_archive->MakeObjectId(6)}));
}

TEST_F(LegacyProjectTest, TheLaterOfTwoColumnsAtOnePositionWins)
{
    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    // Codes 1 and 23 both claim position 0. The later one replaces the name column, and material
    // follows at position 1.
    options.columns = {{1, 0, 200, true}, {23, 0, 90, true}, {29, 1, 90, true}};
    AddProject(builder, options);
    EXPECT_EQ(GanttColumns(Import(builder)), (std::vector<std::string>{"location", "material"}));
}

TEST_F(LegacyProjectTest, WithoutAGanttViewColumnsStayAndTheCalendarIsSet)
{
    // An archive without records shows the columns a project starts with. They are copied out
    // before the second import, which must leave them as they are.
    LegacyArchiveBuilder defaults;
    const std::vector<std::string> defaultColumns = GanttColumns(Import(defaults));

    LegacyArchiveBuilder builder;
    LegacyProjectOptions options;
    options.ganttView = false;
    options.defaultCalendar = 20;
    AddProject(builder, options);
    CalendarBlobBuilder blob;
    blob.Int32(14).Int32(0).Hours(8, 40, 160, 1920);
    AddNamedRecord(builder, 20, 100, "Standard").Add(100, LegacyValue::Binary(blob.GetBytes()));
    domain::Project& project = Import(builder);
    EXPECT_EQ(GanttColumns(project), defaultColumns);
    EXPECT_TRUE(Access::GetGanttRows(*m_archive).empty());
    EXPECT_EQ(project.defaultCalendar.Get(), Find<domain::Calendar>(20));
}

}  // namespace
}  // namespace test
}  // namespace mw::importexport
