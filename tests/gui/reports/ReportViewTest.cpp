/*
 * Runs a report view against a small project and checks what its grid shows: rows, headers,
 * totals, bold type, sizes and flags. Tests change the report inside a transaction and then call
 * Refresh, because the grid is read as the last refresh left it. Header clicks and drags go the
 * other way, from the grid into the report, and are checked through the report and the message of
 * the newest history step. The parameterised test at the end refreshes a view across a change and
 * compares it cell by cell with a newly made view of the same report.
 */
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QHeaderView>
#include <QPalette>

#include <gtest/gtest.h>

#include "../graphics/TestGraphicalView.h"
#include "GuiTestUtils.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/reports/ReportView.h"
#include "gui/tables/StandardItem.h"
#include "presentation/reports/Report.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using presentation::Report;

// Holds a report over three tasks, two of Clay and one of Sand, and a view that has not been
// refreshed yet. The view is the last member, so it is destroyed before the other members and the
// base classes.
class ReportViewTest : public test::GuiTest, private test::TestViewManagerHolder {
protected:
    ReportViewTest()
    {
        // The completions 5, 15 and 25 are spread so that the buckets of the cross tabulation,
        // split at 10 and 20, get one task each. Hierarchy and summaries are switched off so that
        // the plain list has one row per task.
        InTransaction([&] {
            m_clay = MakeMaterial("Clay");
            m_sand = MakeMaterial("Sand");
            MakeTask("Cut 1", m_clay, 5.0);
            MakeTask("Cut 2", m_clay, 15.0);
            MakeTask("Fill 1", m_sand, 25.0);
            m_report = &domain::test::Create<Report>(*presentation::FindSettings(Project()));
            m_report->useHierarchy.Set(false);
            m_report->onlySummaries.Set(false);
            m_report->columns.Set({"name", "completion"});
        });
        m_view = std::make_unique<ReportView>(viewManager, *m_report);
    }

    domain::Material* MakeMaterial(const char* name)
    {
        auto* material = new domain::Material(Project());
        material->NotifyCreated();
        material->name.Set(name);
        return material;
    }
    // Called inside a transaction throughout this file. The task is announced with NotifyCreated
    // before its name and completion are set.
    domain::Task* MakeTask(const char* name, domain::Material* material, double completion)
    {
        auto* task = new domain::Task(*Project().rootTask(), material, nullptr);
        task->NotifyCreated();
        task->SetName(name);
        task->completion.Set(completion);
        // The key is the name at creation. A later SetName does not move the entry, so a renamed
        // task is still found under its first name, and a destroyed one keeps an entry that must
        // not be used again.
        m_tasks[name] = task;
        return task;
    }
    /// The task made under that name.
    domain::Task& FindTask(const std::string& name) { return *m_tasks.at(name); }
    std::unique_ptr<ReportView> MakeView() { return std::make_unique<ReportView>(viewManager, *m_report); }
    /// Name, material and completion grouped by material, completions summed, with totals.
    void GroupByMaterialWithTotals()
    {
        InTransaction([&] {
            m_report->columns.Set({"name", "material", "completion"});
            m_report->groupBy.Set({"material"});
            m_report->SetAggregate("completion", Report::SUM);
            m_report->grandTotals.Set(true);
        });
    }
    GraphicalView::Table& Grid() { return *m_view->GetGrid(); }
    // Row -1 reads the column headers and column -1 the row headers, so Text(-1, 0) is the header
    // of the first column.
    QString Text(int row, int column) { return Grid().GetData(row, column).toString(); }
    std::string LastStep() { return History().GetHead().GetMessage(); }
    void Refresh() { m_view->Refresh(); }
    /// With MW_SCREENSHOT_DIR set, the view as a picture under that name.
    void Shoot(const char* name)
    {
        if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
            m_view->resize(720, 320);
            m_view->show();
            QCoreApplication::processEvents();
            m_view->grab().save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name));
        }
    }

    domain::Material* m_clay = nullptr;
    domain::Material* m_sand = nullptr;
    Report* m_report = nullptr;
    std::map<std::string, domain::Task*> m_tasks;
    std::unique_ptr<ReportView> m_view;
};

