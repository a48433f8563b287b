/*
 * Works on a tree page of location layouts, in which top-level rows are main layouts and child
 * rows are side layouts. The tests edit items, move rows as a drop does and trigger the page's
 * actions, then compare the layouts, the rows and the newest history message. The page may rebuild
 * its rows when events are processed, so item pointers are fetched again after each change. Every
 * test starts from Main with the side layout Ramp, followed by Second and Spur.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Intersection.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/ValueText.h"
#include "gui/panels/locations/LocationLayoutWidget.h"
#include "panels/PanelTableTest.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using presentation::LocationLayout;

class LocationLayoutWidgetTest : public test::GuiTest {
protected:
    LocationLayoutWidgetTest()
    {
        InTransaction([this] {
            m_main = MakeLocation("Main");
            m_second = MakeLocation("Second");
            m_ramp = MakeLocation("Ramp");
            m_spur = MakeLocation("Spur");
            // The only intersection: it joins Main at station 40 to Ramp at station 0. The side
            // action is enabled for Main because of it, and Ramp takes the parent station 40 from
            // it when the layouts are regrouped.
            domain::AnnounceCreated(new domain::Intersection(*m_main, 40.0, *m_ramp, 0.0, 0.0, true));
            m_root = new LocationLayout(*GetSettings());
            m_root->NotifyCreated();
            // The order of these calls is the order of the top-level rows, on whose indexes the
            // tests rely: Main 0, Second 1, Spur 2.
            m_mainLayout = Lay(*m_root, *m_main);
            m_secondLayout = Lay(*m_root, *m_second);
            m_spurLayout = Lay(*m_root, *m_spur);
            m_rampLayout = Lay(*m_mainLayout, *m_ramp);
        });
    }
    domain::Location* MakeLocation(const std::string& name)
    {
        auto* location = domain::AnnounceCreated(new domain::Location(Project()));
        location->name.Set(name);
        location->centerline.Set({{0.0, {0.0, 0.0}}, {100.0, {100.0, 0.0}}});
        return location;
    }
    // Announces the layout after constructing it below its parent. Callers keep the plain pointer
    // for checks only and do not delete it.
    static LocationLayout* Lay(LocationLayout& parent, const domain::Location& location)
    {
        auto* layout = new LocationLayout(parent, location);
        layout->NotifyCreated();
        return layout;
    }
    /// The tree as "location" per row, side rows indented.
    static std::vector<std::string> Rows(const QTreeWidget& tree)
    {
        std::vector<std::string> rows;
        // The iterator accepts only a non-const tree, though nothing is changed here. It visits a
        // parent before its children, so side rows follow their main row.
        for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it) {
            // A row without a location gives a null pointer and is shown as "?", so a broken row
            // fails the comparison instead of crashing the test.
            const auto* location = dynamic_cast<const domain::Location*>(ToObject((*it)->data(0, Qt::EditRole)));
            rows.push_back(std::string((*it)->parent() != nullptr ? "  " : "") +
                           (location != nullptr ? location->GetName() : "?"));
        }
        return rows;
    }
    std::string Head() const { return History().GetHead().GetMessage(); }

    domain::Location* m_main = nullptr;
    domain::Location* m_second = nullptr;
    domain::Location* m_ramp = nullptr;
    domain::Location* m_spur = nullptr;
    LocationLayout* m_root = nullptr;
    LocationLayout* m_mainLayout = nullptr;
    LocationLayout* m_secondLayout = nullptr;
    LocationLayout* m_spurLayout = nullptr;
    LocationLayout* m_rampLayout = nullptr;
};

TEST_F(LocationLayoutWidgetTest, ScaleStationAndStackEditsAreEachOneStep)
{
    LocationLayoutWidget page(*m_root, nullptr);
    QTreeWidget& tree = page.GetTree();
    ASSERT_EQ(Rows(tree), (std::vector<std::string>{"Main", "  Ramp", "Second", "Spur"}));
    QTreeWidgetItem* side = tree.topLevelItem(0)->child(0);
    // Returns Ramp's row as found after the events were processed, since the old item may have
    // been replaced by then.
    const auto edit = [&](QTreeWidgetItem* item, int column, const QVariant& value) {
        item->setData(column, Qt::EditRole, value);
        QCoreApplication::processEvents();
        return tree.topLevelItem(0)->child(0);
    };
    NumberItem scale;
    scale.value = 1.5;
    scale.type = 2;
    side = edit(tree.topLevelItem(0), 2, QVariant::fromValue(scale));
    EXPECT_EQ(m_mainLayout->scale(), 1.5);
    EXPECT_EQ(Head(), "Change: Scale");
    side = edit(side, 3, 25.0);
    EXPECT_EQ(m_rampLayout->stationParent(), 25.0);
    EXPECT_EQ(Head(), "Change: Station");

    // Clears the stack station directly on the layout, so the page has to be updated by hand
    // before its check box can be used.
    InTransaction([this] { m_rampLayout->stackStation.Set(std::nullopt); });
    page.Update();
    side = tree.topLevelItem(0)->child(0);
    side->setCheckState(4, Qt::Checked);
    QCoreApplication::processEvents();
    // Ticking with nothing stored writes station 0.0, which is different from no value at all.
    // Unticking goes back to nullopt.
    EXPECT_EQ(m_rampLayout->stackStation(), std::optional<double>(0.0));
    EXPECT_EQ(Head(), "Change: Stack");
    side = tree.topLevelItem(0)->child(0);
    side->setCheckState(4, Qt::Unchecked);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_rampLayout->stackStation(), std::nullopt);

    // A scale of zero is refused and the row shows the stored one.
    const std::string head = Head();
    scale.value = 0.0;
    edit(tree.topLevelItem(0), 2, QVariant::fromValue(scale));
    EXPECT_EQ(m_mainLayout->scale(), 1.5);
    EXPECT_EQ(Head(), head);
    // Exactly one message tells of the refusal. Taking it also removes it from the record.
    EXPECT_EQ(test::TakeMessageBoxes().size(), 1);
}

TEST_F(LocationLayoutWidgetTest, MovedRowsReorderAndRegroupButNeverMakeSideLayoutsOfSideLayouts)
{
    struct Case {
        const char* name;
        /// Moves a row of the tree as a drop does.
        void (*move)(QTreeWidget& tree);
        std::vector<std::string> rows;
        bool committed;
    };
    // Indexes refer to the starting tree. In the last case topLevelItem(1) is evaluated before the
    // argument takes row 0 away, so the target is Second. Main would arrive there with Ramp below
    // it, a third level, and the tree must return to its old shape.
    const Case cases[] = {
        {"reorder", [](QTreeWidget& tree) { tree.insertTopLevelItem(0, tree.takeTopLevelItem(2)); },
         {"Spur", "Main", "  Ramp", "Second"}, true},
        {"regroup", [](QTreeWidget& tree) { tree.topLevelItem(0)->addChild(tree.takeTopLevelItem(2)); },
         // Side rows by station: Spur keeps its station 0, Ramp joins at 40.
         {"Main", "  Spur", "  Ramp", "Second"}, true},
        {"side to main", [](QTreeWidget& tree) { tree.addTopLevelItem(tree.topLevelItem(0)->takeChild(0)); },
         {"Main", "Second", "Spur", "Ramp"}, true},
        {"main with sides under a main",
         [](QTreeWidget& tree) { tree.topLevelItem(1)->addChild(tree.takeTopLevelItem(0)); },
         {"Main", "  Ramp", "Second", "Spur"}, false},
    };
    for (const Case& c : cases) {
        LocationLayoutWidget page(*m_root, nullptr);
        // Read after the page is built, so only the move itself can change it.
        const std::string head = Head();
        c.move(page.GetTree());
        // The page handles a moved row while events run. Without this the comparison would see the
        // raw move and not the tree the page settles on.
        QCoreApplication::processEvents();
        EXPECT_EQ(Rows(page.GetTree()), c.rows) << c.name;
        EXPECT_EQ(Head() == "Change: Order", c.committed) << c.name;
        // Restores the starting order, on which the indexes of the next case depend. A refused
        // move has made no step, and an undo would then take back the fixture's own.
        if (c.committed) {
            Doc().Undo();
        }
        // Equality after one undo also shows that the move was a single step.
        EXPECT_EQ(Head(), head) << c.name;
    }
}

TEST_F(LocationLayoutWidgetTest, RemovingAMainLayoutWithItsSideLayoutAndGeneratingSideLayouts)
{
    LocationLayoutWidget page(*m_root, nullptr);
    QTreeWidget& tree = page.GetTree();
    // Only Main has an intersection.
    tree.topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(page.GetInsertSideAction().isEnabled());
    tree.topLevelItem(0)->setSelected(true);
    EXPECT_TRUE(page.GetInsertSideAction().isEnabled());
    tree.clearSelection();

    // Puts Spur below Main although the two do not intersect, to see what generating does with
    // such a side layout.
    InTransaction([this] { Lay(*m_mainLayout, *m_spur); });
    page.Update();
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2);
    tree.topLevelItem(0)->setSelected(true);
    page.GetInsertSideAction().trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Head(), "Insert side locations");
    // Before the action Main had Ramp and Spur. Generating drops Spur, which has no intersection
    // with Main, and does not add Ramp twice.
    ASSERT_EQ(m_mainLayout->GetSideLayouts().size(), 1U);
    // Compared by location, because the layout object may be a new one and m_rampLayout need not
    // be it.
    EXPECT_EQ(m_mainLayout->GetSideLayouts().front()->location(), m_ramp);

    // Selects a main row together with its own side row. The side layout goes with its parent and
    // must not be removed a second time.
    tree.topLevelItem(0)->setSelected(true);
    tree.topLevelItem(0)->child(0)->setSelected(true);
    page.GetRemoveAction().trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(Head(), "Remove location layouts");
    EXPECT_EQ(Rows(tree), (std::vector<std::string>{"Second", "Spur"}));
}

}  // namespace
}  // namespace mw::gui
