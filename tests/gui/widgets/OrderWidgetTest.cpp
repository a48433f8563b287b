/*
 * Checks the widgets that let a user reorder rows, and the adapter that gives a list and a tree
 * the same row interface. The widget cases run twice, once over each kind of view, through the
 * common base class. They select rows, click a move button, simulate a drop or call the row
 * operations, then compare the order of the texts and the number of OrderChanged signals. The
 * adapter cases cover what is special to trees, where child items can be selected but are not
 * rows.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/widgets/ListOrderWidget.h"
#include "gui/widgets/ListWidgetAdapter.h"
#include "gui/widgets/TreeOrderWidget.h"

namespace mw::gui {
namespace {

// Builds one row per name, each field with its own form of it: "B" gets the data "b" and the tip
// "tip B". A mix-up of fields therefore shows in a comparison.
std::vector<ListWidgetAdapterItem> MakeRows(const QString& names)
{
    std::vector<ListWidgetAdapterItem> rows;
    for (const QString& name : names.split(u',')) {
        rows.push_back({name, name.toLower(), {}, QStringLiteral("tip ") + name});
    }
    return rows;
}

QString Texts(const OrderWidgetBase& widget)
{
    QStringList texts;
    for (const ListWidgetAdapterItem& item : widget.GetItems()) {
        texts << item.text;
    }
    return texts.join(u',');
}

/// The order widget over a list and over a tree, so that every case runs over both.
class OrderWidgetTest : public ::testing::TestWithParam<bool> {
protected:
    // The parameter is true for the tree and false for the list.
    void SetUp() override
    {
        if (GetParam()) {
            auto* widget = new TreeOrderWidget;
            // A second column makes sure that row operations do not depend on a tree of one
            // column.
            widget->GetTreeWidget()->setColumnCount(2);
            m_widget.reset(widget);
        } else {
            m_widget.reset(new ListOrderWidget);
        }
        m_widget->SetItems(MakeRows(QStringLiteral("A,B,C,D,E")));
    }

    // Clears first, so exactly the given rows are selected afterwards.
    void Select(const std::vector<int>& rows)
    {
        m_widget->ClearSelection();
        for (const int row : rows) {
            m_widget->SetRowSelected(row, true);
        }
    }

    std::unique_ptr<OrderWidgetBase> m_widget;
};

TEST_P(OrderWidgetTest, MoveButtonsMoveTheSelectedBlockAndKeepItSelected)
{
    struct Case {
        const char* name;
        QToolButton* (OrderWidgetBase::*button)() const;
        const char* expected;
        std::vector<int> selectedAfter;
    };
    // Rows 1 and 3, B and D, are selected. Top and bottom gather them into one block in their old
    // order, while up and down move each by one place: up turns A,B,C,D,E into B,A,D,C,E and
    // leaves the gap between them.
    const Case cases[] = {
        {"top", &OrderWidgetBase::GetMoveToTopButton, "B,D,A,C,E", {0, 1}},
        {"bottom", &OrderWidgetBase::GetMoveToBottomButton, "A,C,E,B,D", {3, 4}},
        {"up", &OrderWidgetBase::GetMoveUpButton, "B,A,D,C,E", {0, 2}},
        {"down", &OrderWidgetBase::GetMoveDownButton, "A,C,B,E,D", {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_widget->SetItems(MakeRows(QStringLiteral("A,B,C,D,E")));
        // Selected in reverse, because the order of selecting must not change the order of the
        // moved rows.
        Select({3, 1});
        // Makes D current without dropping B from the selection.
        m_widget->SetCurrentRow(3);
        QSignalSpy changed(m_widget.get(), &OrderWidgetBase::OrderChanged);
        (m_widget.get()->*c.button)()->click();
        EXPECT_EQ(Texts(*m_widget), QString::fromLatin1(c.expected));
        EXPECT_EQ(m_widget->GetSelectedRows(), c.selectedAfter);
        // The current item (D) moved with its row.
        EXPECT_EQ(m_widget->GetItem(m_widget->GetCurrentRow()).text, QStringLiteral("D"));
        // One click gives one signal, however many rows it moved.
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST_P(OrderWidgetTest, ButtonsFollowTheSelectionAndMovesAtTheEdgesStillSignalWhereTheyRun)
{
    Select({});
    for (QToolButton* button : {m_widget->GetMoveToTopButton(), m_widget->GetMoveUpButton(),
                                m_widget->GetMoveDownButton(), m_widget->GetMoveToBottomButton()}) {
        EXPECT_FALSE(button->isEnabled());
    }
    // Row 0 cannot go up, so that button is off, but moving to the top stays possible although the
    // block is already there.
    Select({0, 1});
    EXPECT_TRUE(m_widget->GetMoveToTopButton()->isEnabled());
    EXPECT_FALSE(m_widget->GetMoveUpButton()->isEnabled());
    EXPECT_TRUE(m_widget->GetMoveDownButton()->isEnabled());
    QSignalSpy changed(m_widget.get(), &OrderWidgetBase::OrderChanged);
    m_widget->GetMoveToTopButton()->click();
    EXPECT_EQ(Texts(*m_widget), QStringLiteral("A,B,C,D,E"));
    // The order is the same as before and the signal still comes, so a receiver must cope with an
    // unchanged order.
    EXPECT_EQ(changed.count(), 1);
    Select({4});
    EXPECT_FALSE(m_widget->GetMoveDownButton()->isEnabled());
    EXPECT_TRUE(m_widget->GetMoveToBottomButton()->isEnabled());

    m_widget->Clear();
    for (QToolButton* button : {m_widget->GetMoveToTopButton(), m_widget->GetMoveToBottomButton()}) {
        EXPECT_FALSE(button->isEnabled());
    }
}

TEST_P(OrderWidgetTest, RowOperationsSignalNothingAndTakeReturnsTheWholeRecord)
{
    QSignalSpy changed(m_widget.get(), &OrderWidgetBase::OrderChanged);
    m_widget->AddItem({QStringLiteral("F"), 6, {}, {}});
    m_widget->InsertItem(0, {QStringLiteral("Z"), 0, {}, {}});
    // The rows are now Z,A,B,C,D,E,F, so row 2 is B.
    const ListWidgetAdapterItem taken = m_widget->TakeItem(2);
    EXPECT_EQ(taken.text, QStringLiteral("B"));
    EXPECT_EQ(taken.data, QVariant(QStringLiteral("b")));
    EXPECT_EQ(taken.toolTip, QStringLiteral("tip B"));
    m_widget->RemoveItem(0);
    // A row that does not exist is ignored.
    m_widget->RemoveItem(99);
    EXPECT_EQ(Texts(*m_widget), QStringLiteral("A,C,D,E,F"));
    EXPECT_EQ(changed.count(), 0);

    // Five rows are left, so row 5 is one past the end. Reading or taking it gives an empty record
    // instead of failing.
    const ListWidgetAdapterItem missing = m_widget->GetItem(5);
    EXPECT_TRUE(missing.text.isEmpty());
    EXPECT_FALSE(missing.data.isValid());
    EXPECT_TRUE(missing.icon.isNull());
    EXPECT_TRUE(missing.toolTip.isEmpty());
    EXPECT_FALSE(m_widget->TakeItem(5).data.isValid());
}

TEST_P(OrderWidgetTest, ADropSignalsOnceAfterTheViewHasMovedTheRow)
{
    // Offscreen no drag runs, so the drop reaches the widget's filter of the viewport
    // directly and the row is moved by hand, as the view would after it.
    auto* view = m_widget->findChild<QAbstractItemView*>();
    QStringList seen;
    QObject::connect(m_widget.get(), &OrderWidgetBase::OrderChanged, m_widget.get(),
                     [&] { seen << Texts(*m_widget); });
    QMimeData mime;
    QDropEvent drop(QPointF(1, 1), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Called through QObject, where eventFilter is public. The result false lets the event go on
    // to the view, which does the actual move.
    EXPECT_FALSE(static_cast<QObject&>(*m_widget).eventFilter(view->viewport(), &drop));
    // The row is taken out before it is inserted, so the 2 counts in B,C,D,E and A lands between C
    // and D.
    m_widget->InsertItem(2, m_widget->TakeItem(0));
    EXPECT_TRUE(seen.isEmpty());
    // The signal waits for the event loop. Sent straight from the filter, it would report the
    // order from before the move.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, QStringList{QStringLiteral("B,C,A,D,E")});
}

TEST_P(OrderWidgetTest, DoubleClickGivesTheRowsRecord)
{
    QSignalSpy clicked(m_widget.get(), &OrderWidgetBase::ItemDoubleClicked);
    if (auto* tree = qobject_cast<QTreeWidget*>(m_widget->findChild<QAbstractItemView*>())) {
        // Emitting the view's own signal stands in for a mouse click on the third row.
        Q_EMIT tree->itemDoubleClicked(tree->topLevelItem(2), 0);
        // A child item is no row of the widget: the signal still comes, but with an empty record.
        // The child belongs to its parent item, which deletes it.
        auto* child = new QTreeWidgetItem(tree->topLevelItem(0), QStringList{QStringLiteral("child")});
        Q_EMIT tree->itemDoubleClicked(child, 0);
    } else {
        auto* list = qobject_cast<QListWidget*>(m_widget->findChild<QAbstractItemView*>());
        Q_EMIT list->itemDoubleClicked(list->item(2));
    }
    ASSERT_GE(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<ListWidgetAdapterItem>().text, QStringLiteral("C"));
    if (GetParam()) {
        ASSERT_EQ(clicked.count(), 2);
        EXPECT_FALSE(clicked.at(1).at(0).value<ListWidgetAdapterItem>().data.isValid());
    }
}

INSTANTIATE_TEST_SUITE_P(ListAndTree, OrderWidgetTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) { return param.param ? "Tree" : "List"; });

/// An adapter over rows A to D of the tree.
ListWidgetAdapter MakeTreeAdapter(QTreeWidget& tree)
{
    // A tree allows a single selected item by default, while the cases need several at once.
    tree.setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListWidgetAdapter adapter(&tree);
    for (const ListWidgetAdapterItem& row : MakeRows(QStringLiteral("A,B,C,D"))) {
        adapter.AddItem(row);
    }
    return adapter;
}

TEST(ListWidgetAdapterTest, SelectedRowsAscendAndChildItemsCountAsNoRow)
{
    QTreeWidget tree;
    ListWidgetAdapter adapter = MakeTreeAdapter(tree);
    // Selected out of order, to show that the result is sorted by row and not by time of
    // selection.
    for (const int row : {3, 0, 2}) {
        adapter.SetRowSelected(row, true);
    }
    EXPECT_EQ(adapter.GetSelectedRows(), (std::vector<int>{0, 2, 3}));
    auto* child = new QTreeWidgetItem(tree.topLevelItem(1), QStringList{QStringLiteral("child")});
    // The child sits under row 1 but is not reported as row 1; it appears as -1, which sorts
    // first.
    child->setSelected(true);
    // NoUpdate changes the current item and leaves the selection as it is.
    tree.setCurrentItem(child, 0, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(adapter.GetSelectedRows(), (std::vector<int>{-1, 0, 2, 3}));
    EXPECT_EQ(adapter.GetCurrentRow(), -1);
}

TEST(ListWidgetAdapterTest, MoveKeepsCurrentAndSelectionAtAllLevelsOfATree)
{
    QTreeWidget tree;
    ListWidgetAdapter adapter = MakeTreeAdapter(tree);
    auto* child = new QTreeWidgetItem(tree.topLevelItem(0), QStringList{QStringLiteral("a1")});
    child->setSelected(true);
    adapter.SetRowSelected(3, true);
    adapter.SetCurrentRow(1);
    // Row A goes to place 2 with its child, giving B,C,A,D. The current row B moves up from 1 to
    // 0, and D stays selected at 3. Taking an item out of a tree drops the selection below it, so
    // the move has to restore it for the child.
    adapter.MoveItem(0, 2);
    QStringList order;
    for (int row = 0; row < adapter.GetCount(); ++row) {
        order << adapter.GetItem(row).text;
    }
    EXPECT_EQ(order.join(u','), QStringLiteral("B,C,A,D"));
    EXPECT_EQ(adapter.GetCurrentRow(), 0);
    EXPECT_TRUE(child->isSelected());
    EXPECT_EQ(adapter.GetSelectedRows(), (std::vector<int>{-1, 3}));
}

TEST(ListWidgetAdapterTest, ARowWithoutItemLeavesNoCurrentItem)
{
    QListWidget list;
    ListWidgetAdapter adapter(&list);
    adapter.AddItem({QStringLiteral("A"), 1, {}, {}});
    adapter.SetCurrentRow(0);
    EXPECT_EQ(adapter.GetCurrentRow(), 0);
    // An unknown row clears the current item; the old one is not kept.
    adapter.SetCurrentRow(7);
    EXPECT_EQ(adapter.GetCurrentRow(), -1);
}

TEST(OrderWidgetBaseTest, AViewOfAnotherKindFailsTheCheck)
{
    auto* view = new QWidget;
    // A plain widget is neither a list nor a tree, so the constructor throws.
    EXPECT_THROW(OrderWidgetBase(view, nullptr), std::runtime_error);
    // The view still belongs to the test after the failure. Had the constructor made it a child
    // before the check, unwinding would have deleted it already and this would be a second delete.
    delete view;
}

}  // namespace
}  // namespace mw::gui
