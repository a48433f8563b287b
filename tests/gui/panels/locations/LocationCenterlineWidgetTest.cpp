/*
 * Edits the centerline of a location, a list of points ordered by station, through its table page
 * and the page's actions. A test stores a centerline in a transaction, builds the page, lets
 * events run with Spin(), and then acts through cells, deletions or actions. Results are read back
 * from the location and, for committed edits, from the newest history message. The table has one
 * row per point plus an empty last row, where typing adds a point.
 */
#include <string>

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/panels/locations/LocationCenterlineWidget.h"
#include "gui/tables/KernelTableWidget.h"
#include "gui/widgets/CoordinateSpanDialog.h"
#include "gui/widgets/NumberEdit.h"
#include "panels/PanelTableTest.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;
using Centerline = domain::Location::Centerline;

class LocationCenterlineWidgetTest : public test::GuiTest {
protected:
    LocationCenterlineWidgetTest()
    {
        InTransaction([this] { m_location = domain::AnnounceCreated(new domain::Location(Project())); });
    }
    // Takes the message boxes still recorded when a test ends, so that they are not left for a
    // later one.
    ~LocationCenterlineWidgetTest() override { test::TakeMessageBoxes(); }
    void SetCenterline(const Centerline& centerline)
    {
        InTransaction([&] { m_location->centerline.Set(centerline); });
    }
    std::string Head() const { return History().GetHead().GetMessage(); }

    domain::Location* m_location = nullptr;
};

// A coordinate typed in the empty row needs a station: 0 if there are no points, otherwise the
// last one plus 1, so 250 gives 251. A typed station is used as it is, and 20 therefore sorts
// before 250. Cells that were not typed become 0.
TEST_F(LocationCenterlineWidgetTest, TheEmptyRowGoesOneStationBeyondTheLast)
{
    struct Case {
        Centerline before;
        int column;
        double value;
        Centerline after;
    };
    for (const Case& c : {Case{{}, 1, 5.0, {{0.0, {5.0, 0.0}}}},
                          Case{{{250.0, {1.0, 1.0}}}, 1, 7.0, {{250.0, {1.0, 1.0}}, {251.0, {7.0, 0.0}}}},
                          Case{{{250.0, {1.0, 1.0}}}, 0, 20.0, {{20.0, {0.0, 0.0}}, {250.0, {1.0, 1.0}}}}}) {
        SetCenterline(c.before);
        // A new page for each case, built after the centerline is set, so no rows are left from
        // the case before.
        LocationCenterlineWidget page(*m_location, nullptr);
        KernelTableWidget& table = page.GetTable();
        Spin();
        Edit(table, table.GetRowCount() - 1, c.column, c.value);
        EXPECT_EQ(m_location->centerline.Get(), c.after) << c.before.size() << " " << c.column;
        EXPECT_EQ(Head(), "Edit location centerline point");
    }
}

TEST_F(LocationCenterlineWidgetTest, AStationEditMovesThePointAndEqualStationsMergeIntoTheLaterRow)
{
    SetCenterline({{0.0, {0.0, 0.0}}, {10.0, {1.0, 1.0}}, {20.0, {2.0, 2.0}}});
    LocationCenterlineWidget page(*m_location, nullptr);
    KernelTableWidget& table = page.GetTable();
    Spin();
    ASSERT_EQ(table.GetRowCount(), 4);
    EXPECT_EQ(table.GetValue<NumberItem>(1, 0, {}).value, std::optional<double>(10.0));
    // Row 0 goes from station 0 to 15 and keeps its coordinates (0, 0), which places it between 10
    // and 20.
    Edit(table, 0, 0, 15.0);
    EXPECT_EQ(m_location->centerline.Get(), (Centerline{{10.0, {1.0, 1.0}}, {15.0, {0.0, 0.0}}, {20.0, {2.0, 2.0}}}));
    // Rows now: 10, 15, 20. The first row takes the station of the last.
    Edit(table, 0, 0, 20.0);
    // The point (1, 1) moved from 10 onto the occupied station 20. The point already there keeps
    // its coordinates (2, 2), and the moved one is gone.
    EXPECT_EQ(m_location->centerline.Get(), (Centerline{{15.0, {0.0, 0.0}}, {20.0, {2.0, 2.0}}}));
}

