/*
 * Checks that ItemViewStateManager carries the state of a tree view, meaning widths, sorting,
 * expanded rows and scroll position, across a refill of the model and across two runs of the
 * program. The cycle is Store, then a change or refill of the model, then Restore. A second run is
 * played by ending the first manager's block, calling Rerun for a new view, and creating another
 * manager with the same settings key. The key is removed before and after each test, so tests do
 * not see each other's state.
 */
#include <memory>

#include <QCoreApplication>

#include <QHeaderView>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTreeView>

#include <gtest/gtest.h>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/tables/ItemViewStateManager.h"

namespace mw::gui {
namespace {

/// 40 parents "p<i>" with two children "p<i>/c<j>" each, in three columns.
void Fill(QStandardItemModel& model, int parents = 40)
{
    // Clearing drops the columns along with the rows, so the count has to be set again. The view
    // forgets its expanded rows too, and indexes taken before the call are no longer valid.
    model.clear();
    model.setColumnCount(3);
    for (int i = 0; i < parents; ++i) {
        auto* parent = new QStandardItem(QStringLiteral("p%1").arg(i));
        for (int j = 0; j < 2; ++j) {
            parent->appendRow({new QStandardItem(QStringLiteral("p%1/c%2").arg(i).arg(j)), new QStandardItem,
                               new QStandardItem});
        }
        model.appendRow({parent, new QStandardItem, new QStandardItem});
    }
}

class ItemViewStateManagerTest : public ::testing::Test {
protected:
    ItemViewStateManagerTest()
    {
        // Also removed at the start, because a run that was aborted never reached the destructor.
        QSettings().remove(kKey);
        m_tree->setModel(&m_model);
        m_tree->resize(300, 200);
        // A stretched last section would take its width from the view and not from setColumnWidth,
        // and the width checks would fail.
        m_tree->header()->setStretchLastSection(false);
    }
    ~ItemViewStateManagerTest() override { QSettings().remove(kKey); }

    /// A second run of the program: a new view and manager over the settings written.
    void Rerun()
    {
        // The assignment deletes the old view, so a manager of the first run must already be gone.
        // The model is emptied below because a new run starts before its data is loaded.
        m_tree = std::make_unique<QTreeView>();
        m_tree->setModel(&m_model);
        m_tree->resize(300, 200);
        m_tree->header()->setStretchLastSection(false);
        m_model.clear();
    }

