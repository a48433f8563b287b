/*
 * Checks how the task tree becomes rows, ids, parents and cell values, and how sorting and
 * selection act on them. Most tests change the project in a transaction and then ask the grid,
 * which is built by the first View(), Grid() or RowNames() call; later changes are read after
 * Refresh. Rows and columns count from 0, with -1 as the index of the headers, while ids count
 * from 1. The tests with a class other than the fixture's build their own manager and view, and
 * cut that manager off from focus changes as the fixture does.
 */
#include <string>
#include <vector>

#include <QHeaderView>

#include <gtest/gtest.h>

#include "ObjectGridTestFixture.h"
#include "domain/locations/Location.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ObjectValues.h"
#include "gui/foundation/PropertyConversion.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

using Names = std::vector<std::string>;

class ObjectGridViewTest : public test::ObjectGridTest {};

TEST_F(ObjectGridViewTest, RowsFollowTheTreeWithIdsAndANewRowLast)
{
    EXPECT_EQ(View().GetViewName(), QStringLiteral("TaskView"));
    EXPECT_EQ(RowNames(), (Names{"Earthworks", "Cut", "Fill", "Paving", "-"}));
    // A parent is given as a row index: Cut lies below row 0, and -1 means the top level.
    EXPECT_EQ(Grid().GetRowParent(1), 0);
    EXPECT_EQ(Grid().GetRowParent(3), -1);
    EXPECT_EQ(View().GetRowId(3), 4);
    // Column -1 is the row header, which shows the same id as GetRowId: row 3 has id 4.
    EXPECT_EQ(Grid().GetData(3, -1).toInt(), 4);
    // The new row has no id, which GetRowId reports as -1 and the header as an invalid value.
    EXPECT_EQ(View().GetRowId(4), -1);
    EXPECT_FALSE(Grid().GetData(4, -1).isValid());
    // Name, comment and the trailing column that opens the column choice.
    ASSERT_EQ(Grid().GetColumnCount(), 3);
    EXPECT_EQ(Grid().GetData(-1, 2).toString(), QStringLiteral("Add column..."));
    EXPECT_TRUE(Grid().IsItalic(-1, 2));
    EXPECT_FALSE(Grid().IsEditable(0, 2));
    // The new row takes input in the real columns, while the trailing column is closed to editing
    // even beside an object.
    EXPECT_TRUE(Grid().IsEditable(4, 1));
    EXPECT_EQ(Grid().GetData(0, 0).value<HierarchyItem>().text, QStringLiteral("Earthworks"));
    EXPECT_EQ(View().GetRowObjects(), (std::vector<domain::Object*>{earthworks, cut, fill, paving}));
}

TEST_F(ObjectGridViewTest, BlankRowsComeBeforeTheirObjectUnderTheSameParent)
{
    InTransaction([this] { fill->SetProperty("TaskView/emptyRows", 2); });
    EXPECT_EQ(RowNames(), (Names{"Earthworks", "Cut", "-", "-", "Fill", "Paving", "-"}));
    EXPECT_EQ(Grid().GetRowParent(2), 0);
    EXPECT_EQ(Grid().GetRowParent(3), 0);
    // Blank rows use up ids, unlike the new row: the first one, row 2, has id 3, and Fill at row 4
    // has id 5.
    EXPECT_EQ(View().GetRowId(2), 3);
    EXPECT_EQ(View().GetRowId(4), 5);
}

TEST_F(ObjectGridViewTest, AHiddenParentLeavesItsChildrenAtTheTopLevel)
{
    // Hiding a task does not hide what is below it. Cut moves up to row 0 and reports -1, since
    // its parent has no row to refer to.
    InTransaction([this] { earthworks->SetProperty("TaskView/visible", false); });
    EXPECT_EQ(RowNames(), (Names{"Cut", "Fill", "Paving", "-"}));
    EXPECT_EQ(Grid().GetRowParent(0), -1);
    EXPECT_EQ(View().GetShownObjects().count(earthworks), 0u);
}

TEST_F(ObjectGridViewTest, NoColumnsStillGiveEveryObjectARow)
{
    InTransaction([this] { Settings().columns.Set({}); });
    // The trailing column alone is left, and the rows do not depend on there being a real one.
    EXPECT_EQ(Grid().GetColumnCount(), 1);
    EXPECT_EQ(RowNames(), (Names{"Earthworks", "Cut", "Fill", "Paving", "-"}));
}