TEST_F(ReportViewTest, APlainListHasOneNumberedRowPerObjectAndPathHeaders)
{
    Refresh();
    ASSERT_EQ(Grid().GetRowCount(), 3);
    ASSERT_EQ(Grid().GetColumnCount(), 2);
    EXPECT_EQ(Text(-1, 0), GetPropertyPathText(QStringLiteral("name")));
    for (int row = 0; row < 3; ++row) {
        // Row headers count from 1 while grid rows count from 0: row 2 shows 3.
        EXPECT_EQ(Grid().GetData(row, -1).toInt(), row + 1);
        EXPECT_FALSE(Grid().IsBold(row, 0));
        EXPECT_FALSE(Text(row, 0).startsWith(u' '));
    }
    // The list gives 13 here and the cross tabulation gives 15 in its own test, so the two differ
    // in the bit of value 2.
    EXPECT_EQ(m_view->GetExcelExportFlags(), 13);
}

TEST_F(ReportViewTest, GroupsAreBoldTheirMembersIndentedAndTheTotalRowFollows)
{
    GroupByMaterialWithTotals();
    Refresh();
    // The dump is built just for the failure message of the row count, where a bare number would
    // not tell which rows came out.
    QString dump;
    for (int row = 0; row < Grid().GetRowCount(); ++row) {
        dump += Text(row, 0) + u'|' + Text(row, 1) + u'|' + Text(row, 2) + u'\n';
    }
    // Sand's one task stands in its group's place; then Clay, its two tasks and the total.
    ASSERT_EQ(Grid().GetRowCount(), 5) << dump.toStdString();
    const QBrush button = m_view->palette().brush(QPalette::Button);
    // Bold and indented rows are counted instead of looked up by position, so the order of the two
    // groups does not matter. The loop stops before row 4, the total, which is bold as well and
    // would make the count 2.
    int bold = 0;
    int indented = 0;
    for (int row = 0; row < 4; ++row) {
        bold += Grid().IsBold(row, 1) ? 1 : 0;
        // Exactly four spaces are wanted: a text with five or more fails the second test, so a
        // member indented twice is not counted.
        if (Text(row, 0).startsWith(QStringLiteral("    ")) && !Text(row, 0).startsWith(QStringLiteral("     "))) {
            ++indented;
        }
    }
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(indented, 2);
    EXPECT_EQ(Text(4, 0), QStringLiteral("Total"));
    EXPECT_TRUE(Grid().IsBold(4, 2));
    EXPECT_EQ(Grid().GetBackground(4, 2), button);
    // The total row takes part in the numbering: four rows come before it, so its header is 5.
    EXPECT_EQ(Grid().GetData(4, -1).toInt(), 5);
    EXPECT_NE(Text(4, 2), QString());
    Shoot("report-list.png");
}

TEST_F(ReportViewTest, ACrossTabulationShowsBucketHeadersAndTotals)
{
    // The first group makes the rows, the second the columns, and the third column is counted in
    // the cells. That gives the rows Clay, Sand and Total, and three buckets plus a Total column.
    InTransaction([&] {
        m_report->columns.Set({"material", "completion", "name"});
        m_report->groupBy.Set({"material", "completion"});
        // No open end: the last bucket reaches to the largest number.
        m_report->SetGroupInterval("completion", {0.0, 10.0, 20.0});
        m_report->SetAggregate("name", Report::COUNT);
        m_report->crosstab.Set(true);
        m_report->grandTotals.Set(true);
    });
    Refresh();
    ASSERT_EQ(Grid().GetColumnCount(), 4);
    EXPECT_EQ(Text(-1, 0), QStringLiteral("0 - 10"));
    EXPECT_EQ(Text(-1, 1), QStringLiteral("10 - 20"));
    EXPECT_EQ(Text(-1, 2), QStringLiteral("20 -"));
    EXPECT_EQ(Text(-1, 3), QStringLiteral("Total"));
    ASSERT_EQ(Grid().GetRowCount(), 3);
    EXPECT_EQ(Text(0, -1), QStringLiteral("Clay"));
    EXPECT_EQ(Text(2, -1), QStringLiteral("Total"));
    // Both the total row and the total column are bold; cell (0, 0) lies in neither and is not.
    EXPECT_TRUE(Grid().IsBold(2, 0));
    EXPECT_TRUE(Grid().IsBold(0, 3));
    EXPECT_FALSE(Grid().IsBold(0, 0));
    EXPECT_EQ(m_view->GetExcelExportFlags(), 15);
    Shoot("report-crosstab.png");
    QHeaderView& header = *Grid().horizontalHeader();
    EXPECT_FALSE(header.sectionsMovable());
    EXPECT_FALSE(header.isSortIndicatorShown());
    // A click on a header changes nothing.
    const std::string before = LastStep();
    // Calls the handler directly, since the header shows no sort indicator here. Neither the sort
    // columns nor the history may change.
    m_view->OnSortIndicatorChanged(1, Qt::DescendingOrder);
    EXPECT_TRUE(m_report->sortBy().empty());
    EXPECT_EQ(LastStep(), before);
}

