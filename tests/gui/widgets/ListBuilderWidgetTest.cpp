/*
 * Exercises a widget that moves entries from an available side, either a flat list or a tree, to
 * an ordered selected side, along with a dialog and an action chooser that offer the same two
 * sides. The tests fill the sides, select entries by text, add or remove them through buttons,
 * calls or double clicks, and then compare the joined texts and the number of signals. A flat list
 * is kept sorted and gives up what is added, while a tree keeps its given order and its entries.
 * Selected rows and the current row are tracked separately, and both are checked after moves.
 */
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/foundation/Icons.h"
#include "gui/services/ActionManager.h"
#include "gui/widgets/ActionSelectionWidget.h"
#include "gui/widgets/ListBuilderDialog.h"
#include "gui/widgets/ListBuilderWidget.h"
#include "gui/widgets/ListOrderWidget.h"

namespace mw::gui {
namespace {

using Item = ListBuilderWidget::Item;

// Leaving out the data makes an entry that the flat list shows but does not add. The tool tip is
// derived from the text, so a test can tell whether it survives a move.
Item MakeItem(const QString& text, const QVariant& data = {}, std::vector<Item> children = {}, bool isGroup = false)
{
    Item item;
    item.text = text;
    item.data = data;
    item.children = std::move(children);
    item.isGroup = isGroup;
    item.toolTip = QStringLiteral("tip ") + text;
    return item;
}

// One string shows content and order together, for example "X,Y,B,D"; no items give an empty
// string.
QString Texts(const std::vector<Item>& items)
{
    QStringList texts;
    for (const Item& item : items) {
        texts << item.text;
    }
    return texts.join(u',');
}

// Counts rows hidden by the filter too, since it asks only for their texts.
QString AvailableTexts(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row) {
        texts << list.item(row)->text();
    }
    return texts.join(u',');
}

// Drops the earlier selection first, so exactly the named rows end up selected. Each text must be
// in the list, because front() is called on the search result unchecked.
void SelectAvailable(QListWidget& list, const QStringList& texts)
{
    list.clearSelection();
    for (const QString& text : texts) {
        list.findItems(text, Qt::MatchExactly).front()->setSelected(true);
    }
}

// Walks the whole tree, parents before their children and collapsed branches included. It returns
// the first match, so texts within a tree should be unique, and null when there is none.
QTreeWidgetItem* FindTreeItem(QTreeWidget& tree, const QString& text)
{
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if ((*it)->text(0) == text) {
            return *it;
        }
    }
    return nullptr;
}

class ListBuilderListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Given out of order on purpose for the sorting checks: D, B, C, A is shown as A, B, C, D.
        m_builder.SetAvailableItems({MakeItem("D", "d"), MakeItem("B", "b"), MakeItem("C", "c"), MakeItem("A", "a")});
        m_builder.SetSelectedItems({MakeItem("X", "x"), MakeItem("Y", "y")});
    }
    QListWidget& Available() { return *m_builder.GetAvailableList(); }
    ListOrderWidget& Selected() { return *m_builder.GetSelectedList(); }

    ListBuilderWidget m_builder{25};
};

TEST_F(ListBuilderListTest, AddPutsTheBlockAfterTheSelectedRowInAvailableOrder)
{
    EXPECT_EQ(AvailableTexts(Available()), QStringLiteral("A,B,C,D"));
    // Row 1 is Y, the last row, so the added block starts at row 2.
    Selected().SetRowSelected(1, true);
    SelectAvailable(Available(), {QStringLiteral("D"), QStringLiteral("B")});
    QSignalSpy added(&m_builder, &ListBuilderWidget::ItemAdded);
    QSignalSpy changed(&m_builder, &ListBuilderWidget::Changed);
    m_builder.GetAddButton()->click();
    // D was selected before B, yet the block follows the order of the available list: B at row 2
    // and D at row 3.
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("X,Y,B,D"));
    // The new rows replace Y as the selection and the first of them becomes current, so a second
    // Add would continue below them.
    EXPECT_EQ(Selected().GetSelectedRows(), (std::vector<int>{2, 3}));
    EXPECT_EQ(Selected().GetCurrentRow(), 2);
    EXPECT_EQ(AvailableTexts(Available()), QStringLiteral("A,C"));
    ASSERT_EQ(added.count(), 1);
    // The signal gives the data, not the texts, and here in another order than the new rows: d, b
    // against B, D. A receiver cannot read row positions from it.
    EXPECT_EQ(added.at(0).at(0).toStringList(), (QStringList{"d", "b"}));
    // Moving two entries still counts as one change.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ListBuilderListTest, WithoutSelectedRowAddedItemsGoToTheEndAndUnaddableOnesStay)
{
    // The heading has no data, which is what makes it unaddable here; it is not flagged as a
    // group.
    m_builder.SetAvailableItems({MakeItem("A", "a"), MakeItem("Heading"), MakeItem("C", "c")});
    SelectAvailable(Available(), {QStringLiteral("Heading")});
    EXPECT_FALSE(m_builder.GetAddButton()->isEnabled());
    SelectAvailable(Available(), {QStringLiteral("A"), QStringLiteral("Heading")});
    // One addable entry is enough to enable the button. Add then takes A and passes over the
    // heading, which stays selected in the list without being moved.
    EXPECT_TRUE(m_builder.GetAddButton()->isEnabled());
    m_builder.Add();
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("X,Y,A"));
    EXPECT_EQ(AvailableTexts(Available()), QStringLiteral("C,Heading"));
}

