/*
 * Checks that formats, row heights, widths and wrapping set in the task grid are stored, and that
 * a rebuild reads them back. The tests select cells or call a column handler, then look at the
 * history's head message, the tasks' properties or the column list in the settings. A cell format
 * is stored under view name, column and format, as in "TaskView/name/bold", and a row height under
 * "TaskView/rowHeight". What a view command changed on screen is checked after Refresh. The first
 * View() or Grid() call builds the view, so properties set before it are already in the first
 * build.
 */
#include <string>
#include <vector>

#include <QHeaderView>

#include <gtest/gtest.h>

#include "ObjectGridTestFixture.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

class ObjectGridColumnsTest : public test::ObjectGridTest {
protected:
    // Starts from an empty selection. A SelectRange call after it, with true as last argument,
    // adds to the selection, which is how a test gets one that is not a rectangle.
    void Select(int row1, int column1, int row2, int column2)
    {
        Grid().clearSelection();
        Grid().SelectRange(row1, column1, row2, column2, true);
    }
    std::vector<std::string> Columns() const { return Settings().columns(); }
};

TEST_F(ObjectGridColumnsTest, CellFormatsGoToEachSelectedCellAndRowHeightsToEachRow)
{
    // Rows 1 and 2 are Cut and Fill; three cells of the two rows.
    Select(1, 0, 1, 1);
    // Leaves out Fill's comment cell at (2, 1), which shows below that a format goes to the
    // selected cells and not to whole rows.
    Grid().SelectRange(2, 0, 2, 0, true);
    View().SetGridFontBold(true);
    EXPECT_EQ(HeadMessage(), "Change cell property: bold");
    EXPECT_TRUE(cut->GetPropertyValue<bool>("TaskView/name/bold", false));
    EXPECT_TRUE(cut->GetPropertyValue<bool>("TaskView/comment/bold", false));
    EXPECT_TRUE(fill->GetPropertyValue<bool>("TaskView/name/bold", false));
    // Read without a default, so that a missing property can be told from a stored false.
    EXPECT_FALSE(fill->GetPropertyValue("TaskView/comment/bold").has_value());

    InTransaction([this] { cut->SetProperty("TaskView/rowHeight", 40); });
    // Makes two steps: first the font size of the cells, then the row heights, so the head names
    // rowHeight. The height becomes -1 on both rows, replacing the 40 on Cut.
    View().SetGridFontSize(14);
    EXPECT_EQ(HeadMessage(), "Change row property: rowHeight");
    EXPECT_EQ(cut->GetPropertyValue<int>("TaskView/comment/fontSize", 0), 14);
    EXPECT_EQ(cut->GetPropertyValue<int>("TaskView/rowHeight", 0), -1);
    EXPECT_EQ(fill->GetPropertyValue<int>("TaskView/rowHeight", 0), -1);
    // One undo takes back the row heights alone: Cut has 40 again and keeps font size 14.
    Doc().Undo();
    EXPECT_EQ(Find("Cut")->GetPropertyValue<int>("TaskView/rowHeight", 0), 40);
    EXPECT_EQ(Find("Cut")->GetPropertyValue<int>("TaskView/comment/fontSize", 0), 14);
}

TEST_F(ObjectGridColumnsTest, TheRebuildShowsTheStoredFormats)
{
    InTransaction([this] {
        cut->SetProperty("TaskView/comment/italic", true);
        cut->SetProperty("TaskView/comment/foregroundColor", serialization::Color(0xff0000ffu));
        // The digits are alpha, red, green and blue: 0xffffee88 is opaque with 0xff = 255, 0xee =
        // 238 and 0x88 = 136, the colour expected of the brush below.
        cut->SetProperty("TaskView/comment/backgroundColor", serialization::Color(0xffffee88u));
        cut->SetProperty("TaskView/name/fontSize", 15);
    });
    EXPECT_TRUE(Grid().IsItalic(1, 1));
    EXPECT_FALSE(Grid().IsItalic(1, 0));
    EXPECT_EQ(Grid().GetForeground(1, 1).color(), QColor(0, 0, 255));
    EXPECT_EQ(Grid().GetBackground(1, 1).color(), QColor(255, 238, 136));
    // Row 2 has no stored colours and so shows the defaults, black text and no brush.
    EXPECT_EQ(Grid().GetForeground(2, 1).color(), QColor(Qt::black));
    EXPECT_EQ(Grid().GetBackground(2, 1).style(), Qt::NoBrush);
    EXPECT_EQ(Grid().GetFontSize(1, 0), 15);

    // No colour chosen removes the stored one.
    Select(1, 1, 1, 1);
    View().SetGridFontColor(QColor());
    EXPECT_EQ(HeadMessage(), "Change cell property: foregroundColor");
    View().Refresh();
    EXPECT_EQ(Grid().GetForeground(1, 1).color(), QColor(Qt::black));
}

TEST_F(ObjectGridColumnsTest, TheRebuildGivesARowItsStoredHeight)
{
    const int fitted = Grid().rowHeight(1);
    // If the fitted height were 40 already, the check after the refresh would pass without the
    // stored height being read.
    ASSERT_NE(fitted, 40);
    InTransaction([this] { cut->SetProperty("TaskView/rowHeight", 40); });
    View().Refresh();
    EXPECT_EQ(Grid().rowHeight(1), 40);
    EXPECT_EQ(Grid().rowHeight(2), fitted);
}

