/*
 * Edits polygon corners through two tables, one for a drawn polygon and one for the outline of a
 * location. Both show a row per corner plus an empty last row that appends, and both keep at least
 * three corners when rows are deleted. The outline is generated from the centerline until an edit
 * makes it custom, and removing all its points can lead back to the generated one. Tests compare
 * the stored points and the newest history message, running events with Spin() between actions.
 */
#include <string>
#include <vector>

#include <QAction>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/Global.h"
#include "gui/panels/locations/LocationPolygonWidget.h"
#include "gui/panels/locations/PolygonPointsWidget.h"
#include "panels/PanelTableTest.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/views/ResourceGraphViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui {
namespace {

using test::Edit;
using test::Spin;
using Points = std::vector<geometry::Point>;

// Each point carries its index in both coordinates, for example (3, 30) for index 3, so a failed
// comparison shows which corner was moved or lost.
Points Numbered(int count)
{
    Points points;
    for (int i = 0; i < count; ++i) {
        points.push_back({static_cast<double>(i), static_cast<double>(10 * i)});
    }
    return points;
}

class PointsTablesTest : public test::GuiTest {
protected:
    PointsTablesTest()
    {
        InTransaction([&] {
            auto* settings = new presentation::ResourceGraphViewSettings(*GetSettings());
            settings->NotifyCreated();
            m_polygon = domain::AnnounceCreated(new presentation::Polygon(Numbered(5), *settings));
            m_location = domain::AnnounceCreated(new domain::Location(Project()));
            // This width and the straight centerline of two points give a generated outline of
            // four corners, the count that later tests start from.
            m_location->width.Set(4.0);
            m_location->centerline.Set({{0.0, {0.0, 0.0}}, {100.0, {100.0, 0.0}}});
        });
    }
    ~PointsTablesTest() override { test::TakeMessageBoxes(); }
    std::string Head() const { return History().GetHead().GetMessage(); }
    /// The polygon's corners after deleting the rows (both cells of each).
    Points DeleteRows(const std::vector<int>& rows)
    {
        // A new table on every call, so its rows match the points stored just before.
        PolygonPointsWidget table(*m_polygon, nullptr);
        Spin();
        std::vector<std::pair<int, int>> cells;
        // Naming both cells of a row checks as well that the row is deleted only once.
        for (const int row : rows) {
            cells.emplace_back(row, 0);
            cells.emplace_back(row, 1);
        }
        test::DeleteCells(table, cells);
        return m_polygon->points.Get();
    }

