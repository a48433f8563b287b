#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/document/Document.h"
#include "gui/graphics/EllipseGraphicsItem.h"
#include "gui/graphics/LineGraphicsItem.h"
#include "gui/graphics/PolygonGraphicsItem.h"
#include "gui/graphics/RectangleGraphicsItem.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/views/SceneWidget.h"
#include "presentation/graphics/Ellipse.h"
#include "presentation/graphics/Line.h"
#include "presentation/graphics/Polygon.h"
#include "presentation/graphics/Rectangle.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using test::TestGraphicalView;

using test::CheckText;

using test::SendMouse;

/// The figures of a path that enclose an area (the flat ends of a line are bare strokes).
QList<QPolygonF> AreaFigures(const QPainterPath& path)
{
    QList<QPolygonF> figures;
    for (const QPolygonF& figure : path.toSubpathPolygons()) {
        const QRectF bounds = figure.boundingRect();
        if (bounds.width() > 1e-6 && bounds.height() > 1e-6) {
            figures.append(figure);
        }
    }
    return figures;
}

class DrawingItemsTest : public test::GuiTest {
protected:
    DrawingItemsTest()
    {
        m_view.resize(420, 420);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
        Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
        Scene().SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }

    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    QPoint Pixel(double x, double y) { return Scene().MapFromScene(QPointF(x, y)); }
    /// Scene units per device pixel.
    double Unit() const { return 1.0 / m_view.GetSceneWidget().GetTransform().m11(); }
    QRectF DeviceBounds(const QPainterPath& path) { return Scene().GetTransform().map(path).boundingRect(); }
    void Click(const QPoint& pos)
    {
        SendMouse(Scene(), QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        SendMouse(Scene(), QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    }
    void Drag(const QPoint& from, const QPoint& to)
    {
        SendMouse(Scene(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(Scene(), QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        SendMouse(Scene(), QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    /// A line item of the view's scene, without object.
    LineGraphicsItem& AddLine(const QLineF& line)
    {
        auto* item = new LineGraphicsItem(line, QPen(Qt::NoPen), QBrush(Qt::black), &Scene(), nullptr);
        m_view.GetScene().addItem(item);
        return *item;
    }
    /// Rebuilds the view and selects the object alone.
    void ShowSelected(domain::Object* object)
    {
        m_view.Refresh();
        m_view.SetSelection({object});
    }
    std::string LastStep() const { return History().GetHead().GetMessage(); }

    TestGraphicalView m_view{1};
};

TEST_F(DrawingItemsTest, ShortLinesShrinkTheirHeadsButHitWithTheFullHead)
{
    // Ten pixels long, heads of 10 by 2 x 5 pixels: drawn at half length and half thickness.
    LineGraphicsItem& line = AddLine(QLineF(QPointF(20.0, 50.0), QPointF(20.0 + 10.0 * Unit(), 50.0)));
    line.SetHeadLength(10.0);
    line.SetHeadThickness(5.0);
    line.SetStartType(presentation::Line::ARROW);
    line.SetEndType(presentation::Line::ARROW);
    EXPECT_NEAR(DeviceBounds(line.GetPath()).height(), 5.0, 1e-6);
    EXPECT_NEAR(DeviceBounds(line.GetPath()).width(), 10.0, 1e-6);
    // The hit area keeps the full thickness, and ends at least 5 pixels wide.
    EXPECT_NEAR(DeviceBounds(line.GetHitPath()).height(), 10.0, 1e-6);
    line.SetStartType(presentation::Line::FLAT);
    line.SetEndType(presentation::Line::FLAT);
    EXPECT_NEAR(DeviceBounds(line.GetHitPath()).height(), 5.0, 1e-6);
    EXPECT_NEAR(DeviceBounds(line.GetPath()).height(), 1.0, 1e-6);
}

TEST_F(DrawingItemsTest, ArrowWithoutHeadLengthEndsFlat)
{
    LineGraphicsItem& arrow = AddLine(QLineF(QPointF(20.0, 50.0), QPointF(80.0, 30.0)));
    arrow.SetStartWidth(6.0);
    arrow.SetEndWidth(6.0);
    arrow.SetHeadLength(0.0);
    arrow.SetEndType(presentation::Line::ARROW);
    LineGraphicsItem& flat = AddLine(arrow.GetLine());
    flat.SetStartWidth(6.0);
    flat.SetEndWidth(6.0);
    flat.SetHeadLength(0.0);
    for (const QPainterPath* path : {&arrow.GetPath(), &arrow.GetHitPath()}) {
        for (int i = 0; i < path->elementCount(); ++i) {
            ASSERT_TRUE(std::isfinite(path->elementAt(i).x) && std::isfinite(path->elementAt(i).y));
        }
    }
    EXPECT_EQ(arrow.GetPath(), flat.GetPath());
    EXPECT_EQ(arrow.GetHitPath(), flat.GetHitPath());
    EXPECT_TRUE(arrow.boundingRect().isValid());
}

TEST_F(DrawingItemsTest, DashesCoverOnlyTheVisibleStretch)
{
    // Both ends outside the view: the dashes run from the left edge to the right edge.
    LineGraphicsItem& across = AddLine(QLineF(QPointF(-100.0, 50.0), QPointF(200.0, 50.0)));
    across.SetStartWidth(4.0);
    across.SetEndWidth(4.0);
    across.SetLineStyle(Qt::DashLine);
    EXPECT_EQ(across.GetDashPattern(), (std::vector<double>{3, 1}));
    const QList<QPolygonF> dashes = AreaFigures(across.GetPath());
    ASSERT_GT(dashes.size(), 5);
    // The first dash starts at the left edge; all but the last, which runs on to the end
    // beyond the view, end inside it.
    EXPECT_NEAR(dashes.front().boundingRect().left(), 0.0, 1e-6);
    for (qsizetype i = 0; i + 1 < dashes.size(); ++i) {
        EXPECT_GE(dashes[i].boundingRect().left(), -1e-6);
        EXPECT_LE(dashes[i].boundingRect().right(), 100.0 + 1e-6);
    }
    EXPECT_GT(dashes.back().boundingRect().right(), 100.0 - 12.0 * Unit());
    // Three widths of dash, one of gap.
    EXPECT_NEAR(dashes.front().boundingRect().width() / Unit(), 12.0, 1e-6);
    EXPECT_NEAR((dashes[1].boundingRect().left() - dashes[0].boundingRect().right()) / Unit(), 4.0, 1e-6);

    // A line that does not cross the view gets no dashes at all.
    LineGraphicsItem& outside = AddLine(QLineF(QPointF(-100.0, 300.0), QPointF(200.0, 300.0)));
    outside.SetStartWidth(4.0);
    outside.SetEndWidth(4.0);
    outside.SetLineStyle(Qt::DotLine);
    EXPECT_TRUE(AreaFigures(outside.GetPath()).empty());

    // A hairline still dashes, in steps of at least a pixel.
    LineGraphicsItem& hairline = AddLine(QLineF(QPointF(10.0, 20.0), QPointF(90.0, 20.0)));
    hairline.SetStartWidth(0.0);
    hairline.SetEndWidth(0.0);
    hairline.SetLineStyle(Qt::DashDotLine);
    EXPECT_GT(hairline.GetPath().elementCount(), 10);
}

TEST_F(DrawingItemsTest, PointIndicesOutsideTheFigureFailTheirCheck)
{
    LineGraphicsItem& line = AddLine(QLineF(QPointF(0.0, 0.0), QPointF(1.0, 1.0)));
    RectangleGraphicsItem rectangle(QRectF(0.0, 0.0, 1.0, 1.0), &Scene(), nullptr);
    EllipseGraphicsItem ellipse(QRectF(0.0, 0.0, 1.0, 1.0), &Scene(), nullptr);
    const std::function<void()> calls[] = {
        [&] { line.GetPoint(2); },
        [&] { line.MovePoint(-1, QPointF(), QPoint()); },
        [&] { rectangle.GetPoint(4); },
        [&] { ellipse.MovePoint(4, QPointF(), QPoint()); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(CheckText(call), "false");
    }
    EXPECT_EQ(CheckText([&] { line.CommitMove(); }), "m_lineObject");
    EXPECT_EQ(CheckText([&] { rectangle.CommitMove(); }), "m_rectangle");
    EXPECT_EQ(CheckText([&] { ellipse.CommitMove(); }), "m_ellipse");
}

/// (x1, y1) to (x2, y2) of a rectangle or ellipse, unnormalised.
QRectF Corners(const domain::Object* object)
{
    if (const auto* rectangle = dynamic_cast<const presentation::Rectangle*>(object)) {
        return QRectF(QPointF(rectangle->x1(), rectangle->y1()), QPointF(rectangle->x2(), rectangle->y2()));
    }
    const auto& ellipse = dynamic_cast<const presentation::Ellipse&>(*object);
    return QRectF(QPointF(ellipse.x1(), ellipse.y1()), QPointF(ellipse.x2(), ellipse.y2()));
}

TEST_F(DrawingItemsTest, CornerDraggedAcrossTheOppositeOneKeepsTheOrderOfCorners)
{
    using Make = std::function<domain::Object*(presentation::ViewSettings&)>;
    const Make makers[] = {
        [](auto& s) { return new presentation::Rectangle(20.0, 20.0, 40.0, 40.0, s); },
        [](auto& s) { return new presentation::Ellipse(20.0, 20.0, 40.0, 40.0, s); },
    };
    for (const Make& make : makers) {
        domain::Object* object = nullptr;
        InTransaction([&] { object = domain::AnnounceCreated(make(*m_view.GetViewSettings())); });
        const ObjectIdType id = object->GetObjectId();
        ShowSelected(object);
        Drag(Pixel(20.0, 20.0), Pixel(60.0, 70.0));
        EXPECT_EQ(LastStep(), "Move objects");
        const QRectF moved = Corners(FindObject(id));
        EXPECT_NEAR(moved.left(), 60.0, 0.5);
        EXPECT_NEAR(moved.top(), 70.0, 0.5);
        EXPECT_EQ(moved.right(), 40.0);
        EXPECT_EQ(moved.bottom(), 40.0);
        Doc().Undo();
        EXPECT_EQ(Corners(FindObject(id)).left(), 20.0);
        InTransaction([&] { FindObject(id)->Destroy(); });
    }
}

TEST_F(DrawingItemsTest, LineEndDragWritesOnlyThatEnd)
{
    presentation::Line* line = nullptr;
    InTransaction([&] {
        line = domain::AnnounceCreated(new presentation::Line(20.0, 20.0, 60.0, 60.0, *m_view.GetViewSettings()));
    });
    const ObjectIdType id = line->GetObjectId();
    ShowSelected(line);
    auto* item = dynamic_cast<LineGraphicsItem*>(m_view.GetObjectItem(line));
    ASSERT_NE(item, nullptr);
    Drag(Pixel(60.0, 60.0), Pixel(80.0, 30.0));
    line = dynamic_cast<presentation::Line*>(FindObject(id));
    EXPECT_NEAR(line->x2(), 80.0, 0.5);
    EXPECT_NEAR(line->y2(), 30.0, 0.5);
    EXPECT_EQ(line->x1(), 20.0);
    EXPECT_EQ(LastStep(), "Move objects");
}

TEST_F(DrawingItemsTest, PolygonClickNearAnEdgeInsertsAPointAndOnAHandleDeletesOne)
{
    presentation::Polygon* polygon = nullptr;
    InTransaction([&] {
        polygon = domain::AnnounceCreated(new presentation::Polygon(
            {{20.0, 20.0}, {60.0, 20.0}, {60.0, 60.0}, {20.0, 60.0}}, *m_view.GetViewSettings()));
    });
    const ObjectIdType id = polygon->GetObjectId();
    ShowSelected(polygon);
    auto* item = dynamic_cast<PolygonGraphicsItem*>(m_view.GetObjectItem(polygon));
    ASSERT_NE(item, nullptr);

    // Three pixels off the top edge a marker offers a new point at index 1.
    const QPoint nearEdge = Pixel(40.0, 20.0) + QPoint(0, 3);
    SendMouse(Scene(), QEvent::MouseMove, nearEdge, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(item->GetInsertIndex(), 1);
    EXPECT_NEAR(item->GetInsertPoint().y(), 20.0, 1e-9);
    // A click there inserts the point and writes it, although the pointer did not move.
    Click(nearEdge);
    EXPECT_EQ(LastStep(), "Move objects");
    polygon = dynamic_cast<presentation::Polygon*>(FindObject(id));
    ASSERT_EQ(polygon->points().size(), 5U);
    EXPECT_NEAR(polygon->points()[1].x, 40.0, 0.5);
    EXPECT_NEAR(polygon->points()[1].y, 20.0, 1e-9);

    // A click on a handle of the selected polygon deletes that point.
    ShowSelected(polygon);
    Click(Pixel(60.0, 60.0));
    EXPECT_EQ(LastStep(), "Delete polygon point");
    polygon = dynamic_cast<presentation::Polygon*>(FindObject(id));
    ASSERT_EQ(polygon->points().size(), 4U);
    EXPECT_EQ(polygon->points()[3], (geometry::Point{20.0, 60.0}));

    // Inside and near the outline the polygon is hit; a little farther out it is not.
    ShowSelected(polygon);
    item = dynamic_cast<PolygonGraphicsItem*>(m_view.GetObjectItem(polygon));
    EXPECT_TRUE(item->contains(QPointF(30.0, 30.0)));
    EXPECT_TRUE(item->contains(QPointF(30.0, 20.0 - 4.0 * Unit())));
    EXPECT_FALSE(item->contains(QPointF(30.0, 20.0 - 6.0 * Unit())));
}

TEST_F(DrawingItemsTest, ShowingAndHidingByClassActsOnWhatTheSelectionPresents)
{
    std::vector<domain::Object*> rectangles;
    presentation::Ellipse* ellipse = nullptr;
    InTransaction([&] {
        for (int i = 0; i < 2; ++i) {
            rectangles.push_back(domain::AnnounceCreated(
                new presentation::Rectangle(10.0 * i, 0.0, 10.0 * i + 5.0, 5.0, *m_view.GetViewSettings())));
        }
        ellipse = domain::AnnounceCreated(new presentation::Ellipse(0.0, 50.0, 5.0, 55.0, *m_view.GetViewSettings()));
    });
    const auto visible = [](domain::Object* object) {
        return dynamic_cast<presentation::GraphicsObject&>(*object).visible();
    };
    // Without a selection, in a view that sets neither location nor filter, nothing is in scope.
    const std::string before = LastStep();
    m_view.HideObjectsOfClass(presentation::Rectangle::GetStaticClassId());
    EXPECT_EQ(LastStep(), before);
    EXPECT_TRUE(visible(rectangles[0]));

    // The project presents every object: all rectangles go, in one step, the ellipse stays.
    m_view.SetSelection({&Project()});
    m_view.HideObjectsOfClass(presentation::Rectangle::GetStaticClassId());
    EXPECT_EQ(LastStep(), "Hide objects");
    EXPECT_FALSE(visible(rectangles[0]));
    EXPECT_FALSE(visible(rectangles[1]));
    EXPECT_TRUE(visible(ellipse));
    m_view.Refresh();
    EXPECT_EQ(m_view.GetObjectItem(rectangles[1]), nullptr);
    m_view.SetSelection({&Project()});
    m_view.ShowObjectsOfClass(presentation::Rectangle::GetStaticClassId());
    EXPECT_EQ(LastStep(), "Show objects");
    EXPECT_TRUE(visible(rectangles[1]));
}

}  // namespace
}  // namespace mw::gui
