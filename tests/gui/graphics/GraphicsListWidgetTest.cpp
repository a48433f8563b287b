/*
 * Exercises the list of a view's graphics objects against a real view and document: row order,
 * check boxes, renaming, recolouring, dragging, the Delete key and the disabled states. The
 * fixture creates A, B and C in the view's settings, shows the list and binds it with Update().
 * The tests then drive its tree with mouse, key and model calls and read the outcome from the
 * layer list, the objects and the history. Layers run bottom first and rows top first, so the two
 * read in opposite directions. After an edit the tests call Update() again, except on a list
 * constructed with the view.
 */
#include <string>
#include <vector>

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicsListWidget.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/tables/ItemDelegate.h"
#include "gui/views/ViewDialogs.h"
#include "presentation/graphics/Rectangle.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

/// A view whose kind has no settings object.
class ViewWithoutSettings : public TestGraphicalView {
public:
    // Both overloads of GetViewSettings() return null, so the answer is the same whether the list
    // asks through a const or a non-const view.
    ViewWithoutSettings() : TestGraphicalView(1) {}
    const presentation::ViewSettings* GetViewSettings() const override { return nullptr; }
    presentation::ViewSettings* GetViewSettings() override { return nullptr; }
};

// Holds one shown list bound to one view with three rectangles. Rows and Layers give the two
// orders to compare, and DragRow and ClickCheckBox stand in for the user.
class GraphicsListWidgetTest : public test::GuiTest {
protected:
    GraphicsListWidgetTest() : m_savedDialogs(GetViewDialogs())
    {
        // The view is refreshed before the rectangles are made, since Settings() dereferences the
        // view's settings object.
        m_view.Refresh();
        InTransaction([&] {
            for (const char* name : {"A", "B", "C"}) {
                auto* rectangle = domain::AnnounceCreated(new presentation::Rectangle(0, 0, 1, 1, Settings()));
                rectangle->name.Set(name);
                // Creation order is bottom to top: m_objects[0] is A and m_objects[2] is C. Before
                // any reordering, row r therefore shows m_objects[2 - r].
                m_objects.push_back(rectangle);
            }
        });
        m_list.resize(360, 260);
        m_list.show();
        // EXPECT, not ASSERT: GoogleTest's fatal assertions return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_list));
        m_list.Update(&m_view);
    }
    // Tests put lambdas into the shared dialog hooks that refer to their own local variables.
    // Putting the saved hooks back keeps those lambdas from outliving the test.
    ~GraphicsListWidgetTest() override { GetViewDialogs() = m_savedDialogs; }

    presentation::ViewSettings& Settings() { return *m_view.GetViewSettings(); }
    QTreeWidget& Tree() { return *m_list.GetTree(); }
    /// The rows' names, top first.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> names;
        for (int row = 0; row < Tree().topLevelItemCount(); ++row) {
            names.push_back(Tree().topLevelItem(row)->text(0).toStdString());
        }
        return names;
    }
    /// The layer list's names, bottom first; "-" for the view's own entry.
    std::vector<std::string> Layers()
    {
        std::vector<std::string> names;
        for (const domain::Object* object : Settings().graphicsObjects()) {
            names.push_back(object == nullptr ? "-" : object->GetName());
        }
        return names;
    }
    /// Moves a row as the tree's internal drag and drop does: taken out, then inserted.
    void DragRow(int from, int to)
    {
        // `to` counts the rows left after the take. In A, C, B, Background, DragRow(1, 3) takes C,
        // leaves three rows and inserts C at index 3, the very end.
        QTreeWidgetItem* item = Tree().takeTopLevelItem(from);
        Tree().insertTopLevelItem(to, item);
    }
    // Asks the column's delegate where it draws the box and clicks its centre, in the viewport
    // coordinates that visualRect() gives. The row must be within the viewport. A failed ASSERT
    // leaves just this helper, not the calling test.
    void ClickCheckBox(int row, int column)
    {
        const QModelIndex index = Tree().model()->index(row, column);
        auto* delegate = qobject_cast<ItemDelegate*>(Tree().itemDelegateForColumn(column));
        ASSERT_NE(delegate, nullptr);
        const QRect check = delegate->GetCheckRect(Tree().visualRect(index), index);
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, check.center());
    }
    // Looks the object up by its id at every call, so the answer does not rest on a pointer kept
    // across an edit or undo. Remember() must have filled m_ids first.
    bool Visible(int i) { return dynamic_cast<presentation::Rectangle&>(*FindObject(m_ids[i])).visible(); }
    std::string LastStep() const { return History().GetHead().GetMessage(); }
    // Stores the ids in the order of m_objects, so index 0 is A in both. Clearing first lets it be
    // called again.
    void Remember()
    {
        m_ids.clear();
        for (domain::Object* object : m_objects) {
            m_ids.push_back(object->GetObjectId());
        }
    }

    /// Every list keeps its column widths in the settings under one key, the main window's
    /// Graphics pane too, whose last column stretches across a wide window: read by the list
    /// here, they would push the rows' centres out of its viewport. Each test starts from none
    /// and leaves none.
    struct NoStoredColumns {
        // Removed before the list is built and again after it is destroyed, so widths stored
        // during a test do not reach the next one.
        NoStoredColumns() { QSettings().remove(QStringLiteral("GraphicsListWidget")); }
        ~NoStoredColumns() { QSettings().remove(QStringLiteral("GraphicsListWidget")); }
    };

    // Declared before m_list on purpose: members are built in this order and destroyed in reverse,
    // which puts the whole life of the list between the two removals. For the same reason m_view
    // outlives m_list.
    NoStoredColumns m_noStoredColumns;
    ViewDialogs m_savedDialogs;
    TestGraphicalView m_view{1};
    std::vector<domain::Object*> m_objects;
    std::vector<ObjectIdType> m_ids;
    GraphicsListWidget m_list{nullptr};
};