TEST_F(ReportViewTest, ReportsThatCannotBeBuiltShowTheirMessageInTheFirstCell)
{
    struct Case {
        const char* name;
        std::function<void(Report&)> setUp;
        const char* message;
    };
    // The first case has two columns and no groups where three columns and two groups are needed.
    // The second weights completion by itself, and a column cannot come before itself.
    const Case cases[] = {
        {"two columns", [](Report& report) { report.crosstab.Set(true); },
         "Cross tabulation report requires three columns, two groups, and an aggregate function"},
        {"weight", [](Report& report) {
             report.groupBy.Set({"name"});
             report.SetAggregate("completion", Report::AVERAGE);
             report.SetAggregateWeightColumn("completion", "completion");
         },
         "Weight column must be numerical and come before the average"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InTransaction([&] { c.setUp(*m_report); });
        Refresh();
        EXPECT_EQ(Grid().GetRowCount(), 1);
        EXPECT_EQ(Text(0, 0), QString::fromLatin1(c.message));
        // Undoes the cross tabulation before the next case; left on, it would still lack its third
        // column and bring up the first message again.
        InTransaction([&] {
            m_report->crosstab.Set(false);
            m_report->groupBy.Set({});
        });
    }
}

TEST_F(ReportViewTest, HeaderClicksAndDragsChangeTheReportInOneStepEach)
{
    InTransaction([&] {
        m_report->columns.Set({"name", "completion", "material"});
        m_report->sortBy.Set({"name", "completion"});
    });
    Refresh();
    QHeaderView& header = *Grid().horizontalHeader();
    EXPECT_TRUE(header.sectionsMovable());
    EXPECT_EQ(header.sortIndicatorSection(), 0);
    // Setting the indicator makes the header send its signal, as a click would. The chosen column
    // moves to the front of the sort list and the others keep their order: name, completion
    // becomes completion, name.
    header.setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(m_report->sortBy(), (Report::ColumnList{"completion", "name"}));
    EXPECT_EQ(m_report->GetSortOrder("completion"), Report::DESCENDING);
    EXPECT_EQ(LastStep(), "Change report column order");

    Refresh();
    EXPECT_EQ(header.sortIndicatorSection(), 1);
    EXPECT_EQ(header.sortIndicatorOrder(), Qt::DescendingOrder);
    // Writing the headers during a rebuild changes nothing.
    EXPECT_EQ(m_report->sortBy(), (Report::ColumnList{"completion", "name"}));

    // Drags material from position 2 to 0, so name and completion each move one place to the right
    // in the report.
    header.moveSection(2, 0);
    EXPECT_EQ(m_report->columns(), (Report::ColumnList{"material", "name", "completion"}));
    EXPECT_EQ(LastStep(), "Change report column order");
    Refresh();
    // After the refresh the new order must sit in the grid's own columns, with the header's move
    // undone. If the move stayed, it would be applied on top of the reordered columns and show
    // them in the wrong order.
    EXPECT_EQ(header.visualIndex(0), 0);
    EXPECT_EQ(Text(-1, 0), GetPropertyPathText(QStringLiteral("material")));
}

TEST_F(ReportViewTest, StoredColumnWidthsHoldAfterEveryRebuild)
{
    // The middle part of the key is the column index counted from 0. The width is stored as an int
    // in a std::any.
    InTransaction([&] { m_report->viewSettings()->SetDynamicProperty("column/1/width", std::any(200)); });
    Refresh();
    EXPECT_EQ(Grid().columnWidth(1), 200);
    // The second refresh comes without any change to the report, to show that a rebuild does not
    // fall back to a fitted width.
    Refresh();
    EXPECT_EQ(Grid().columnWidth(1), 200);
    EXPECT_NE(Grid().columnWidth(0), 200);
}

TEST_F(ReportViewTest, StoredRowHeightsApplyToTheirRowsOnly)
{
    // Just the plain form of the key counts. A leading zero, a further part after height, and row
    // 9 in a grid of three rows are ignored without disturbing another row.
    const struct {
        const char* name;
        int heightOfRow1;  ///< -1: the row keeps its fitted height
    } cases[] = {
        {"row/1/height", 40},
        {"row/01/height", -1},
        {"row/1/height/x", -1},
        {"row/9/height", -1},
    };
    Refresh();
    const int fitted = Grid().rowHeight(1);
    // If the fitted height happened to be 40, the cases could not tell a stored height from a
    // fitted one.
    ASSERT_NE(fitted, 40);
    for (const auto& c : cases) {
        InTransaction([&] { m_report->viewSettings()->SetDynamicProperty(c.name, std::any(40)); });
        Refresh();
        EXPECT_EQ(Grid().rowHeight(1), c.heightOfRow1 == -1 ? fitted : c.heightOfRow1) << c.name;
        EXPECT_EQ(Grid().rowHeight(0), fitted) << c.name;
        // A stored -1 stands for no height. The second case depends on it: row 1 must be back at
        // its fitted height although the first case had set it to 40.
        InTransaction([&] { m_report->viewSettings()->SetDynamicProperty(c.name, std::any(-1)); });
    }
}

TEST_F(ReportViewTest, EveryCellOfAListIsReadOnly)
{
    // The grouped report brings the different kinds of row into one grid: a lone task, a group,
    // its members and the total.
    GroupByMaterialWithTotals();
    Refresh();
    ASSERT_EQ(Grid().GetRowCount(), 5);
    for (int row = 0; row < Grid().GetRowCount(); ++row) {
        for (int column = 0; column < Grid().GetColumnCount(); ++column) {
            // Its own flags: an item without them takes the grid's, which let a cell be edited.
            EXPECT_TRUE(Grid().GetData(row, column, StandardItem::FlagsRole).isValid()) << row << ", " << column;
            EXPECT_FALSE(Grid().IsEditable(row, column)) << row << ", " << column;
            EXPECT_TRUE(Grid().IsEnabled(row, column)) << row << ", " << column;
        }
    }
}

TEST_F(ReportViewTest, MovingDownFromTheLastRowAddsNoRow)
{
    Refresh();
    // Row 2 is the last of the three, so the step down has nowhere to go.
    Grid().SetCurrentCell(2, 0);
    Grid().MoveCurrentCell(1);
    EXPECT_EQ(Grid().GetRowCount(), 3);
}


/// A change made to the project between the refreshes of a view that showed the report as
/// `before` left it.
struct RefreshCase {
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    // Both functions take the base fixture, because the derived one is declared further down with
    // this struct as its parameter; Of casts back to it. Each runs inside a transaction opened by
    // the test.
    std::function<void(ReportViewTest&)> before;
    std::function<void(ReportViewTest&)> change;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefreshCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RefreshCase& c, std::ostream* out)
{
    *out << c.name;
}

/// What a grid holds in a cell or header: nothing, or each role's value and the flags.
struct Cell {
    bool held = false;
    // Indexed by role number, and empty when the grid holds no item.
    std::vector<QVariant> roles;
    // Filled for body cells, also those without an item; headers keep 0.
    int flags = 0;
};

/// Every cell and header of the grid by (row, column), headers at -1.
std::map<std::pair<int, int>, Cell> ReadCells(const GraphicalView::Table& grid)
{
    const StandardItemModel& model = grid.GetModel();
    std::map<std::pair<int, int>, Cell> cells;
    for (int row = -1; row < grid.GetRowCount(); ++row) {
        // The header row starts at column 0, because the corner at (-1, -1) has no item to ask
        // for.
        for (int column = row == -1 ? 0 : -1; column < grid.GetColumnCount(); ++column) {
            const StandardItem* item = row == -1      ? model.GetHorizontalHeaderItem(column)
                                       : column == -1 ? model.GetVerticalHeaderItem(row)
                                                      : model.GetItem(row, column);
            // The entry is made even when there is no item, so the map's size gives the grid's
            // shape: 3 rows and 2 columns make 2 + 3 * 3 = 11 entries.
            Cell& cell = cells[{row, column}];
            cell.held = item != nullptr;
            // Past the private flags role and the mirrored edit value.
            for (int role = 0; item != nullptr && role <= Qt::UserRole + 8; ++role) {
                cell.roles.push_back(item->GetData(role));
            }
            if (row >= 0 && column >= 0) {
                cell.flags = static_cast<int>(model.flags(model.index(row, column)).toInt());
            }
        }
    }
    return cells;
}

// Makes protected members of the fixture public, so that the free functions and lambdas of the
// case table can reach them.
class ReportViewRefreshTest : public ReportViewTest, public testing::WithParamInterface<RefreshCase> {
public:
    using ReportViewTest::FindTask;
    using ReportViewTest::m_report;
    using ReportViewTest::m_sand;
    using ReportViewTest::MakeTask;
};

TEST_P(ReportViewRefreshTest, ARefreshAfterAChangeShowsTheCellsOfAFreshView)
{
    // The first refresh fills the grid with the old state, so the second one has rows, headers and
    // formats to bring up to date. Without it both views would be filled from nothing and the
    // comparison would show little.
    InTransaction([&] { GetParam().before(*this); });
    Refresh();
    InTransaction([&] { GetParam().change(*this); });
    Refresh();
    // The values are copied out of the grid, so they remain usable after the view is gone.
    const std::map<std::pair<int, int>, Cell> refreshed = ReadCells(Grid());
    // One view of a report at a time.
    m_view.reset();
    // The old view is reset first; assigning straight away would build the new view while the old
    // one still existed.
    m_view = MakeView();
    Refresh();
    const std::map<std::pair<int, int>, Cell> fresh = ReadCells(Grid());
    // Equal sizes, together with each fresh place being found below, mean that both grids have the
    // same places and no leftover row or column.
    ASSERT_EQ(refreshed.size(), fresh.size());
    for (const auto& [place, cell] : fresh) {
        const auto& [row, column] = place;
        const auto found = refreshed.find(place);
        ASSERT_NE(found, refreshed.end()) << row << ", " << column;
        const Cell& mine = found->second;
        // Has to stop the test on a difference: equal values mean role lists of equal length,
        // which the indexing below relies on.
        ASSERT_EQ(mine.held, cell.held) << row << ", " << column;
        EXPECT_EQ(mine.flags, cell.flags) << row << ", " << column;
        for (std::size_t role = 0; role < cell.roles.size(); ++role) {
            const QVariant& x = mine.roles[role];
            const QVariant& y = cell.roles[role];
            // The types are compared too, because QVariant treats an int 1 and a double 1.0 as
            // equal.
            EXPECT_TRUE(x.metaType() == y.metaType() && x == y)
                << row << ", " << column << " role " << role << ": " << x.toString().toStdString() << " ("
                << x.typeName() << ") against " << y.toString().toStdString() << " (" << y.typeName() << ")";
        }
    }
}

// The cast holds only for objects that really are a ReportViewRefreshTest, which is what the
// parameterised test passes in.
ReportViewRefreshTest& Of(ReportViewTest& test)
{
    return static_cast<ReportViewRefreshTest&>(test);
}

// Uses the same columns as Grouped, so that switching between the two changes the grouping and
// totals but not the columns.
void NameMaterialCompletion(ReportViewTest& test)
{
    Of(test).m_report->columns.Set({"name", "material", "completion"});
}

/// As GroupByMaterialWithTotals, inside the case's transaction.
void Grouped(ReportViewTest& test)
{
    Report& report = *Of(test).m_report;
    report.columns.Set({"name", "material", "completion"});
    report.groupBy.Set({"material"});
    report.SetAggregate("completion", Report::SUM);
    report.grandTotals.Set(true);
}

// Each case takes the grid from one shape to another. A group with one member is shown as that
// member alone, so GroupGrows goes from 5 rows to 7, as Sand gains a group row and a task, and
// GroupShrinks goes from 5 to 3, as Clay loses both. The message cases go between a full grid and
// the single message cell.
const RefreshCase kRefreshCases[] = {
    {"ValuesChanged", NameMaterialCompletion,
     [](ReportViewTest& t) {
         Of(t).FindTask("Cut 1").SetName("Cut 1a");
         Of(t).FindTask("Fill 1").completion.Set(30.0);
     }},
    {"RowAdded", NameMaterialCompletion, [](ReportViewTest& t) { Of(t).MakeTask("Fill 2", Of(t).m_sand, 35.0); }},
    {"RowRemoved", NameMaterialCompletion, [](ReportViewTest& t) { Of(t).FindTask("Cut 2").Destroy(); }},
    {"GroupsAndTotalsAppear", NameMaterialCompletion, Grouped},
    {"TotalsGo", Grouped, [](ReportViewTest& t) { Of(t).m_report->grandTotals.Set(false); }},
    {"GroupGrows", Grouped, [](ReportViewTest& t) { Of(t).MakeTask("Fill 2", Of(t).m_sand, 35.0); }},
    {"GroupShrinks", Grouped, [](ReportViewTest& t) { Of(t).FindTask("Cut 1").Destroy(); }},
    {"GroupsGo", Grouped,
     [](ReportViewTest& t) {
         // Takes the grid from 5 rows to the 3 plain ones. The sum on completion stays set, but
         // there is no group or total left to show it.
         Of(t).m_report->groupBy.Set({});
         Of(t).m_report->grandTotals.Set(false);
     }},
    {"ColumnsReordered", Grouped,
     [](ReportViewTest& t) { Of(t).m_report->columns.Set({"completion", "name", "material"}); }},
    {"ColumnDropped", Grouped, [](ReportViewTest& t) { Of(t).m_report->columns.Set({"name", "completion"}); }},
    {"SortReversed", NameMaterialCompletion,
     [](ReportViewTest& t) {
         Of(t).m_report->sortBy.Set({"completion"});
         Of(t).m_report->SetSortOrder("completion", Report::DESCENDING);
     }},
    {"FromCrossTabulation",
     [](ReportViewTest& t) {
         // Four bucket and total columns with named rows have to give way to the three columns of
         // a list, still grouped by material and completion.
         Report& report = *Of(t).m_report;
         report.columns.Set({"material", "completion", "name"});
         report.groupBy.Set({"material", "completion"});
         report.SetGroupInterval("completion", {0.0, 10.0, 20.0});
         report.SetAggregate("name", Report::COUNT);
         report.crosstab.Set(true);
         report.grandTotals.Set(true);
     },
     [](ReportViewTest& t) { Of(t).m_report->crosstab.Set(false); }},
    {"FromMessage", [](ReportViewTest& t) { Of(t).m_report->crosstab.Set(true); },
     [](ReportViewTest& t) { Of(t).m_report->crosstab.Set(false); }},
    {"ToMessage", Grouped, [](ReportViewTest& t) { Of(t).m_report->crosstab.Set(true); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, ReportViewRefreshTest, testing::ValuesIn(kRefreshCases),
                         [](const testing::TestParamInfo<RefreshCase>& tested) {
                             return std::string(tested.param.name);
                         });

}  // namespace
}  // namespace mw::gui