TEST_F(ListBuilderListTest, RemoveReturnsRowsInTextOrderAndKeepsTheCurrentRowNumber)
{
    m_builder.SetSelectedItems({MakeItem("X", "x"), MakeItem("B", "b"), MakeItem("Y", "y")});
    m_builder.SetAvailableItems({MakeItem("A", "a"), MakeItem("C", "c")});
    Selected().SetRowSelected(1, true);
    // Removal goes by the selected rows, while the current row is a separate setting that has to
    // be followed through the change, so both are set.
    Selected().SetCurrentRow(1);
    QSignalSpy removed(&m_builder, &ListBuilderWidget::ItemRemoved);
    m_builder.GetRemoveButton()->click();
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("X,Y"));
    EXPECT_EQ(AvailableTexts(Available()), QStringLiteral("A,B,C"));
    // The entry comes back with its tool tip, so the selected side must have kept it along with
    // the text.
    EXPECT_EQ(Available().findItems("B", Qt::MatchExactly).front()->toolTip(), QStringLiteral("tip B"));
    // Y has moved up from row 2 to row 1, so the same number now means the next entry.
    EXPECT_EQ(Selected().GetCurrentRow(), 1);
    EXPECT_EQ(removed.count(), 1);

    // The current row past the end moves to the new last row.
    Selected().ClearSelection();
    Selected().SetRowSelected(1, true);
    Selected().SetCurrentRow(1);
    // Takes Y out of X, Y. Row 1 no longer exists, so the current row drops to 0.
    m_builder.Remove();
    EXPECT_EQ(Selected().GetCurrentRow(), 0);
    // Rows but none selected: the signal without a change; no rows: nothing at all.
    Selected().ClearSelection();
    m_builder.Remove();
    EXPECT_EQ(removed.count(), 3);
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("X"));
    Selected().SetRowSelected(0, true);
    m_builder.Remove();
    m_builder.Remove();
    // One signal each for B, for Y, for the call with nothing selected and for X make four; the
    // last call found no rows and added none.
    EXPECT_EQ(removed.count(), 4);
    EXPECT_EQ(Selected().GetCurrentRow(), -1);
}

TEST_F(ListBuilderListTest, DoubleClicksMoveEverySelectedEntry)
{
    SelectAvailable(Available(), {QStringLiteral("A"), QStringLiteral("C")});
    // Emitting the signal directly avoids needing a mouse position. It names only A, yet C is
    // selected too and moves with it.
    Q_EMIT Available().itemDoubleClicked(Available().item(0));
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("X,Y,A,C"));
    QListWidget& list = *Selected().GetListWidget();
    Selected().ClearSelection();
    Selected().SetRowSelected(0, true);
    // The rows are now X, Y, A, C, so 0 and 3 are X and C. Both go back to their sorted places
    // among B and D.
    Selected().SetRowSelected(3, true);
    Q_EMIT list.itemDoubleClicked(list.item(0));
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("Y,A"));
    EXPECT_EQ(AvailableTexts(Available()), QStringLiteral("B,C,D,X"));
}