TEST_F(GraphicsListWidgetTest, TopOfTheZOrderComesFirstAndTheBackgroundIsOnlyAPlaceHolder)
{
    EXPECT_EQ(Rows(), (std::vector<std::string>{"C", "B", "A", "Background"}));
    QTreeWidgetItem* background = Tree().topLevelItem(3);
    EXPECT_FALSE(background->flags().testFlag(Qt::ItemIsEnabled));
    for (int row = 0; row < 4; ++row) {
        // Without the drop flag on rows, Qt offers a dragged row no place inside another one, so a
        // drop lands between rows and the tree stays flat.
        EXPECT_FALSE(Tree().topLevelItem(row)->flags().testFlag(Qt::ItemIsDropEnabled));
    }
    // Row 0 is C. Column 1 holds the colour, column 2 the visible flag and column 3 a second flag,
    // which is off for a new rectangle.
    EXPECT_EQ(Tree().topLevelItem(0)->data(2, Qt::EditRole), QVariant(true));
    EXPECT_EQ(Tree().topLevelItem(0)->data(3, Qt::EditRole), QVariant(false));
    EXPECT_EQ(Tree().topLevelItem(0)->data(1, Qt::EditRole).value<QColor>(), GetObjectColor(*m_objects[2], 1.0, false));

    // Selecting everything leaves the place-holder out; it opens no dialog either.
    int dialogs = 0;
    GetViewDialogs().objectDialog = [&](domain::Object&, QWidget*) { ++dialogs; };
    Tree().selectAll();
    EXPECT_EQ(m_list.GetSelectedObjects(), (GraphicsListWidget::ObjectSet(m_objects.begin(), m_objects.end())));
    EXPECT_EQ(m_view.GetSelection(), (ObjectSet(m_objects.begin(), m_objects.end())));
    const QRect backgroundRect = Tree().visualItemRect(background);
    const auto doubleClick = [&](const QPoint& pos) {
        // A plain click goes first, as with a real mouse, where the double click follows an
        // ordinary press and release.
        QTest::mouseClick(Tree().viewport(), Qt::LeftButton, Qt::NoModifier, pos);
        test::DoubleClick(Tree().viewport(), pos);
    };
    doubleClick(backgroundRect.center());
    EXPECT_EQ(dialogs, 0);
    doubleClick(Tree().visualItemRect(Tree().topLevelItem(1)).center());
    EXPECT_EQ(dialogs, 1);
}

TEST_F(GraphicsListWidgetTest, WithoutViewOrSettingsTheListIsDisabledAndAnEmptyListIsNot)
{
    m_list.Update(nullptr);
    EXPECT_FALSE(m_list.isEnabled());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
    ViewWithoutSettings bare;
    m_list.Update(&bare);
    EXPECT_FALSE(m_list.isEnabled());
    // This drops the null entry of the view's own items as well, so not even a Background row is
    // left. The list must still be enabled, because the view has settings.
    InTransaction([&] { Settings().graphicsObjects.Set({}); });
    m_list.Update(&m_view);
    EXPECT_TRUE(m_list.isEnabled());
    EXPECT_EQ(Tree().topLevelItemCount(), 0);
}

TEST_F(GraphicsListWidgetTest, VisibleBoxOfAnUnselectedRowChangesOnlyThatObject)
{
    Remember();
    // Rows C, B, A: B and A selected.
    m_view.SetSelection({m_objects[0], m_objects[1]});
    m_list.Update(&m_view);
    // Row 0 is C, which is not selected, so the click leaves the selected A and B visible.
    ClickCheckBox(0, 2);
    EXPECT_EQ(LastStep(), "Change: Visible");
    EXPECT_FALSE(Visible(2));
    EXPECT_TRUE(Visible(0));
    EXPECT_TRUE(Visible(1));

    m_list.Update(&m_view);
    // Row 1 is B, now selected together with A, so one click on its box hides both.
    m_list.SelectObjects({FindObject(m_ids[0]), FindObject(m_ids[1])});
    ClickCheckBox(1, 2);
    EXPECT_EQ(LastStep(), "Change: Visible");
    EXPECT_FALSE(Visible(0));
    EXPECT_FALSE(Visible(1));
    // One step for both.
    Doc().Undo();
    EXPECT_TRUE(Visible(0));
    EXPECT_TRUE(Visible(1));
    // C was hidden by the earlier step, which the single undo must not touch.
    EXPECT_FALSE(Visible(2));
}

