/*
 * Checks how SceneWidget maps a scene rectangle onto its pixels, and how zooming, panning,
 * flipping, mouse input, cursors and painting follow that mapping. The fixture pairs a 200 x 100
 * pixel widget with a 1000 x 500 scene rectangle, so one pixel is 5 scene units both ways and
 * expected values can be worked out by hand. Events go to the widget through sendEvent, which
 * returns once they are handled, so results can be read on the next line. The paint tests build
 * their own widgets and render them into images or collect the regions of paint events.
 */
#include <cmath>
#include <memory>
#include <string>

#include <QApplication>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

/// Counts the mouse events that reach the scene, by type.
class RecordingScene : public QGraphicsScene {
public:
    int presses = 0;
    int doubleClicks = 0;
    QPointF lastScenePos;

protected:
    // Counts first and then hands the event on, so items still get their usual press handling.
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++presses;
        lastScenePos = event->scenePos();
        QGraphicsScene::mousePressEvent(event);
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override
    {
        ++doubleClicks;
        QGraphicsScene::mouseDoubleClickEvent(event);
    }
};

/// A white rectangle that draws no selection marks of its own.
class PlainRectItem : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    // The base class would draw a dashed frame around a selected item, which could be taken for
    // the widget's own outline.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->fillRect(rect(), Qt::white);
    }
};

class SceneWidgetTest : public ::testing::Test {
protected:
    SceneWidgetTest() : widget(scene, nullptr)
    {
        widget.resize(200, 100);
        widget.SetSceneRect(QRectF(0, 0, 1000, 500));
    }

