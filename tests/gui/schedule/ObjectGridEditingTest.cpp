/*
 * Edits the project through the rows of the grid: typing, pasting, inserting, deleting, indenting,
 * dragging, collapsing and sizing. A blank row is no object but part of a count,
 * "TaskView/emptyRows", kept on the task below it. The tests set that count to make blank rows and
 * read it, or the row names, to see what a command did. Row numbers refer to the grid as last
 * built, so Refresh comes before a step that relies on changed rows. Deleting tasks asks through
 * the removeObjects hook, which the tests replace.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include "ObjectGridTestFixture.h"
#include "domain/core/Exception.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/views/ViewDialogs.h"

namespace mw::gui {
namespace {

using Names = std::vector<std::string>;

class ObjectGridEditingTest : public test::ObjectGridTest {
protected:
    // The hook is reached through a free function and outlasts the test, and one test stores a
    // lambda in it that holds this fixture's address.
    ~ObjectGridEditingTest() override { GetViewDialogs().removeObjects = nullptr; }

    void Select(std::initializer_list<int> rows)
    {
        Grid().clearSelection();
        for (int row : rows) {
            Grid().SelectRange(row, 0, row, 0, true);
        }
    }
    /// Types into the name cell as the user would.
    void TypeName(int row, const QString& text)
    {
        // Name cells hold a HierarchyItem, so the text is wrapped in one and not passed as a plain
        // string.
        Grid().GetModel().setData(Grid().GetModel().index(row, 0), QVariant::fromValue(HierarchyItem{text}));
    }
    // Gives 0 for a missing property as well as for a stored 0.
    int EmptyRows(const std::string& name) const { return Find(name)->GetPropertyValue<int>("TaskView/emptyRows", 0); }

    // One entry for each time the replaced dialog was asked, so the size also tells when it was
    // not.
    std::vector<ObjectSet> m_removals;
};

TEST_F(ObjectGridEditingTest, LeadingSpacesOfATypedNameIndentTheNewTask)
{
    InTransaction([this] { paving->parent.Set(fill); });
    ASSERT_EQ(RowNames(), (Names{"Earthworks", "Cut", "Fill", "Paving", "-"}));
    // Paving is now two levels down, below Fill. Eight spaces put Deep beside it under Fill, while
    // the three spaces typed later lead back to the root task.
    TypeName(4, QStringLiteral("        Deep"));
    EXPECT_EQ(HeadMessage(), "Modify object");
    domain::Task* deep = Find("Deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->parent(), fill);

    View().Refresh();
    // Deep took the old new row, so the index of the present one is taken after the refresh.
    const int newRow = Grid().GetRowCount() - 1;
    TypeName(newRow, QStringLiteral("   Shallow"));
    ASSERT_NE(Find("Shallow"), nullptr);
    EXPECT_EQ(Find("Shallow")->parent(), Project().rootTask());
}

TEST_F(ObjectGridEditingTest, APastedBlockMakesOneObjectPerBlankRow)
{
    View();
    const std::size_t before = Project().GetTasks(true).size();
    // Tabs part the columns and line breaks the rows, which makes two rows of name and comment.
    // The grid has a single blank row at 4, so the second line needs a row that is not there yet.
    QApplication::clipboard()->setText(QStringLiteral("Alpha\tfirst note\nBeta\tsecond note"));
    Grid().SetCurrentCell(4, 0);
    Grid().SelectRange(4, 0, 4, 0, true);
    // Marks the grid as the active context for the paste; the fixture's destructor removes it
    // again.
    ContextManager::Instance().AddContext(QStringLiteral("Grid"));
    View().OnPaste();
    EXPECT_EQ(HeadMessage(), "Paste");
    EXPECT_EQ(Project().GetTasks(true).size(), before + 2);
    ASSERT_NE(Find("Alpha"), nullptr);
    ASSERT_NE(Find("Beta"), nullptr);
    EXPECT_EQ(Find("Alpha")->comment(), "first note");
    EXPECT_EQ(Find("Beta")->comment(), "second note");
    View().Refresh();
    EXPECT_EQ(RowNames(), (Names{"Earthworks", "Cut", "Fill", "Paving", "Alpha", "Beta", "-"}));
}

TEST_F(ObjectGridEditingTest, TypingIntoABlankRowSplitsTheBlankRowsOfTheObjectBelow)
{
    InTransaction([this] { fill->SetProperty("TaskView/emptyRows", 3); });
    ASSERT_EQ(RowNames(), (Names{"Earthworks", "Cut", "-", "-", "-", "Fill", "Paving", "-"}));
    // Fill's three blank rows are 2, 3 and 4. Typing into row 3 leaves row 2 above the new task
    // and row 4 below it, so each of the two owns one.
    TypeName(3, QStringLiteral("Haul road"));
    EXPECT_EQ(EmptyRows("Fill"), 1);
    EXPECT_EQ(EmptyRows("Haul road"), 1);
    View().Refresh();
    EXPECT_EQ(RowNames(), (Names{"Earthworks", "Cut", "-", "Haul road", "-", "Fill", "Paving", "-"}));
}

TEST_F(ObjectGridEditingTest, InsertingAddsOneBlankRowPerSelectedRowToTheFirstObjectBelow)
{
    View();
    const std::string before = HeadMessage();
    // Row 4 is the new row, which has no object below it to hold a count, so nothing is recorded.
    Select({4});
    View().InsertRows();
    EXPECT_EQ(HeadMessage(), before);

    Grid().clearSelection();
    // Two cells in row 1 and one in row 2 are three cells but two rows. Cut, the first object met,
    // gets both blank rows and Fill none.
    Grid().SelectRange(1, 0, 1, 1, true);
    Grid().SelectRange(2, 0, 2, 0, true);
    View().InsertRows();
    EXPECT_EQ(HeadMessage(), "Insert rows");
    EXPECT_EQ(EmptyRows("Cut"), 2);
    EXPECT_EQ(EmptyRows("Fill"), 0);
}

TEST_F(ObjectGridEditingTest, DeletingTakesEachOwnerItsOwnBlankRows)
{
    InTransaction([this] {
        cut->SetProperty("TaskView/emptyRows", 2);
        fill->SetProperty("TaskView/emptyRows", 1);
    });
    ASSERT_EQ(RowNames(), (Names{"Earthworks", "-", "-", "Cut", "-", "Fill", "Paving", "-"}));
    GetViewDialogs().removeObjects = [this](const ObjectSet& objects, QWidget*) {
        m_removals.push_back(objects);
        return true;
    };
    // One of Cut's blank rows, Fill's blank row and Paving: each owner loses its own.
    Select({1, 4, 6});
    View().DeleteRows();
    // Blank rows are not passed to the dialog, just the task.
    EXPECT_EQ(m_removals, std::vector<ObjectSet>{ObjectSet{paving}});
    EXPECT_EQ(HeadMessage(), "Delete rows");
    EXPECT_EQ(EmptyRows("Cut"), 1);
    EXPECT_EQ(EmptyRows("Fill"), 0);

    // Blank rows alone: no dialog.
    View().Refresh();
    // Paving is still listed: the replaced dialog answers true without removing anything, so
    // taking objects out is the dialog's work and not that of DeleteRows.
    ASSERT_EQ(RowNames(), (Names{"Earthworks", "-", "Cut", "Fill", "Paving", "-"}));
    Select({1});
    View().DeleteRows();
    EXPECT_EQ(m_removals.size(), 1u);
    EXPECT_EQ(EmptyRows("Cut"), 0);
}

TEST_F(ObjectGridEditingTest, ACancelledRemovalChangesNothing)
{
    InTransaction([this] { fill->SetProperty("TaskView/emptyRows", 1); });
    GetViewDialogs().removeObjects = [](const ObjectSet&, QWidget*) { return false; };
    const std::string before = HeadMessage();
    // Rows 3 and 4 are Fill and Paving, as Fill's blank row is at 2.
    Select({3, 4});
    View().DeleteRows();
    EXPECT_EQ(HeadMessage(), before);
    EXPECT_EQ(EmptyRows("Fill"), 1);
}

TEST_F(ObjectGridEditingTest, OutdentingAdoptsTheLaterSiblings)
{
    Select({1});
    View().OutdentObjects();
    EXPECT_EQ(HeadMessage(), "Outdent objects");
    EXPECT_EQ(cut->parent(), Project().rootTask());
    // Fill came after Cut below Earthworks. Making it a child of Cut keeps the order of the rows
    // while the tree changes, as the row names show.
    EXPECT_EQ(fill->parent(), cut);

    View().Refresh();
    ASSERT_EQ(RowNames(), (Names{"Earthworks", "Cut", "Fill", "Paving", "-"}));
    // Paving is at the top level already, so outdenting leaves its parent as it is.
    Select({3});
    View().OutdentObjects();
    EXPECT_EQ(paving->parent(), Project().rootTask());
    Select({3});
    View().IndentObjects();
    // The new parent is the sibling before it, Cut, and not Fill, the row directly above.
    EXPECT_EQ(paving->parent(), cut);
}

TEST_F(ObjectGridEditingTest, DraggedRowsMoveAmongTheTargetsSiblings)
{
    View().OnGridRowMoved(3, 0);
    EXPECT_EQ(HeadMessage(), "Move row");
    View().Refresh();
    EXPECT_EQ(RowNames(), (Names{"Paving", "Earthworks", "Cut", "Fill", "-"}));
    // Onto its own subtree: refused, nothing changes.
    const std::string before = HeadMessage();
    // After the move Earthworks is row 1 and its child Cut is row 2.
    EXPECT_THROW(View().OnGridRowMoved(1, 2), domain::Exception);
    EXPECT_EQ(HeadMessage(), before);
    EXPECT_EQ(earthworks->parent(), Project().rootTask());
}

TEST_F(ObjectGridEditingTest, ExpansionAndRowHeightsAreStoredOnTheObjects)
{
    // A stored row under a collapsed branch hides its object from the view.
    View().StoreRowOrder();
    View().CollapseGridRow(0);
    EXPECT_EQ(HeadMessage(), "Collapse row");
    View().Refresh();
    EXPECT_TRUE(Grid().isRowHidden(1));
    EXPECT_FALSE(View().IsObjectShown(*cut));
    View().ExpandAll();
    EXPECT_EQ(HeadMessage(), "Expand all");
    View().Refresh();
    EXPECT_FALSE(Grid().isRowHidden(1));

    InTransaction([this] { cut->SetProperty("TaskView/emptyRows", 1); });
    View().Refresh();
    const std::string before = HeadMessage();
    // Row 1 is now Cut's blank row and Cut is row 2. A blank row has no task of its own to keep a
    // height, so sizing it records nothing.
    Grid().setRowHeight(1, 44);
    View().OnGridRowResized(1);
    EXPECT_EQ(HeadMessage(), before);
    Grid().setRowHeight(2, 44);
    View().OnGridRowResized(2);
    EXPECT_EQ(HeadMessage(), "Change row height");
    EXPECT_EQ(cut->GetPropertyValue<int>("TaskView/rowHeight", -1), 44);
}

}  // namespace
}  // namespace mw::gui