TEST_F(GraphicsListWidgetTest, RowsDroppedAtTheTopOrPastTheBackgroundMoveTheirLayers)
{
    ASSERT_EQ(Layers(), (std::vector<std::string>{"-", "A", "B", "C"}));
    // A to the top of the list: the last entry of the layer list.
    DragRow(2, 0);
    // Taking A out leaves C, B, Background and inserting it at 0 gives A, C, B, Background. Read
    // from the bottom, that is the layer order expected next.
    EXPECT_EQ(LastStep(), "Change: Order");
    EXPECT_EQ(Layers(), (std::vector<std::string>{"-", "B", "C", "A"}));

    m_list.Update(&m_view);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"A", "C", "B", "Background"}));
    // C below the place-holder: beneath the view's own items.
    DragRow(1, 3);
    EXPECT_EQ(Layers(), (std::vector<std::string>{"C", "-", "B", "A"}));
    // And back above it, right under B.
    m_list.Update(&m_view);
    ASSERT_EQ(Rows(), (std::vector<std::string>{"A", "B", "Background", "C"}));
    // Taking C leaves A, B, Background; index 2 puts it before Background, so it ends just above
    // the view's own items.
    DragRow(3, 2);
    EXPECT_EQ(Layers(), (std::vector<std::string>{"-", "C", "B", "A"}));
    // A rebuild is no edit.
    const std::string before = LastStep();
    m_list.Update(&m_view);
    EXPECT_EQ(LastStep(), before);
}

TEST_F(GraphicsListWidgetTest, BoundFormRebuildsAfterEachEditAndShowsItsCurrentRow)
{
    // Built with the view, this list is expected to follow edits without Update(); processing the
    // pending events is enough. It shows the same three objects plus the Background row.
    GraphicsListWidget form(m_view, nullptr);
    form.resize(360, 260);
    form.show();
    QApplication::processEvents();
    QTreeWidget& tree = *form.GetTree();
    ASSERT_EQ(tree.topLevelItemCount(), 4);

    // Rename.
    tree.topLevelItem(0)->setText(0, QStringLiteral("Culvert"));
    EXPECT_EQ(LastStep(), "Change: Name");
    // Pending events run first, so the text is read after the list has had its chance to rebuild
    // and not straight from the item just edited.
    QApplication::processEvents();
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("Culvert"));
    EXPECT_EQ(m_objects[2]->GetName(), "Culvert");

    // Recolour.
    tree.topLevelItem(1)->setData(1, Qt::EditRole, QColor(255, 0, 0));
    EXPECT_EQ(LastStep(), "Change: Color");
    // Alpha, red, green, blue from the top byte down: opaque red is FF, FF, 00, 00.
    EXPECT_EQ(dynamic_cast<presentation::Rectangle&>(*m_objects[1]).color().GetValue(), 0xFFFF0000u);

    // Bring the lowest one forward, as one step for the selection.
    QApplication::processEvents();
    m_view.SetSelection({m_objects[0]});
    form.Update(&m_view);
    form.SelectObjects({m_objects[0]});
    // The action is found by its visible text. If none matched, nothing would be triggered and the
    // last step would still be the colour change, which fails the check below.
    for (QAction* action : form.findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Bring forward")) {
            action->trigger();
        }
    }
    EXPECT_EQ(LastStep(), "Bring forward");
    // A and B change places: one step up from the bottom of A, B, Culvert, not a jump to the top.
    EXPECT_EQ(Layers(), (std::vector<std::string>{"-", "B", "A", "Culvert"}));
    QApplication::processEvents();
    // The rebuild makes the moved object's row current again, although its position has changed.
    ASSERT_NE(tree.currentItem(), nullptr);
    EXPECT_EQ(tree.currentItem()->text(0), QStringLiteral("A"));
}

TEST_F(GraphicsListWidgetTest, DeleteKeyRemovesTheSelectedObjects)
{
    ObjectSet removed;
    // Stands in for the real removal: it notes the set it is given and leaves the document as it
    // is.
    GetViewDialogs().removeObjects = [&](const ObjectSet& objects, QWidget*) {
        removed = objects;
        return true;
    };
    m_list.SelectObjects({m_objects[1]});
    // The tree leaves the Delete key to the list.
    Tree().setFocus();
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_EQ(removed, (ObjectSet{m_objects[1]}));
}

}  // namespace
}  // namespace mw::gui