    presentation::Polygon* m_polygon = nullptr;
    domain::Location* m_location = nullptr;
};

TEST_F(PointsTablesTest, EditsInsertsAndTheEmptyRowOfADrawnPolygon)
{
    PolygonPointsWidget table(*m_polygon, nullptr);
    Spin();
    ASSERT_EQ(table.GetRowCount(), 6);
    EXPECT_EQ(table.GetData(3, 1).toDouble(), 30.0);
    Edit(table, 1, 0, 7.5);
    EXPECT_EQ(m_polygon->points.Get()[1], (geometry::Point{7.5, 10.0}));
    EXPECT_EQ(Head(), "Edit point");
    // Row 5 is the empty row. Typing its y value appends a sixth point, and the x value not typed
    // becomes 0.
    Edit(table, 5, 1, 2.0);
    EXPECT_EQ(m_polygon->points.Get().back(), (geometry::Point{0.0, 2.0}));

    // Inserting puts a zero point at the current row 2 and pushes the old corner (2, 20) to index
    // 3.
    table.setCurrentIndex(table.GetModel().index(2, 0));
    Q_EMIT table.InsertPressed();
    Spin();
    EXPECT_EQ(m_polygon->points.Get()[2], (geometry::Point{0.0, 0.0}));
    EXPECT_EQ(m_polygon->points.Get()[3], (geometry::Point{2.0, 20.0}));
    EXPECT_EQ(Head(), "Insert point");
    // Without a current row the point is appended.
    table.setCurrentIndex(QModelIndex());
    Q_EMIT table.InsertPressed();
    Spin();
    // Five corners at first, one typed in the empty row, one inserted and one appended make 8.
    EXPECT_EQ(m_polygon->points.Get().size(), 8U);
    EXPECT_EQ(m_polygon->points.Get().back(), (geometry::Point{0.0, 0.0}));
}

// Going downwards keeps the lower row numbers valid: for {1, 3}, row 3 goes first and 1 still
// means the same corner. With all rows selected, 4 and 3 are deleted, then the limit of three
// stops the rest and 0, 1, 2 stay. Going upwards would leave others.
TEST_F(PointsTablesTest, DeletionRunsFromTheHighestRowDownAndKeepsThreeCorners)
{
    struct Case {
        std::vector<int> rows;
        Points left;
    };
    const Points all = Numbered(5);
    for (const Case& c : {Case{{1, 3}, {all[0], all[2], all[4]}}, Case{{0, 1, 2, 3, 4, 5}, {all[0], all[1], all[2]}},
                          Case{{4}, {all[0], all[1], all[2], all[3]}}}) {
        // Puts all five corners back, since the case before has deleted some.
        InTransaction([&] { m_polygon->points.Set(all); });
        EXPECT_EQ(DeleteRows(c.rows), c.left) << c.rows.size();
        EXPECT_EQ(Head(), "Delete point");
    }
}

TEST_F(PointsTablesTest, AnEditOfAGeneratedOutlineMakesItCustom)
{
    // A copy, because the edit below changes the field and the untouched corners are compared with
    // it.
    const Points generated = m_location->polygon.Get();
    ASSERT_EQ(generated.size(), 4U);
    ASSERT_FALSE(m_location->customPolygon.Get());
    LocationPolygonWidget page(*m_location, nullptr);
    Spin();
    LocationPolygonWidget::Impl& table = page.GetTable();
    ASSERT_EQ(table.GetRowCount(), 5);
    // One changed cell stores the whole outline as custom: the other three corners keep their
    // generated values.
    Edit(table, 2, 1, 99.0);
    EXPECT_TRUE(m_location->customPolygon.Get());
    Points expected = generated;
    expected[2].y = 99.0;
    EXPECT_EQ(m_location->polygon.Get(), expected);
    EXPECT_EQ(Head(), "Edit location polygon point");
    Edit(table, 4, 0, 3.0);
    EXPECT_EQ(m_location->polygon.Get().back(), (geometry::Point{3.0, 0.0}));
    // One cell is enough to select a row. Five corners less two leave three, just what the limit
    // allows.
    test::DeleteCells(table, {{0, 0}, {2, 1}});
    EXPECT_EQ(m_location->polygon.Get().size(), 3U);
    EXPECT_EQ(Head(), "Delete location polygon point");
}

TEST_F(PointsTablesTest, RemoveAllEmptiesAGeneratedOutlineAndAsksForACustomOne)
{
    // Stays open for the whole test, so the direct Set() calls in the loop need no transaction of
    // their own.
    Transaction dialog = StartTransaction(TransactionFlags::None);
    LocationPolygonWidget page(*m_location, nullptr);
    Spin();
    // A generated outline is emptied without a question, and stays custom and empty.
    page.GetRemoveAllAction().trigger();
    EXPECT_TRUE(m_location->customPolygon.Get());
    EXPECT_TRUE(m_location->polygon.Get().empty());
    EXPECT_FALSE(page.GetRemoveAllAction().isEnabled());

    struct Case {
        QMessageBox::StandardButton button;
        bool custom;
        std::size_t points;
    };
    const Points custom = Numbered(3);
    // Cancel keeps the three points, No empties the outline but leaves it custom, and Yes returns
    // to the four generated corners. Yes has to come last: it turns customPolygon off, and the
    // loop sets only the points again, while the question is asked for a custom outline.
    for (const Case& c : {Case{QMessageBox::Cancel, true, 3}, Case{QMessageBox::No, true, 0},
                          Case{QMessageBox::Yes, false, 4}}) {
        m_location->polygon.Set(custom);
        ASSERT_TRUE(page.GetRemoveAllAction().isEnabled());
        QString text;
        // Has to be in place before the trigger, which does not return until the box is closed.
        // The text is copied before the click, while the box is surely still open.
        test::ModalAnswerer answerer([&c, &text](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr) {
                return false;
            }
            text = box->text();
            box->button(c.button)->click();
            return true;
        });
        page.GetRemoveAllAction().trigger();
        EXPECT_EQ(answerer.answered, 1) << c.button;
        EXPECT_EQ(text, "Do you want to use polygon generated from the centerline?");
        EXPECT_EQ(m_location->customPolygon.Get(), c.custom) << c.button;
        EXPECT_EQ(m_location->polygon.Get().size(), c.points) << c.button;
        Spin();
        EXPECT_EQ(page.GetTable().GetRowCount(), static_cast<int>(c.points) + 1);
    }
}

}  // namespace
}  // namespace mw::gui
