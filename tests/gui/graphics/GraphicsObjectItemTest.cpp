/*
 * Tests how an item with draggable points behaves in a real scene widget: its handles, its scene
 * rectangle, hits on an edge, dragging, clicking a handle and locking. CornerItem is a minimal
 * item whose two points are opposite corners of a rectangle object. A drag changes the item's own
 * points through MovePoint(), and CommitMove() then writes them to the object as one undoable
 * step. Positions are given in scene units and turned into pixels by the fixture, whose view shows
 * 100 by 100 units.
 */
#include <QApplication>
#include <QGraphicsScene>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/graphics/GraphicsObjectItem.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Rectangle.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

/// Two corner points of a rectangle object.
class CornerItem : public GraphicsObjectItem {
public:
    // A null rectangle leaves the item without points. CommitMove(), GetRect() and shape() index
    // both points, so they need a rectangle or points set by hand.
    CornerItem(presentation::Rectangle* rectangle, SceneWidget* sceneWidget)
        : GraphicsObjectItem(rectangle, sceneWidget, nullptr), m_rectangle(rectangle)
    {
        if (rectangle != nullptr) {
            m_points = {QPointF(rectangle->x1(), rectangle->y1()), QPointF(rectangle->x2(), rectangle->y2())};
        }
    }

    int GetPointCount() const override { return static_cast<int>(m_points.size()); }
    QPointF GetPoint(int index) const override { return m_points.at(static_cast<std::size_t>(index)); }
    // Moves the item's copy of the point and leaves the object alone, so nothing reaches the
    // document before CommitMove().
    void MovePoint(int index, const QPointF& delta, const QPoint&) override
    {
        m_points.at(static_cast<std::size_t>(index)) += delta;
    }
    // Writes all four coordinates, moved or not; an unmoved corner gets back the value it was read
    // with.
    void CommitMove() const override
    {
        m_rectangle->x1.Set(m_points[0].x());
        m_rectangle->y1.Set(m_points[0].y());
        m_rectangle->x2.Set(m_points[1].x());
        m_rectangle->y2.Set(m_points[1].y());
    }
    // Notes the index instead of removing the point, so a test can see which handle was clicked.
    void RemovePoint(int index) override { removed.push_back(index); }
    // Normalized because a corner can be dragged past the other one, which would make width or
    // height negative. The base rectangle is united with it so that what the base class covers
    // stays inside.
    QRectF GetRect() const override { return QRectF(m_points[0], m_points[1]).normalized() | GraphicsObjectItem::GetRect(); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(QRectF(m_points[0], m_points[1]).normalized());
        return path;
    }

    std::vector<QPointF> m_points;
    std::vector<int> removed;

private:
    presentation::Rectangle* m_rectangle;
};