    // Sends one wheel event with the delta on the vertical axis whatever the modifiers, so a turn
    // to horizontal panning is the widget's doing. A delta of 120 is one notch of a usual wheel.
    void Wheel(int delta, Qt::KeyboardModifiers modifiers, const QPointF& position = QPointF(50, 50))
    {
        QWheelEvent event(position, widget.mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }

    static void ExpectRect(const QRectF& actual, const QRectF& expected)
    {
        EXPECT_NEAR(actual.x(), expected.x(), 1e-6);
        EXPECT_NEAR(actual.y(), expected.y(), 1e-6);
        EXPECT_NEAR(actual.width(), expected.width(), 1e-6);
        EXPECT_NEAR(actual.height(), expected.height(), 1e-6);
    }

    // Declared before the widget that is constructed with it; members are destroyed in reverse
    // order, so the scene outlives the widget.
    RecordingScene scene;
    SceneWidget widget;
};

TEST_F(SceneWidgetTest, TheFirstSceneRectFillsTheWidgetAndALaterOneDoesNotMoveIt)
{
    ExpectRect(widget.GetViewRect(), QRectF(0, 0, 1000, 500));
    // 1000 / 5 = 200 and 500 / 5 = 100, so the far corner maps to one past the last pixel, (199,
    // 99).
    EXPECT_EQ(widget.MapFromScene(QPointF(1000, 500)), QPoint(200, 100));
    EXPECT_EQ(widget.MapFromScene(QPointF(500, 250)), QPoint(100, 50));
    widget.SetSceneRect(QRectF(-10, -10, 50, 50));
    ExpectRect(widget.GetViewRect(), QRectF(0, 0, 1000, 500));
}

TEST_F(SceneWidgetTest, EmptyAndUnchangedRectsChangeNothing)
{
    QSignalSpy spy(&widget, &SceneWidget::TransformationChanged);
    // Zero width, zero height, a negative width and the rectangle already shown: each has to be
    // ignored without a signal.
    for (const QRectF& rect : {QRectF(0, 0, 0, 10), QRectF(0, 0, 10, 0), QRectF(0, 0, -5, 10), QRectF(0, 0, 1000, 500)}) {
        widget.SetViewRect(rect);
    }
    EXPECT_EQ(spy.count(), 0);
    ExpectRect(widget.GetViewRect(), QRectF(0, 0, 1000, 500));
}

TEST_F(SceneWidgetTest, TheViewRectStaysInsideTheMaximumAndAboveTheMinimum)
{
    widget.SetMaximumRect(QRectF(0, 0, 1000, 500));
    // The right edge would be 1200 and the bottom 700, both 200 past the maximum, so the rectangle
    // slides back and keeps its size.
    widget.SetViewRect(QRectF(900, 400, 300, 300));
    ExpectRect(widget.GetViewRect(), QRectF(700, 200, 300, 300));
    // Sliding is not enough here: the width is cut from 5000 to 1000, while the height of 100 fits
    // and stays.
    widget.SetViewRect(QRectF(-500, 0, 5000, 100));
    ExpectRect(widget.GetViewRect(), QRectF(0, 0, 1000, 100));
    const double minimum = widget.GetMinimumSize().width();
    widget.SetViewRect(QRectF(10, 10, minimum / 4, 1));
    // The tolerance is absolute, so it must lie far below the minimum to tell that width from the
    // quarter of it that was asked for.
    EXPECT_NEAR(widget.GetViewRect().width(), minimum, 1e-18);
    EXPECT_GE(widget.GetViewRect().height(), 1.0);
}

TEST_F(SceneWidgetTest, ANarrowRectOnAFixedAxisFailsItsCheck)
{
    widget.m_horizontallyZoomable = false;
    try {
        // The width is too narrow, and with horizontal zoom off it is not widened to the minimum;
        // the check throws with the text of its condition as the message.
        widget.SetViewRect(QRectF(0, 0, 1e-12, 10));
        FAIL() << "no check failed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "m_horizontallyZoomable");
    }
}

TEST_F(SceneWidgetTest, KeepingTheAspectRatioRefitsOnResizeWithTheSameDiagonal)
{
    // A hidden widget gets its resize event only once it is shown, so without this the resize
    // below would not refit the view at once.
    widget.show();
    widget.SetViewRect(QRectF(0, 0, 400, 300));
    widget.SetKeepAspectRatio(true);
    const QRectF fitted = widget.GetViewRect();
    // The diagonal of 400 x 300 is 500. At the widget's ratio of 2 that gives about 447.2 x 223.6
    // around the old centre (200, 150); the square widget below gives about 353.6 x 353.6.
    EXPECT_NEAR(fitted.width() / fitted.height(), 2.0, 1e-9);
    EXPECT_NEAR(std::hypot(fitted.width(), fitted.height()), 500.0, 1e-9);
    EXPECT_NEAR(fitted.center().x(), 200.0, 1e-9);
    widget.resize(100, 100);
    const QRectF square = widget.GetViewRect();
    EXPECT_NEAR(square.width(), square.height(), 1e-9);
    EXPECT_NEAR(std::hypot(square.width(), square.height()), 500.0, 1e-9);
    EXPECT_NEAR(square.center().y(), 150.0, 1e-9);
}

TEST_F(SceneWidgetTest, ZoomAndPanRespectTheAxisSwitches)
{
    widget.m_verticallyZoomable = false;
    // With vertical zoom off, only x and width are taken from the rectangle.
    widget.ZoomToRect(QRectF(100, 100, 200, 50));
    ExpectRect(widget.GetViewRect(), QRectF(100, 0, 200, 500));
    widget.m_verticallyPannable = false;
    widget.Pan(QPointF(10, 10));
    ExpectRect(widget.GetViewRect(), QRectF(110, 0, 200, 500));
    EXPECT_NEAR(widget.GetZoom(), 5.0, 1e-9);
    // 210 is the middle of 110 to 310. Zoom 2 means a width of 1000 / 2 = 500, and keeping 210 in
    // the middle puts the left edge at 210 - 250 = -40, outside the scene rectangle.
    widget.SetZoom(QPointF(210, 0), 2.0);
    EXPECT_NEAR(widget.GetZoom(), 2.0, 1e-9);
    ExpectRect(widget.GetViewRect(), QRectF(-40, 0, 500, 500));
}

TEST_F(SceneWidgetTest, ZoomKeepsThePointUnderTheWidgetCentre)
{
    // The centre of the 200 x 100 widget's rectangle is pixel (99, 49), scene (495, 245).
    widget.Zoom(true, 2.0);
    // Distances from the fixed point are halved: 495 - 495 / 2 = 247.5 and 245 - 245 / 2 = 122.5.
    // Zooming out doubles them again and leads back to 0.
    ExpectRect(widget.GetViewRect(), QRectF(247.5, 122.5, 500, 250));
    widget.Zoom(false, 2.0);
    ExpectRect(widget.GetViewRect(), QRectF(0, 0, 1000, 500));
}

TEST_F(SceneWidgetTest, CtrlWheelZoomsAboutThePointUnderTheMouse)
{
    const QPointF mouse(50, 20);
    const QPointF under = widget.MapToScene(mouse.toPoint());
    Wheel(120, Qt::ControlModifier, mouse);
    EXPECT_NEAR(widget.GetViewRect().width(), 1000 / 1.3, 1e-6);
    const QPointF after = widget.MapToScene(mouse.toPoint());
    EXPECT_NEAR(after.x(), under.x(), 1e-6);
    EXPECT_NEAR(after.y(), under.y(), 1e-6);
    // Two notches in one event: the width returns to 1000 and does not grow to 1000 x 1.3 = 1300.
    Wheel(-240, Qt::ControlModifier, mouse);
    EXPECT_NEAR(widget.GetViewRect().width(), 1000, 1e-6);
}

TEST_F(SceneWidgetTest, SmallWheelDeltasAddUpAndKeepTheirDirection)
{
    // A high-resolution wheel: one notch in eight parts zooms in once, never out.
    for (int i = 0; i < 7; ++i) {
        // Seven parts add up to 105, short of the 120 of a full notch; the eighth reaches it.
        Wheel(15, Qt::ControlModifier);
        EXPECT_NEAR(widget.GetViewRect().width(), 1000, 1e-6) << i;
    }
    Wheel(15, Qt::ControlModifier);
    EXPECT_NEAR(widget.GetViewRect().width(), 1000 / 1.3, 1e-6);
    // A zero delta has no direction and must count neither as zooming in nor as zooming out.
    Wheel(0, Qt::ControlModifier);
    EXPECT_NEAR(widget.GetViewRect().width(), 1000 / 1.3, 1e-6);
    // A touchpad scroll pans by its share of a notch, in its own direction.
    const double top = widget.GetViewRect().top();
    Wheel(-12, Qt::NoModifier);
    // -12 is a tenth of a notch, and a whole notch pans a tenth of the view height, so the top
    // moves by a hundredth of it, about 3.8 of 384.6 units.
    EXPECT_NEAR(widget.GetViewRect().top(), top + 0.1 * 0.1 * widget.GetViewRect().height(), 1e-6);
}

TEST_F(SceneWidgetTest, ShiftWheelPansHorizontallyAndFollowsTheFlip)
{
    // With an empty maximum the view can run past the scene rectangle, here to x from 100 to 1100.
    widget.SetMaximumRect(QRectF());
    Wheel(-120, Qt::ShiftModifier);
    ExpectRect(widget.GetViewRect(), QRectF(100, 0, 1000, 500));
    widget.SetHorizontallyFlipped(true);
    // The same wheel turn now lowers x, since the flip has swapped left and right on the screen.
    // The plain wheel after it still pans down, by 500 / 10 = 50.
    Wheel(-120, Qt::ShiftModifier);
    ExpectRect(widget.GetViewRect(), QRectF(0, 0, 1000, 500));
    Wheel(-120, Qt::NoModifier);
    ExpectRect(widget.GetViewRect(), QRectF(0, 50, 1000, 500));
}

TEST_F(SceneWidgetTest, FlippingMirrorsTheMapping)
{
    widget.SetHorizontallyFlipped(true);
    EXPECT_EQ(widget.MapFromScene(QPointF(0, 0)), QPoint(200, 0));
    widget.SetVerticallyFlipped(true);
    EXPECT_EQ(widget.MapFromScene(QPointF(1000, 0)), QPoint(0, 100));
    // The inverse mapping has to undo both flips.
    const QPointF back = widget.MapToScene(QPoint(0, 100));
    EXPECT_NEAR(back.x(), 1000, 1e-9);
    EXPECT_NEAR(back.y(), 0, 1e-9);
}

TEST_F(SceneWidgetTest, OnlyLeftPressesButEveryDoubleClickReachTheScene)
{
    const QPointF position(100, 50);
    auto send = [&](QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent event(type, position, widget.mapToGlobal(position), button, button, Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    };
    send(QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(scene.presses, 0);
    send(QEvent::MouseButtonDblClick, Qt::RightButton);
    EXPECT_EQ(scene.doubleClicks, 1);
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    // Stops here if no press arrived, since lastScenePos would then still be its default (0, 0).
    ASSERT_EQ(scene.presses, 1);
    EXPECT_NEAR(scene.lastScenePos.x(), 500, 1e-9);
    EXPECT_NEAR(scene.lastScenePos.y(), 250, 1e-9);
    EXPECT_FALSE(widget.SendMousePress(nullptr));
}

TEST_F(SceneWidgetTest, ItemsAndCursorsAreFoundUnderTheMouse)
{
    auto* low = scene.addRect(QRectF(400, 200, 200, 100));
    auto* high = scene.addRect(QRectF(450, 225, 100, 50));
    high->setZValue(1);
    low->setCursor(Qt::CrossCursor);
    // Both rectangles cover scene point (500, 250) under this pixel, and the one with the higher z
    // value has to come first.
    const QList<QGraphicsItem*> items = widget.ItemsAt(QPoint(100, 50));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.front(), high);
    // The upper item has no cursor of its own, so the one of the item below it has to be found.
    widget.UpdateCursor(QPointF(500, 250));
    EXPECT_EQ(widget.cursor().shape(), Qt::CrossCursor);
    widget.SetOverrideCursor(QCursor(Qt::SizeAllCursor));
    EXPECT_EQ(widget.cursor().shape(), Qt::SizeAllCursor);
    widget.SetOverrideCursor(std::nullopt);
    widget.UpdateCursor(QPointF(10, 10));
    EXPECT_EQ(widget.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SceneWidgetTest, SelectedItemsAreOutlinedExceptWhilePrinting)
{
    auto* item = new PlainRectItem(QRectF(250, 125, 500, 250));
    scene.addItem(item);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    widget.SetItemSelected(*item, true);
    widget.SetBackgroundBrush(Qt::white);
    auto render = [&] {
        QImage image(200, 100, QImage::Format_ARGB32);
        // This grey is about 160, between the limits of 100 and 200 used below, so an unpainted
        // pixel passes neither for outline nor for white.
        image.fill(Qt::gray);
        widget.Render(&image);
        return image;
    };
    // The outline runs along the item's edge, at x = 50 from y = 25 to 75.
    const QImage outlined = render();
    int dark = 0;
    // Rows 30 to 69 keep clear of the corners. More than 5 dark pixels out of 40 are enough, so
    // the outline need not be solid.
    for (int y = 30; y < 70; ++y) {
        dark += qGray(outlined.pixel(50, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 5);
    widget.SetPrinting(true);
    const QImage printed = render();
    for (int y = 30; y < 70; ++y) {
        EXPECT_GT(qGray(printed.pixel(50, y)), 200) << y;
    }
}

/// Records the areas that paint events ask for.
class PaintRecordingWidget : public SceneWidget {
public:
    using SceneWidget::SceneWidget;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        SceneWidget::paintEvent(event);
    }
};

TEST(SceneWidgetPaintTest, SceneChangesRepaintOnlyTheirArea)
{
    QGraphicsScene scene;
    PaintRecordingWidget widget(scene, nullptr);
    widget.resize(200, 100);
    widget.SetSceneRect(QRectF(0, 0, 1000, 500));
    widget.show();
    QApplication::processEvents();
    // Drops the region of the first full paint, so that only the repaint after the change is
    // recorded.
    widget.painted = QRegion();
    scene.addRect(QRectF(900, 400, 50, 50));
    // QGraphicsScene reports changes from the event loop, and the repaint that follows may be
    // posted in turn, hence two rounds.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_FALSE(widget.painted.isEmpty());
    // The item covers 10 x 10 pixels from (900 / 5, 400 / 5) = (180, 80); the allowed square
    // leaves about two pixels around it for pen and rounding.
    EXPECT_TRUE(QRect(178, 78, 14, 14).contains(widget.painted.boundingRect())) << widget.painted.boundingRect().x()
                                                                                << "," << widget.painted.boundingRect().y();
}

/// A filled rectangle that counts its paints.
class CountingRectItem : public QGraphicsRectItem {
public:
    using QGraphicsRectItem::QGraphicsRectItem;
    int paints = 0;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        ++paints;
        QGraphicsRectItem::paint(painter, option, widget);
    }
};

/// A paint of part of the widget draws there what a paint of the whole widget draws, flipped
/// or not, and paints no item that lies away from that part.
TEST(SceneWidgetPaintTest, APartialPaintDrawsWhatTheWholePaintDrawsThere)
{
    struct Case {
        bool flipX;
        bool flipY;
        QRect area;
    };
    // Among the areas are a single row over the whole width and the last pixel alone, where an
    // exposed area rounded one pixel short would show.
    const Case cases[] = {
        {false, false, QRect(10, 10, 40, 30)},  {false, false, QRect(0, 0, 200, 1)}, {true, false, QRect(37, 5, 61, 83)},
        {false, true, QRect(150, 60, 50, 40)},  {true, true, QRect(3, 47, 7, 9)},    {false, false, QRect(199, 99, 1, 1)},
    };
    for (const Case& test : cases) {
        QGraphicsScene scene;
        SceneWidget widget(scene, nullptr);
        widget.resize(200, 100);
        widget.SetSceneRect(QRectF(0, 0, 1000, 500));
        // Fractional bounds put pixel edges between whole scene units: 977.3 / 200 is about 4.89
        // units a pixel.
        widget.SetViewRect(QRectF(13.7, 21.1, 977.3, 463.9));
        widget.SetBackgroundBrush(Qt::white);
        widget.SetHorizontallyFlipped(test.flipX);
        widget.SetVerticallyFlipped(test.flipY);
        // Neighbours overlap, as the step of 83.3 is less than the width of 171.9, and the fills
        // are translucent, so an item missed, drawn twice or drawn out of order changes the
        // colour.
        for (int i = 0; i < 12; ++i) {
            auto* item = scene.addRect(QRectF(i * 83.3, i * 37.1, 171.9, 97.7), QPen(Qt::darkBlue, 3.0),
                                       QColor::fromHsv(i * 30, 200, 230, 160));
            item->setRotation(i * 4.0);
        }
        scene.addEllipse(QRectF(400, 150, 300, 200), QPen(Qt::red, 0), Qt::NoBrush);
        const QRect area = test.area;
        // An item well away from the area, wherever the flips put it.
        const QRectF away = widget.MapToScene(QRect(area.right() > 100 ? 0 : 180, area.bottom() > 50 ? 0 : 85, 15, 10));
        // For the area (10, 10, 40, 30), right is 49 and bottom is 39, so the item goes to pixel
        // (180, 85). A flipped mapping can give a negative width or height, which normalized()
        // turns positive.
        auto* counted = new CountingRectItem(away.normalized());
        counted->setBrush(Qt::black);
        scene.addItem(counted);

        QImage whole(widget.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::gray);
        widget.render(&whole);
        const int paintsBefore = counted->paints;
        QImage part(widget.size(), QImage::Format_ARGB32_Premultiplied);
        part.fill(Qt::gray);
        // The offset puts the area at its own place in the target, so both images can be compared
        // at the same pixels.
        widget.render(&part, area.topLeft(), QRegion(area));
        EXPECT_EQ(part.copy(area), whole.copy(area)) << area.x() << ',' << area.y() << ' ' << test.flipX << test.flipY;
        EXPECT_EQ(counted->paints, paintsBefore) << area.x() << ',' << area.y();
    }
}

/// A red parent that records the areas it is asked to paint.
class RedParent : public QWidget {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted += event->region();
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::red);
    }
};

/// Under an opaque background brush the parent is not painted, since the widget covers every
/// pixel; under one that lets it show, the parent is painted first and shows through.
TEST(SceneWidgetPaintTest, OnlyABackgroundThatLetsThroughHasTheParentPaintedUnderIt)
{
    struct Case {
        QBrush brush;
        bool parentPaintedUnder;
        QRgb expected;
    };
    // Half transparent blue over red leaves 255 - 128 = 127 of the red and adds 128 of blue.
    const Case cases[] = {
        {QBrush(Qt::white), false, qRgb(255, 255, 255)},
        {QBrush(), true, qRgb(255, 0, 0)},
        {QBrush(QColor(0, 0, 255, 0)), true, qRgb(255, 0, 0)},
        {QBrush(QColor(0, 0, 255, 128)), true, qRgb(127, 0, 128)},
        {QBrush(QColor(0, 128, 0)), false, qRgb(0, 128, 0)},
    };
    QGraphicsScene scene;
    RedParent parent;
    parent.resize(100, 80);
    SceneWidget widget(scene, &parent);
    // Covers x 20 to 79 and y 10 to 59 of the parent, so pixel (50, 35) lies inside it and (5, 5)
    // on the bare parent.
    widget.setGeometry(20, 10, 60, 50);
    widget.SetSceneRect(QRectF(0, 0, 60, 50));
    parent.setAttribute(Qt::WA_DontShowOnScreen);
    parent.show();
    QApplication::processEvents();
    // One brush after another on the same widget: each must undo what the last one set.
    for (const Case& test : cases) {
        widget.SetBackgroundBrush(test.brush);
        parent.painted = QRegion();
        QImage image(parent.size(), QImage::Format_ARGB32_Premultiplied);
        // This green is neither the parent's colour nor an expected one, so a pixel that nothing
        // paints is noticed.
        image.fill(Qt::green);
        parent.render(&image);
        const std::string brush = test.brush.color().name(QColor::HexArgb).toStdString();
        EXPECT_EQ(parent.painted.intersects(widget.geometry()), test.parentPaintedUnder) << brush;
        const QRgb pixel = image.pixel(50, 35);
        EXPECT_NEAR(qRed(pixel), qRed(test.expected), 1) << brush;
        EXPECT_NEAR(qGreen(pixel), qGreen(test.expected), 1) << brush;
        EXPECT_NEAR(qBlue(pixel), qBlue(test.expected), 1) << brush;
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    }
}

}  // namespace
}  // namespace mw::gui