TEST_F(ListBuilderListTest, FilterHidesRowsCaseInsensitivelyAndEmptyAvailableAddEmitsNothing)
{
    m_builder.SetAvailableItems({MakeItem("Cut", "1"), MakeItem("Fill", "2"), MakeItem("Recut", "3")});
    // The match may lie anywhere in the text: "CUT" finds Cut and Recut but not Fill. Rows are
    // hidden rather than removed, so the row numbers stay valid.
    m_builder.GetFilterEdit()->setText(QStringLiteral("CUT"));
    EXPECT_FALSE(Available().item(0)->isHidden());
    EXPECT_TRUE(Available().item(1)->isHidden());
    EXPECT_FALSE(Available().item(2)->isHidden());
    m_builder.GetFilterEdit()->clear();
    EXPECT_FALSE(Available().item(1)->isHidden());

    m_builder.SetAvailableItems({});
    QSignalSpy added(&m_builder, &ListBuilderWidget::ItemAdded);
    m_builder.Add();
    // With no available rows at all Add stays silent, unlike Remove with rows but no selection,
    // which still signals.
    EXPECT_EQ(added.count(), 0);
}

TEST_F(ListBuilderListTest, SelectedItemsCarryNoToolTipsAndResetOnlySignals)
{
    for (const Item& item : m_builder.GetSelectedItems()) {
        EXPECT_TRUE(item.toolTip.isEmpty());
        EXPECT_FALSE(item.isGroup);
    }
    // The order widget still holds the tool tip; only the copies handed out by GetSelectedItems
    // come without it.
    EXPECT_EQ(Selected().GetItem(0).toolTip, QStringLiteral("tip X"));
    QSignalSpy reset(&m_builder, &ListBuilderWidget::ItemsReset);
    QSignalSpy changed(&m_builder, &ListBuilderWidget::Changed);
    m_builder.Reset();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // Reset announces itself but leaves the rows as they were, so restoring defaults is up to the
    // receiver of ItemsReset.
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("X,Y"));
}

TEST_F(ListBuilderListTest, ChangedRunsBeforeTheOwnersReceiversAndAfterADrop)
{
    QStringList order;
    // Both receivers write to one list, so its order is the order in which the signals are
    // emitted.
    QObject::connect(&m_builder, &ListBuilderWidget::Changed, &m_builder, [&] { order << QStringLiteral("changed"); });
    QObject::connect(&m_builder, &ListBuilderWidget::ItemAdded, &m_builder, [&] { order << QStringLiteral("added"); });
    SelectAvailable(Available(), {QStringLiteral("A")});
    m_builder.Add();
    EXPECT_EQ(order, (QStringList{"changed", "added"}));

    QSignalSpy reordered(&m_builder, &ListBuilderWidget::OrderChanged);
    // The event keeps only a pointer to the mime data, so this object has to live as long as the
    // event.
    QMimeData mime;
    QDropEvent drop(QPointF(1, 1), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Offscreen no drag runs: the drop goes straight to the order widget's viewport filter.
    static_cast<QObject&>(Selected()).eventFilter(Selected().GetListWidget()->viewport(), &drop);
    // Runs whatever the drop has posted to the event loop before the counts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(reordered.count(), 1);
    // Add left "changed" and "added" in the list, so the drop contributes exactly one more entry.
    EXPECT_EQ(order.size(), 3);
}

class ListBuilderTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree mixes two kinds of parent: Schedule, Other and Map View are groups with data,
        // whereas Plain and Group have neither data nor the group flag. With the four leaves that
        // makes nine entries.
        m_builder.SetAvailableItems({MakeItem("Schedule", "3",
                                              {MakeItem("Start", "start"), MakeItem("Finish", "finish")}, true),
                                     MakeItem("Other", "-1",
                                              {MakeItem("Map View", "16", {MakeItem("Visible", "visible")}, true)},
                                              true),
                                     MakeItem("Plain", QVariant(),
                                              {MakeItem("Group", QVariant(), {MakeItem("Leaf", "leaf")})})});
    }
    QTreeWidget& Tree() { return *m_builder.GetAvailableTree(); }
    void SelectInTree(const QStringList& texts)
    {
        Tree().clearSelection();
        for (const QString& text : texts) {
            // Each text must be in the tree, since a missing one gives a null pointer here.
            FindTreeItem(Tree(), text)->setSelected(true);
        }
    }

    ListBuilderWidget m_builder{26};
};