TEST_F(LocationCenterlineWidgetTest, DeletionTakesEachSelectedStationOnceAndTheEmptyRowNothing)
{
    SetCenterline({{0.0, {0.0, 0.0}}, {10.0, {1.0, 1.0}}, {20.0, {2.0, 2.0}}});
    LocationCenterlineWidget page(*m_location, nullptr);
    KernelTableWidget& table = page.GetTable();
    Spin();
    // Row 1 is named by two cells and must lose its station 10 only once; a second removal would
    // hit the next point. Row 3 is the empty row and has nothing to delete.
    test::DeleteCells(table, {{1, 0}, {1, 2}, {3, 0}, {3, 1}});
    EXPECT_EQ(m_location->centerline.Get(), (Centerline{{0.0, {0.0, 0.0}}, {20.0, {2.0, 2.0}}}));
    EXPECT_EQ(Head(), "Delete location centerline point");
    EXPECT_EQ(table.GetRowCount(), 3);
}

TEST_F(LocationCenterlineWidgetTest, TheActionsFollowTheCenterline)
{
    LocationCenterlineWidget page(*m_location, nullptr);
    struct Case {
        Centerline centerline;
        bool remap;
        bool remove;
    };
    // Removing needs at least one point. Remapping needs two, since a single point gives no
    // distance to spread stations over.
    for (const Case& c : {Case{{}, false, false}, Case{{{1.0, {0.0, 0.0}}}, false, true},
                          Case{{{1.0, {0.0, 0.0}}, {2.0, {1.0, 0.0}}}, true, true}}) {
        // The page already exists here, and no events are run before the checks, so the actions
        // must follow the change of the location directly.
        SetCenterline(c.centerline);
        EXPECT_EQ(page.GetRemapAction().isEnabled(), c.remap) << c.centerline.size();
        EXPECT_EQ(page.GetRemoveAllAction().isEnabled(), c.remove) << c.centerline.size();
    }
    // "Remove all" edits inside the enclosing transaction, which its rollback undoes.
    {
        Transaction dialog = StartTransaction(TransactionFlags::None);
        page.GetRemoveAllAction().trigger();
        EXPECT_TRUE(m_location->centerline.Get().empty());
    }
    // These are the two points stored by the last case of the loop.
    EXPECT_EQ(m_location->centerline.Get().size(), 2U);
}

TEST_F(LocationCenterlineWidgetTest, RemapSpreadsTheStationsByDistanceAndCancelChangesNothing)
{
    // The points lie 10 and then 20 apart, 30 in all. Over the new range 100 to 400 the middle one
    // gets 100 + 300 * 10 / 30 = 200, while its old station lay halfway.
    const Centerline line{{0.0, {0.0, 0.0}}, {10.0, {10.0, 0.0}}, {20.0, {30.0, 0.0}}};
    for (const bool accept : {false, true}) {
        SetCenterline(line);
        // As in the object dialog, whose transaction the span dialog's edit joins.
        Transaction objectDialog = StartTransaction(TransactionFlags::None);
        LocationCenterlineWidget page(*m_location, nullptr);
        Spin();
        // Must exist before the action is triggered, because the modal dialog holds up the test
        // until something answers it. Returning false tells the answerer that this widget was not
        // the expected one.
        test::ModalAnswerer answerer([accept](QWidget& modal) {
            auto* dialog = qobject_cast<CoordinateSpanDialog*>(&modal);
            if (dialog == nullptr) {
                return false;
            }
            dialog->GetStartEdit()->SetValue(100.0);
            dialog->GetEndEdit()->SetValue(400.0);
            // Both values are entered even when the dialog is then rejected, so the cancelled pass
            // shows that typed values are dropped.
            accept ? dialog->accept() : dialog->reject();
            return true;
        });
        page.GetRemapAction().trigger();
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_TRUE(test::TakeMessageBoxes().isEmpty());
        if (accept) {
            EXPECT_EQ(m_location->centerline.Get(),
                      (Centerline{{100.0, {0.0, 0.0}}, {200.0, {10.0, 0.0}}, {400.0, {30.0, 0.0}}}));
            // Lets the table catch up with the new centerline before a cell is read.
            Spin();
            EXPECT_EQ(page.GetTable().GetValue<NumberItem>(2, 0, {}).value, std::optional<double>(400.0));
        } else {
            EXPECT_EQ(m_location->centerline.Get(), line);
        }
    }
}

}  // namespace
}  // namespace mw::gui