TEST_F(ObjectGridViewTest, ASortByTheUserIsStoredInOneStepAndBuildingStoresNothing)
{
    View();
    const std::string before = HeadMessage();
    // A build that wrote row numbers would add a step here and change the head message.
    View().Refresh();
    EXPECT_EQ(HeadMessage(), before);

    Grid().SetCurrentCell(0, 0);
    // The four object rows, without the new row.
    Grid().SelectRange(0, 0, 3, 0, true);
    View().SortDescending();
    EXPECT_EQ(HeadMessage(), "Change row order");
    View().Refresh();
    // Siblings are sorted within their parent: Paving before Earthworks, then Fill before Cut
    // below Earthworks. A flat sort would have put Fill ahead of Earthworks.
    EXPECT_EQ(RowNames(), (Names{"Paving", "Earthworks", "Fill", "Cut", "-"}));
    EXPECT_EQ(paving->GetPropertyValue<int>("TaskView/row", -1), 0);
    // The ids stay with their rows.
    EXPECT_EQ(View().GetRowId(0), 4);

    // Blank rows travel with the object they belong to, sorted or not.
    InTransaction([this] { cut->SetProperty("TaskView/emptyRows", 1); });
    View().Refresh();
    // Cut's blank row stands right above Cut, after Fill, and follows it back to the second row
    // once the order is cleared.
    EXPECT_EQ(RowNames(), (Names{"Paving", "Earthworks", "Fill", "-", "Cut", "-"}));
    View().ClearSort();
    EXPECT_EQ(HeadMessage(), "Clear row order");
    View().Refresh();
    EXPECT_EQ(RowNames(), (Names{"Earthworks", "-", "Cut", "Fill", "Paving", "-"}));
}

TEST_F(ObjectGridViewTest, SelectionElsewhereSelectsWholeRowsButNotWhileTheGridIsActive)
{
    View().SetSelection(ObjectSet{paving});
    EXPECT_TRUE(Grid().IsSelected(3, 0));
    // Column 2 is the trailing one, so the selection spans the whole row.
    EXPECT_TRUE(Grid().IsSelected(3, 2));
    EXPECT_FALSE(Grid().IsSelected(0, 0));

    ContextManager::Instance().AddContext(QStringLiteral("Grid"));
    // With the Grid context active the call leaves the grid's selection alone: Paving stays
    // selected and Cut does not become so.
    View().SetSelection(ObjectSet{cut});
    EXPECT_TRUE(Grid().IsSelected(3, 0));
    EXPECT_FALSE(Grid().IsSelected(1, 0));
    // The grid's own selection becomes the view's.
    Grid().clearSelection();
    // One cell per row is enough to select its object, whichever column it is in.
    Grid().SelectRange(1, 1, 2, 1, true);
    EXPECT_EQ(View().GetSelection(), (ObjectSet{cut, fill}));
}

TEST_F(ObjectGridViewTest, AGanttIdShowsTasksUnderItsOwnName)
{
    DocumentViewManager manager(nullptr);
    QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
    // The id names a kind of view settings and not a class of objects. The view turns it into the
    // task class for its rows but keeps the name of the settings, which is the first part of its
    // property paths.
    ObjectGridView view(manager, presentation::GanttViewSettings::GetStaticClassId(), 0);
    EXPECT_EQ(view.GetClassId(), domain::Task::GetStaticClassId());
    EXPECT_EQ(view.GetViewName(), QStringLiteral("GanttView"));
}

TEST_F(ObjectGridViewTest, CellsReadAsTheirObjectsPropertiesReadOneByOne)
{
    domain::Location* road = nullptr;
    InTransaction([&] {
        road = new domain::Location(Project());
        road->NotifyCreated();
        road->name.Set("Road");
        cut->comment.Set("by hand");
    });
    // Computed values, texts of getters with and without a setter, and names without a
    // property.
    struct Case {
        // A class and the columns to show for it.
        ClassIdType classId;
        std::vector<std::string> columns;
    };
    const std::vector<Case> cases{
        {domain::Task::GetStaticClassId(), {"comment", "startTime", "duration", "completion", "noSuchColumn"}},
        {domain::Location::GetStaticClassId(), {"centerline", "polygon", "comment"}},
    };
    for (const Case& c : cases) {
        // The columns have to be stored before the view of this round is built from them.
        InTransaction([&] { presentation::FindSettings(Project())->GetObjectGridViewSettings(c.classId)->columns.Set(c.columns); });
        DocumentViewManager manager(nullptr);
        QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
        ObjectGridView view(manager, c.classId, 0);
        view.Refresh();
        const GraphicalView::Table& grid = *view.GetGrid();
        int rows = 0;
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            const domain::Object* object = view.GetObjectOfRow(row);
            // Blank rows and the new row have no object to compare with.
            if (object == nullptr) {
                continue;
            }
            ++rows;
            for (std::size_t column = 0; column < c.columns.size(); ++column) {
                const QString path = QString::fromStdString(c.columns[column]);
                // Adds the object and the column to a failure message, which the loops would
                // otherwise leave open.
                SCOPED_TRACE(object->GetName() + " " + c.columns[column]);
                bool editable = false;
                const std::any value = GetPropertyValue(*object, path, &editable);
                const auto info = ResolvePropertyPath(c.classId, path, true);
                const int cell = static_cast<int>(column);
                EXPECT_EQ(grid.IsEditable(row, cell), editable);
                // A path that resolves to no property gives nothing to convert the value with, so
                // just the editable flag is compared for it.
                if (info) {
                    // In the object's own calendar, as the Properties pane shows it.
                    EXPECT_EQ(grid.GetData(row, cell, Qt::UserRole + 1),
                              PropertyValueToQVariant(*info, value, GetObjectCalendar(*object), object));
                }
            }
        }
        // Without a row the loop above would compare nothing and still pass.
        EXPECT_GE(rows, 1);
    }
}

}  // namespace
}  // namespace mw::gui