TEST_F(ListBuilderTreeTest, HeadingsAreBoldSpanningAndNeverAdded)
{
    QTreeWidgetItem* heading = Tree().topLevelItem(0);
    EXPECT_TRUE(heading->isFirstColumnSpanned());
    EXPECT_EQ(heading->font(0).weight(), QFont::Bold);
    // The role after Qt::UserRole carries the group flag, so a heading can be recognised from the
    // tree item alone.
    EXPECT_TRUE(heading->data(0, Qt::UserRole + 1).toBool());
    EXPECT_FALSE(FindTreeItem(Tree(), "Start")->data(0, Qt::UserRole + 1).toBool());
    // Kept in the given order, unsorted.
    EXPECT_EQ(Tree().topLevelItem(1)->text(0), QStringLiteral("Other"));

    SelectInTree({QStringLiteral("Schedule")});
    // Schedule has data, so it is the group flag that keeps it from being added, not an empty
    // value as with the flat list's heading.
    EXPECT_FALSE(m_builder.GetAddButton()->isEnabled());
    m_builder.SetSelectedItems({MakeItem("X", "x")});
    m_builder.GetSelectedList()->SetRowSelected(0, true);
    QSignalSpy added(&m_builder, &ListBuilderWidget::ItemAdded);
    // A double click gets past the disabled button. The add still runs with nothing to move: the
    // signal carries an empty list, X stays, and the selection and current row are cleared.
    Q_EMIT Tree().itemDoubleClicked(heading, 0);
    ASSERT_EQ(added.count(), 1);
    EXPECT_TRUE(added.at(0).at(0).toStringList().isEmpty());
    EXPECT_EQ(Texts(m_builder.GetSelectedItems()), QStringLiteral("X"));
    EXPECT_TRUE(m_builder.GetSelectedList()->GetSelectedRows().empty());
    EXPECT_EQ(m_builder.GetSelectedList()->GetCurrentRow(), -1);
}

TEST_F(ListBuilderTreeTest, AddedRowsShowThePathAndTheCatalogueKeepsTheEntry)
{
    struct Case {
        const char* text;
        const char* path;
    };
    const Case cases[] = {
        {"Start", "Schedule > Start"},
        {"Visible", "Other > Map View > Visible"},
        // A parent without data is left out of the path, and so is the rest above it.
        {"Leaf", "Plain > Leaf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts each case with no rows, so the two found below come from this case alone.
        m_builder.SetSelectedItems({});
        SelectInTree({QString::fromLatin1(c.text)});
        EXPECT_TRUE(m_builder.GetAddButton()->isEnabled());
        m_builder.Add();
        // Works without selecting again, because the entry stays in the tree and stays selected.
        // The same entry can therefore appear twice among the rows.
        m_builder.Add();
        const std::vector<Item> rows = m_builder.GetSelectedItems();
        ASSERT_EQ(rows.size(), 2U);
        EXPECT_EQ(rows[0].text, QString::fromLatin1(c.path));
        EXPECT_EQ(rows[1].text, QString::fromLatin1(c.path));
        ASSERT_NE(FindTreeItem(Tree(), c.text), nullptr);
    }
    // Runs only when the variable names a folder. The picture is not checked, so a failed save
    // does not fail the test.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        Tree().expandAll();
        m_builder.resize(560, 320);
        m_builder.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/list-builder-tree.png"));
    }
}

TEST_F(ListBuilderTreeTest, RemoveLeavesTheTreeAlone)
{
    SelectInTree({QStringLiteral("Start"), QStringLiteral("Finish")});
    m_builder.Add();
    // Needs no selection step, since Add leaves the new rows selected; both go at once.
    m_builder.Remove();
    EXPECT_TRUE(m_builder.GetSelectedItems().empty());
    QTreeWidgetItemIterator it(&Tree());
    int count = 0;
    for (; *it != nullptr; ++it) {
        ++count;
    }
    // All nine entries, counted at every depth: the removed rows were not put back into the tree
    // as duplicates.
    EXPECT_EQ(count, 9);
}

TEST(ListBuilderWidgetTest, WithoutASelectedListAddAndRemoveOnlySignal)
{
    ListBuilderWidget builder(ListBuilderWidget::AvailableTree | ListBuilderWidget::ResetButton |
                              ListBuilderWidget::Vertical);
    // Without the selected side flag there is no order widget, so callers have to expect null
    // here.
    EXPECT_EQ(builder.GetSelectedList(), nullptr);
    builder.SetAvailableItems({MakeItem("Name", "name")});
    builder.GetAvailableTree()->topLevelItem(0)->setSelected(true);
    QSignalSpy added(&builder, &ListBuilderWidget::ItemAdded);
    QSignalSpy removed(&builder, &ListBuilderWidget::ItemRemoved);
    // There is nowhere to move the entry, so the signals are the whole effect: the owner learns
    // what was chosen and the tree keeps its single entry.
    builder.GetAddButton()->click();
    builder.GetRemoveButton()->click();
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.at(0).at(0).toStringList(), QStringList{"name"});
    EXPECT_EQ(removed.count(), 1);
    // With no selected list to look at, the button cannot depend on a row being selected and stays
    // enabled.
    EXPECT_TRUE(builder.GetRemoveButton()->isEnabled());
    EXPECT_EQ(builder.GetAvailableTree()->topLevelItemCount(), 1);
}