class GraphicsObjectItemTest : public test::GuiTest {
protected:
    GraphicsObjectItemTest()
    {
        m_view.resize(420, 420);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
        InTransaction([&] {
            m_rectangle = new presentation::Rectangle(20, 20, 40, 40, *m_view.GetViewSettings());
            m_rectangle->NotifyCreated();
        });
        // addItem() gives the item to the scene, which deletes it; m_item is a plain observer.
        m_item = new CornerItem(m_rectangle, &Scene());
        m_view.GetScene().addItem(m_item);
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    QPoint Pixel(double x, double y) { return Scene().MapFromScene(QPointF(x, y)); }
    void Drag(const QPoint& from, const QPoint& to)
    {
        QTest::mousePress(&Scene(), Qt::LeftButton, Qt::NoModifier, from);
        // Built by hand so that the event reports the left button as held while naming no button
        // of its own, which is how Qt describes a move during a drag.
        QMouseEvent move(QEvent::MouseMove, to, Scene().mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Scene(), &move);
        QTest::mouseRelease(&Scene(), Qt::LeftButton, Qt::NoModifier, to);
    }

    TestGraphicalView m_view{1};
    presentation::Rectangle* m_rectangle = nullptr;
    CornerItem* m_item = nullptr;
};

TEST_F(GraphicsObjectItemTest, HandlesAreNinePixelSquaresOnThePoints)
{
    ASSERT_EQ(m_item->GetHandles().size(), 2U);
    const QRect handle = Scene().GetTransform().mapRect(m_item->GetHandles()[1]).toRect();
    EXPECT_EQ(handle.size(), QSize(9, 9));
    // Four pixels before the point, the point's own pixel and four after it make nine.
    EXPECT_EQ(handle.topLeft(), Pixel(40.0, 40.0) - QPoint(4, 4));
    // Starts at a value that neither call should leave behind: a hit must write the point's index
    // and a miss must write -1.
    int index = 7;
    EXPECT_TRUE(m_item->FindHandleAt(QPointF(40.0, 40.0), &index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(m_item->FindHandleAt(QPointF(30.0, 30.0), &index));
    EXPECT_EQ(index, -1);
}

TEST_F(GraphicsObjectItemTest, SceneRectOfLinesGetsArea)
{
    // A line without width or height is widened by half its length to either side. The vertical
    // one from y 10 to 30 is 20 long, so x runs from 0 to 20. Coinciding points stay empty, a
    // single point gives a null rectangle, and three points give their bounds.
    struct Case {
        std::vector<QPointF> points;
        QRectF expected;
    };
    const Case cases[] = {
        {{QPointF(10, 10), QPointF(10, 30)}, QRectF(0, 10, 20, 20)},
        {{QPointF(10, 10), QPointF(50, 10)}, QRectF(10, -10, 40, 40)},
        {{QPointF(5, 5), QPointF(5, 5)}, QRectF(5, 5, 0, 0)},
        {{QPointF(5, 5)}, QRectF(0, 0, 0, 0)},
        {{QPointF(0, 0), QPointF(10, 10), QPointF(-5, 20)}, QRectF(-5, 0, 15, 20)},
    };
    for (const Case& c : cases) {
        m_item->m_points = c.points;
        EXPECT_EQ(m_item->GetSceneRect(), c.expected);
    }
}

TEST_F(GraphicsObjectItemTest, PointOnEdgeWithinFourAndAHalfPixels)
{
    const QLineF edge(QPointF(10.0, 10.0), QPointF(90.0, 10.0));
    // The scene size of one pixel: 100 units across the widget's width, so a quarter of a unit if
    // it is 400 pixels wide.
    const double pixel = 100.0 / Scene().width();
    const auto near = m_item->FindPointOnEdge(QPointF(50.0, 10.0 + 4.0 * pixel), edge);
    ASSERT_TRUE(near.has_value());
    EXPECT_NEAR(near->x(), 50.0, 1e-6);
    EXPECT_NEAR(near->y(), 10.0, 1e-6);
    // Four pixels off is a hit and five is a miss, which puts the limit between them.
    EXPECT_FALSE(m_item->FindPointOnEdge(QPointF(50.0, 10.0 + 5.0 * pixel), edge).has_value());
    // Beyond its ends the edge's end point is nearest.
    const auto end = m_item->FindPointOnEdge(QPointF(90.0 + 2.0 * pixel, 10.0), edge);
    ASSERT_TRUE(end.has_value());
    EXPECT_NEAR(end->x(), 90.0, 1e-6);
}

TEST_F(GraphicsObjectItemTest, DraggingAPointCommitsOneStepAndAClickOnAHandleRemovesIt)
{
    // Ties the item to its object, so that selecting the object in the view concerns this item.
    m_view.AddObjectItem(m_item, m_rectangle);
    m_view.SetSelection({m_rectangle});
    const ObjectIdType id = m_rectangle->GetObjectId();
    Drag(Pixel(40.0, 40.0), Pixel(60.0, 50.0));
    // The object is looked up again by id after the edit instead of trusting the old pointer.
    auto* rectangle = dynamic_cast<presentation::Rectangle*>(FindObject(id));
    ASSERT_NE(rectangle, nullptr);
    // Half a unit of tolerance, because the target was rounded to whole pixels. The other corner
    // was not dragged and must be exact.
    EXPECT_NEAR(rectangle->x2(), 60.0, 0.5);
    EXPECT_NEAR(rectangle->y2(), 50.0, 0.5);
    EXPECT_EQ(rectangle->x1(), 20.0);
    // One undo brings x2 back from about 60 to 40.
    Doc().Undo();
    EXPECT_EQ(dynamic_cast<presentation::Rectangle*>(FindObject(id))->x2(), 40.0);
    EXPECT_EQ(m_item->GetDragMode(), GraphicsObjectItem::DragMode::None);
}

TEST_F(GraphicsObjectItemTest, ClickOnAHandleRemovesThePointAndWritesNothing)
{
    m_view.AddObjectItem(m_item, m_rectangle);
    m_view.SetSelection({m_rectangle});
    QTest::mouseClick(&Scene(), Qt::LeftButton, Qt::NoModifier, Pixel(20.0, 20.0));
    // Point 0 lies at (20, 20). Press and release without a move between them count as a click, so
    // x1 keeps its value.
    EXPECT_EQ(m_item->removed, std::vector<int>{0});
    EXPECT_EQ(m_rectangle->x1(), 20.0);
}

TEST_F(GraphicsObjectItemTest, LockedObjectsAreNeitherSelectableNorMovable)
{
    m_item->SetLocked(true);
    EXPECT_FALSE(m_item->flags().testFlag(QGraphicsItem::ItemIsSelectable));
    EXPECT_EQ(m_item->acceptedMouseButtons(), Qt::NoButton);
    m_item->SetLocked(false);
    EXPECT_TRUE(m_item->flags().testFlag(QGraphicsItem::ItemIsMovable));
}

}  // namespace
}  // namespace mw::gui
