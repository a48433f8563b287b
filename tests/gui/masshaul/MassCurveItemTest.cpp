#include <cmath>

#include <QImage>
#include <QLineF>

#include <gtest/gtest.h>

#include "MassCurveTestFixture.h"
#include "gui/graphics/LabelItem.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

class MassCurveItemTest : public test::MassCurveTest {
protected:
    /// An item of the given scene points in the shown view's scene, beside the view's own.
    MassCurveItem& AddItem(const std::vector<QPointF>& points)
    {
        auto* item = new MassCurveItem(*m_view, *curve, points);
        m_view->GetScene().addItem(item);
        return *item;
    }

    /// The scene point `pixels` device pixels above the scene point.
    QPointF Above(const QPointF& point, double pixels) const
    {
        return ToScene(ToPixel(point) - QPointF(0.0, pixels));
    }
};

TEST_F(MassCurveItemTest, NearestPointIsFoundInDevicePixelsWithinOneHundred)
{
    ShowView();
    // The view stretches x (1 unit over about 780 pixels) far more than y (2 units over
    // about 580): the nearest point of the sloped segment differs from the one in scene units.
    const std::vector<QPointF> points = {{0.1, 0.0}, {0.3, -0.5}, {0.3, -0.5}, {0.9, -0.5}};
    const MassCurveItem& item = AddItem(points);

    const QPointF a = ToPixel(points[0]);
    const QPointF b = ToPixel(points[1]);
    struct Case {
        const char* name;
        QPointF pixel;
        std::optional<QPointF> expectedPixel;
    };
    const QPointF along = (b - a) / QLineF(a, b).length();
    const QPointF normal(along.y(), -along.x());
    const QPointF middle = (a + b) / 2.0;
    const QPointF flat = ToPixel({0.6, -0.5});
    const Case cases[] = {
        {"on the sloped segment", middle, middle},
        {"40 pixels off the sloped segment", middle + 40.0 * normal, middle},
        {"99 pixels above the flat part", flat - QPointF(0.0, 99.0), flat},
        {"100 pixels above the flat part", flat - QPointF(0.0, 100.0), std::nullopt},
        {"past the end, 60 and 60 pixels", ToPixel(points[3]) + QPointF(60.0, -60.0), ToPixel(points[3])},
        {"past the end, 80 and 80 pixels", ToPixel(points[3]) + QPointF(80.0, -80.0), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QPointF> found = item.FindNearestPoint(ToScene(c.pixel));
        ASSERT_EQ(found.has_value(), c.expectedPixel.has_value()) << c.name;
        if (found) {
            const QPointF pixel = ToPixel(*found);
            EXPECT_NEAR(pixel.x(), c.expectedPixel->x(), 1e-6) << c.name;
            EXPECT_NEAR(pixel.y(), c.expectedPixel->y(), 1e-6) << c.name;
        }
    }
}

TEST_F(MassCurveItemTest, FewerThanTwoPointsDrawOnlyTheTriangleAndShowNothing)
{
    ShowView();
    MassCurveItem& single = AddItem({{0.4, -0.8}});
    EXPECT_TRUE(single.GetLinePath().isEmpty());
    const QPolygonF triangle = single.GetFillPath().toFillPolygon();
    ASSERT_EQ(triangle.size(), 4);
    EXPECT_EQ(triangle[0], QPointF(0.0, 0.0));
    EXPECT_EQ(triangle[1], QPointF(0.4, -0.8));
    EXPECT_EQ(triangle[2], QPointF(1.0, 0.0));
    EXPECT_FALSE(single.FindNearestPoint({0.4, -0.8}));
    single.ShowCursorInfo({0.4, -0.8});
    EXPECT_EQ(single.GetCursorLabel(), nullptr);
    EXPECT_EQ(single.GetCursorCross(), nullptr);
    EXPECT_EQ(single.GetRect(), QRectF(0.0, -1.0, 1.0, 2.0));
}

TEST_F(MassCurveItemTest, StationTextNamesEachLocationAtTheCoordinateEscaped)
{
    StackSideOnMain("Main <A&B>");
    ShowView();
    const MassCurveItem& item = Curve();
    struct Case {
        double x;
        QString text;
    };
    const double sideStart = m_view->GetLocationAxis()->GetSpans()[0].fraction;
    const double sideEnd = sideStart + m_view->GetLocationAxis()->GetSpans()[1].fraction;
    const double inside = (sideStart + sideEnd) / 2.0;
    const Case cases[] = {
        {sideStart / 2.0, QStringLiteral("<b>Main &lt;A&amp;B&gt;</b><br>Station: 100")},
        {inside, QStringLiteral("<b>Main &lt;A&amp;B&gt;</b>: Station: 300;<br><b>Side</b>: Station: 300")},
        {1.5, QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(item.MakeStationText({c.x, 0.0}), c.text) << c.x;
    }
}

TEST_F(MassCurveItemTest, CursorInfoShowsStationAndAmountAtTheNearestPointAndGoesAway)
{
    NewTask(cut, 100.0, 200.0, 1000.0);
    InTransaction([&] { curve->unit.Set("m<sup>3</sup>"); });
    ShowView();
    MassCurveItem& item = Curve();

    item.ShowCursorInfo(Above({0.5, -1.0}, 20.0));
    ASSERT_NE(item.GetCursorLabel(), nullptr);
    ASSERT_NE(item.GetCursorCross(), nullptr);
    EXPECT_EQ(item.GetCursorLabel()->GetText(),
              QStringLiteral("<b>Road</b><br>Station: 500<br>Amount: 1000 m&lt;sup&gt;3&lt;/sup&gt;"));
    EXPECT_NEAR(item.GetCursorCross()->GetPosition().x(), 0.5, 1e-9);
    EXPECT_NEAR(item.GetCursorCross()->GetPosition().y(), -1.0, 1e-9);
    EXPECT_NEAR(item.GetCursorLabel()->GetAnchor().x(), 0.5, 1e-9);
    EXPECT_EQ(item.GetCursorLabel()->scene(), &m_view->GetScene());

    // Halfway up the rise, at station 150.
    item.ShowCursorInfo({0.15, -0.5});
    EXPECT_EQ(item.GetCursorLabel()->GetText(),
              QStringLiteral("<b>Road</b><br>Station: 150<br>Amount: 500 m&lt;sup&gt;3&lt;/sup&gt;"));
    EXPECT_EQ(ItemsOf<LabelItem>().size(), 1u);

    // Far below the curve nothing is near: the read-out leaves the scene.
    item.ShowCursorInfo({0.6, 1.0});
    EXPECT_EQ(item.GetCursorLabel(), nullptr);
    EXPECT_EQ(item.GetCursorCross(), nullptr);
    EXPECT_TRUE(ItemsOf<LabelItem>().empty());
    EXPECT_TRUE(ItemsOf<CrossItem>().empty());

    item.ShowCursorInfo({0.6, -1.0});
    item.HideCursorInfo();
    EXPECT_TRUE(ItemsOf<LabelItem>().empty());
    EXPECT_TRUE(ItemsOf<CrossItem>().empty());
}

TEST_F(MassCurveItemTest, AFlatCurveReadsZeroAndOffTheAxisGivesNoStationText)
{
    ShowView();
    MassCurveItem& item = Curve();
    ASSERT_EQ(item.GetPoints().size(), 2u);
    item.ShowCursorInfo({0.3, 0.0});
    ASSERT_NE(item.GetCursorLabel(), nullptr);
    EXPECT_EQ(item.GetCursorLabel()->GetText(), QStringLiteral("<b>Road</b><br>Station: 300<br>Amount: 0 m3"));
    // At x 1 the axis has ended: the text starts with the amount.
    item.ShowCursorInfo({1.0, 0.0});
    ASSERT_NE(item.GetCursorLabel(), nullptr);
    EXPECT_EQ(item.GetCursorLabel()->GetText(), QStringLiteral("<br>Amount: 0 m3"));
}

TEST_F(MassCurveItemTest, ValueAtInterpolatesBetweenTheFirstPairAroundX)
{
    ShowView();
    const MassCurveItem& item = AddItem({{0.0, 0.0}, {0.5, -1.0}, {0.5, -0.4}, {1.0, 0.6}});
    struct Case {
        double x;
        double y;
    };
    // At 0.5 the first pair ends there; beyond the last point there is no pair.
    const Case cases[] = {{0.0, 0.0}, {0.25, -0.5}, {0.5, -1.0}, {0.75, 0.1}, {1.0, 0.6}, {1.2, 0.0}, {-0.1, 0.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(item.GetValueAt(c.x), c.y, 1e-12) << c.x;
    }
    EXPECT_EQ(AddItem({{0.5, -1.0}}).GetValueAt(0.5), 0.0);
}

TEST_F(MassCurveItemTest, PaintsTheAreaBetweenCurveAndZeroLineAndTheCurveOverIt)
{
    // A curve without a colour of its own gets a random one, which depends on what ran before;
    // a light one would hide the pen against the fill.
    InTransaction([&] { curve->SetProperty("color", serialization::Color(0xFF206040u)); });
    NewTask(cut, 0.0, 500.0, 1000.0);
    NewTask(fill, 500.0, 1000.0, 2000.0);
    ShowView();
    const MassCurveItem& item = Curve();
    EXPECT_TRUE(item.flags().testFlag(QGraphicsItem::ItemIsSelectable));
    EXPECT_EQ(item.GetPen().color().alphaF(), 0.8f);
    EXPECT_EQ(item.GetBrush().color().alphaF(), 0.4f);
    // Cut up to 1000 at 500, then fill down to -1000: the curve crosses 0 at station 750.
    EXPECT_NEAR(CurveAt(500.0), -1.0, 1e-9);
    EXPECT_NEAR(CurveAt(750.0), 0.0, 1e-9);
    EXPECT_NEAR(CurveAt(1000.0), 1.0, 1e-9);

    QImage image = m_view->GetSceneWidget().grab().toImage();
    const QColor background = image.pixelColor(ToPixel({0.25, 0.5}).toPoint());
    // Inside the filled area on both sides of the zero line, and outside it.
    const QColor aboveInside = image.pixelColor(ToPixel({0.5, -0.3}).toPoint());
    const QColor belowInside = image.pixelColor(ToPixel({0.95, 0.3}).toPoint());
    const QColor aboveOutside = image.pixelColor(ToPixel({0.25, -0.9}).toPoint());
    EXPECT_NE(aboveInside, background);
    EXPECT_EQ(belowInside, aboveInside);
    EXPECT_EQ(aboveOutside, background);
    // The pen over the area at the top of the curve is darker than the fill.
    const QColor top = image.pixelColor(ToPixel({0.5, -1.0}).toPoint());
    EXPECT_LT(top.lightness(), aboveInside.lightness());
}

}  // namespace
}  // namespace mw::gui