TEST(ListBuilderWidgetTest, ButtonTextsFollowTheArrangementAndAKindIsRequired)
{
    ListBuilderWidget vertical(ListBuilderWidget::AvailableTree | ListBuilderWidget::ResetButton |
                               ListBuilderWidget::Vertical);
    EXPECT_EQ(vertical.GetAddButton()->text(), QStringLiteral("Add"));
    EXPECT_EQ(vertical.GetRemoveButton()->text(), QStringLiteral("Remove"));
    EXPECT_EQ(vertical.GetResetButton()->text(), QStringLiteral("Reset"));
    EXPECT_EQ(vertical.GetAddButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    ListBuilderWidget beside(25);
    EXPECT_EQ(beside.GetResetButton(), nullptr);
    // In this arrangement the buttons show only an icon, so the word moves to the tool tip.
    EXPECT_EQ(beside.GetAddButton()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(beside.GetAddButton()->toolTip(), QStringLiteral("Add"));
    EXPECT_FALSE(beside.GetAddButton()->icon().isNull());
    // Asking for the selected side alone names no kind of available side, and the constructor
    // rejects that.
    EXPECT_THROW(ListBuilderWidget(ListBuilderWidget::SelectedList), std::runtime_error);
}

TEST(ActionSelectionWidgetTest, OffersCommandsWithTextAndIconAndShowsTheChosenInOrder)
{
    ActionManager& manager = *ActionManager::GetInstance();
    QAction withIcon(MakeIcon(QStringLiteral("arrow_up.png")), QStringLiteral("Lift"));
    QAction other(MakeIcon(QStringLiteral("arrow_down.png")), QStringLiteral("Lower"));
    QAction noIcon(QStringLiteral("Plain"));
    manager.Register(QStringLiteral("TestLift"), &withIcon, QString());
    manager.Register(QStringLiteral("TestLower"), &other, QString());
    manager.Register(QStringLiteral("TestPlain"), &noIcon, QString());

    ActionSelectionWidget widget(ListBuilderWidget::AvailableTree | ListBuilderWidget::SelectedList);
    // The tree flag is passed, yet this widget offers its commands in a flat list.
    ASSERT_NE(widget.GetAvailableList(), nullptr);
    widget.SetActions({QStringLiteral("TestLower"), QStringLiteral("NoSuchCommand"), QStringLiteral("TestPlain"),
                       QStringLiteral("TestLift")});
    // The unknown command and the one without an icon are dropped without an error; the rest keep
    // the order given to SetActions, not the alphabetical one.
    EXPECT_EQ(Texts(widget.GetSelectedItems()), QStringLiteral("Lower,Lift"));
    // The action manager is shared, so the list may offer other commands as well. The checks
    // therefore look for single entries instead of comparing the whole list.
    const QListWidget& available = *widget.GetAvailableList();
    for (int row = 0; row < available.count(); ++row) {
        const QString id = available.item(row)->data(Qt::UserRole).toString();
        EXPECT_NE(id, QStringLiteral("TestLift"));
        EXPECT_NE(id, QStringLiteral("TestPlain"));
    }
    // Choosing nothing sends Lift back to the available side. Plain was never on offer, so it is
    // still missing.
    widget.SetActions({});
    EXPECT_EQ(available.findItems(QStringLiteral("Lift"), Qt::MatchExactly).size(), 1);
    EXPECT_TRUE(available.findItems(QStringLiteral("Plain"), Qt::MatchExactly).isEmpty());
}

TEST(ListBuilderDialogTest, TheDialogHoldsAListBuilderWithTheGivenSides)
{
    ListBuilderDialog dialog({MakeItem("B", "b"), MakeItem("A", "a")}, {MakeItem("C", "c")}, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Items"));
    ListBuilderWidget& builder = *dialog.GetListBuilderWidget();
    // Given as B, A and shown sorted, while the selected side keeps the order it gets.
    EXPECT_EQ(AvailableTexts(*builder.GetAvailableList()), QStringLiteral("A,B"));
    EXPECT_EQ(Texts(builder.GetSelectedItems()), QStringLiteral("C"));
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        dialog.resize(520, 360);
        dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/select-items.png"));
    }
}

}  // namespace
}  // namespace mw::gui