    static inline const QString kKey = QStringLiteral("StateTest");
    QStandardItemModel m_model;
    // Declared after the model, so that the view is destroyed first.
    std::unique_ptr<QTreeView> m_tree = std::make_unique<QTreeView>();
};

TEST_F(ItemViewStateManagerTest, AFirstFillGetsThePreviousRunsState)
{
    Fill(m_model);
    QString expandedText;
    {
        ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
        manager.Store();
        m_tree->show();
        m_tree->setSortingEnabled(true);
        m_tree->header()->setSortIndicator(0, Qt::DescendingOrder);
        m_tree->setColumnWidth(1, 77);
        m_tree->expand(m_model.index(3, 0));
        // The text is noted because the row number depends on the sorting. Compared as text in
        // descending order, the rows start p9, p8, p7, p6, so row 3 is p6 and not p3.
        expandedText = m_model.index(3, 0).data().toString();
        m_tree->scrollToTop();
        // The scroll bar gets its range only when the view is laid out; before that, the 12 would
        // be cut to the range it has.
        QCoreApplication::processEvents();
        m_tree->verticalScrollBar()->setValue(12);
        manager.Store();
        EXPECT_FALSE(m_tree->hasAutoScroll());
    }
    Rerun();
    ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
    // Storing while the model is still empty must not wipe out what the first run left.
    manager.Store();
    Fill(m_model);
    m_tree->setSortingEnabled(true);
    m_tree->show();
    manager.Restore();
    EXPECT_EQ(m_tree->columnWidth(1), 77);
    const QModelIndexList found = m_model.match(m_model.index(0, 0), Qt::DisplayRole, expandedText);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(m_tree->isExpanded(found.first()));
    // Checks some row other than the one found, so that a Restore which expands everything fails.
    EXPECT_FALSE(m_tree->isExpanded(m_model.index(found.first().row() == 0 ? 1 : 0, 0)));
    EXPECT_EQ(m_tree->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(m_tree->verticalScrollBar()->value(), 12);
}

TEST_F(ItemViewStateManagerTest, WidthsApplyOnlyToColumnsThatHaveOne)
{
    Fill(m_model);
    m_model.setColumnCount(2);
    {
        ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
        manager.Store();
        m_tree->setColumnWidth(0, 50);
        m_tree->setColumnWidth(1, 60);
        manager.Store();
    }
    Rerun();
    Fill(m_model);
    // Only two widths were stored, so the third column has to keep the 90 it is given here.
    m_tree->setColumnWidth(2, 90);
    ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
    manager.Restore();
    EXPECT_EQ(m_tree->columnWidth(0), 50);
    EXPECT_EQ(m_tree->columnWidth(1), 60);
    EXPECT_EQ(m_tree->columnWidth(2), 90);
    // Now there are more stored widths than columns; the surplus one must be passed over.
    m_model.setColumnCount(1);
    manager.Restore();
    EXPECT_EQ(m_tree->columnWidth(0), 50);
}

TEST_F(ItemViewStateManagerTest, RowsKeyedByObjectKeepTheirStateWhenRenamed)
{
    ObjectItem object;
    object.objectId = ToUuid(QUuid::createUuid());
    Fill(m_model, 3);
    // The object in the user role, and not the text, identifies this row.
    m_model.setData(m_model.index(1, 0), QVariant::fromValue(object), Qt::UserRole);
    ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
    manager.Store();
    m_tree->expand(m_model.index(1, 0));
    m_tree->expand(m_model.index(2, 0));
    manager.Store();
    // The object's row is now the first and has a new name. Its expanded state follows the id,
    // while row 1, where the object used to be, stays collapsed.
    Fill(m_model, 2);
    m_model.setData(m_model.index(0, 0), QStringLiteral("renamed"));
    m_model.setData(m_model.index(0, 0), QVariant::fromValue(object), Qt::UserRole);
    manager.Restore();
    EXPECT_TRUE(m_tree->isExpanded(m_model.index(0, 0)));
    EXPECT_FALSE(m_tree->isExpanded(m_model.index(1, 0)));
    // Row p2 is gone; its state comes back with it.
    manager.Store();
    Fill(m_model, 3);
    manager.Restore();
    EXPECT_TRUE(m_tree->isExpanded(m_model.index(2, 0)));
}

TEST_F(ItemViewStateManagerTest, WithOnlyParentRowsALeafStoresNothingSoARowThatGainsChildrenKeepsItsBuiltState)
{
    Fill(m_model, 2);
    ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
    manager.SetOnlyParentRows(true);
    manager.Store();
    m_tree->expand(m_model.index(1, 0));
    manager.Store();
    Fill(m_model, 2);
    QStandardItem* leaf = m_model.item(0)->child(0);
    leaf->appendRow(new QStandardItem(QStringLiteral("new")));
    // Stands for a default set while the tree is built. When Store ran, this row had no children
    // and nothing was recorded for it, so Restore has no reason to collapse it.
    m_tree->expand(leaf->index());
    manager.Restore();
    EXPECT_TRUE(m_tree->isExpanded(leaf->index()));
    EXPECT_TRUE(m_tree->isExpanded(m_model.index(1, 0)));
    EXPECT_FALSE(m_tree->isExpanded(m_model.index(0, 0)));
}

// Without stored state the view keeps its own widths, but automatic scrolling, which Store turns
// off, still has to be on after Restore.
TEST_F(ItemViewStateManagerTest, NothingStoredTurnsAutoScrollOnOnly)
{
    Fill(m_model);
    m_tree->setColumnWidth(0, 44);
    m_tree->setAutoScroll(false);
    ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
    manager.Restore();
    EXPECT_EQ(m_tree->columnWidth(0), 44);
    EXPECT_TRUE(m_tree->hasAutoScroll());
}

TEST_F(ItemViewStateManagerTest, AViewDestroyedFirstKeepsWhatItsOwnerStored)
{
    Fill(m_model);
    {
        ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
        manager.Store();
        m_tree->setColumnWidth(0, 66);
        manager.Store();
        m_tree->setColumnWidth(0, 99);
        // The manager outlives its view here. Restore can only throw, and the width of 99, set
        // after the last Store, must not replace the 66.
        m_tree.reset();
        EXPECT_THROW(manager.Restore(), std::runtime_error);
    }
    Rerun();
    Fill(m_model);
    ItemViewStateManager manager(m_tree.get(), kKey, nullptr);
    manager.Restore();
    EXPECT_EQ(m_tree->columnWidth(0), 66);
}

}  // namespace
}  // namespace mw::gui