TEST_F(ObjectGridColumnsTest, ASelectionWithoutQualifyingCellsWritesNothing)
{
    // Builds the view before the head message is read, so that the comparison covers the format
    // commands alone.
    View();
    const std::string before = HeadMessage();
    // The "Add column..." column, the new row, and a blank row with nothing stored.
    Select(0, 2, 3, 2);
    Grid().SelectRange(4, 0, 4, 1, true);
    View().SetGridFontBold(true);
    View().SetGridFontFamily(QStringLiteral("DejaVu Serif"));
    View().SetGridFillColor(QColor());
    EXPECT_EQ(HeadMessage(), before);
    // The header text of the trailing column must not be taken for a column name in a property
    // path.
    EXPECT_FALSE(earthworks->GetPropertyValue("TaskView/Add column.../bold").has_value());
}

TEST_F(ObjectGridColumnsTest, OneKeyInTwoKindsOfViewNamesTwoProperties)
{
    // Declared before the view, so it is destroyed after it.
    DocumentViewManager manager(nullptr);
    QObject::disconnect(qApp, &QApplication::focusChanged, &manager, nullptr);
    ObjectGridView gantt(manager, presentation::GanttViewSettings::GetStaticClassId(), 0);
    gantt.Refresh();
    gantt.GetGrid()->SelectRange(1, 0, 1, 0, true);
    gantt.SetGridFontItalic(true);
    Select(1, 0, 1, 0);
    View().SetGridFontItalic(false);
    // Each default is the opposite of the expected value, so a property that was not stored fails
    // the check in both lines.
    EXPECT_TRUE(cut->GetPropertyValue<bool>("GanttView/name/italic", false));
    EXPECT_FALSE(cut->GetPropertyValue<bool>("TaskView/name/italic", true));
}

TEST_F(ObjectGridColumnsTest, DeletingColumnsKeepsAtLeastOne)
{
    View();
    const std::string before = HeadMessage();
    // Takes in both real columns and the trailing one. Deleting them would leave no column, so the
    // command does nothing at all.
    Select(0, 0, 1, 2);
    View().DeleteColumn();
    EXPECT_EQ(Columns(), (std::vector<std::string>{"name", "comment"}));
    EXPECT_EQ(HeadMessage(), before);

    // Comment and the trailing column: the latter neither stops the command nor counts as a column
    // to delete.
    Select(0, 1, 0, 2);
    View().DeleteColumn();
    EXPECT_EQ(Columns(), (std::vector<std::string>{"name"}));
    EXPECT_EQ(HeadMessage(), "Delete column");
    Doc().Undo();
    EXPECT_EQ(Columns(), (std::vector<std::string>{"name", "comment"}));
}

TEST_F(ObjectGridColumnsTest, MovedColumnsKeepTheirWidthAndTheAddColumnMovesNothing)
{
    View();
    Grid().setColumnWidth(1, 160);
    // The handler gets just the column index, so the new width must be on the grid before the
    // call.
    View().OnGridColumnResized(1);
    EXPECT_EQ(HeadMessage(), "Change column width");
    View().OnGridColumnMoved(1, 0);
    EXPECT_EQ(HeadMessage(), "Move column");
    EXPECT_EQ(Columns(), (std::vector<std::string>{"comment", "name"}));
    View().Refresh();
    EXPECT_EQ(Grid().columnWidth(0), 160);
    // Width and wrapping go with the column: name, now at index 1, still has its width of 100 and
    // its wrapping, while comment took its 160 to index 0.
    EXPECT_EQ(Grid().columnWidth(1), 100);
    EXPECT_TRUE(Grid().IsColumnWordWrap(1));

    const std::string before = HeadMessage();
    View().OnGridColumnMoved(2, 0);
    View().OnGridColumnResized(2);
    EXPECT_EQ(HeadMessage(), before);
    EXPECT_EQ(Columns(), (std::vector<std::string>{"comment", "name"}));
}

TEST_F(ObjectGridColumnsTest, AColumnOpensWideEnoughForItsHeaderUntilTheUserSizesIt)
{
    InTransaction([this] { Settings().columns.Set({"name", "sources", "hauledQuantity"}); });
    View();
    QHeaderView& header = *Grid().horizontalHeader();
    // The header of "sources" has to need more than 100, or the test could not tell a fitted width
    // from the usual 100.
    ASSERT_GT(header.sectionSizeHint(1), 100);
    EXPECT_EQ(Grid().columnWidth(0), 100);
    for (int column = 1; column < 3; ++column) {
        EXPECT_GE(Grid().columnWidth(column), header.sectionSizeHint(column)) << column;
    }

    // A width the user chose, even a narrow one, comes back as it is.
    Grid().setColumnWidth(1, 60);
    View().OnGridColumnResized(1);
    View().Refresh();
    EXPECT_EQ(Grid().columnWidth(1), 60);
}

TEST_F(ObjectGridColumnsTest, WrapTextSwitchesEachSelectedColumnInItsOwnStep)
{
    Select(0, 0, 0, 1);
    ASSERT_TRUE(Grid().IsColumnWordWrap(0));
    ASSERT_FALSE(Grid().IsColumnWordWrap(1));
    // Each column is switched from its own state, not set to a common one: wrapped and unwrapped
    // become unwrapped and wrapped.
    View().SetColumnWrapText();
    View().Refresh();
    EXPECT_FALSE(Grid().IsColumnWordWrap(0));
    EXPECT_TRUE(Grid().IsColumnWordWrap(1));
    EXPECT_EQ(HeadMessage(), "Change column text wrapping");
    // Undoes the step of column 1 alone, so column 0 stays switched and both end up unwrapped.
    Doc().Undo();
    View().Refresh();
    EXPECT_FALSE(Grid().IsColumnWordWrap(0));
    EXPECT_FALSE(Grid().IsColumnWordWrap(1));
}

TEST_F(ObjectGridColumnsTest, ExportLeavesOutRowHeadersAndTheAddColumn)
{
    EXPECT_EQ(View().GetExcelExportFlags(), 5);
}

}  // namespace
}  // namespace mw::gui
