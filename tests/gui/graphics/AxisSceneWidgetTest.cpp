/*
 * Exercises the frame that surrounds a scene with axes, a corner and scroll bars, driving it
 * through a real, shown view. Axes go in through the view, while the results are read back from
 * the frame's grid layout, its scroll bars and the scene's view rect. Scroll bars, wheel events
 * and direct calls all end up in that one view rect, so the tests set it to a known state before
 * they act. Geometry checks need the pending events processed first, because layouts settle
 * through the event loop.
 */
#include <memory>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "gui/foundation/Preferences.h"
#include "gui/graphics/AxisSceneWidget.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

using test::TestAxis;
using test::TestGraphicalView;

// Gives the tests a shown 400 x 300 view over a scene of 100 x 100 units, so a view rect's
// coordinates read as percentages of the scene.
class AxisSceneWidgetTest : public test::GuiTest {
protected:
    AxisSceneWidgetTest()
    {
        m_view.resize(400, 300);
        m_view.show();
        // Widget sizes count only once the window is exposed. EXPECT is used because gtest's
        // ASSERT macros return from the function, which a constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        Scene().SetSceneRect(QRectF(0.0, 0.0, 100.0, 100.0));
    }
    // The preferences outlive the fixture, and one test turns the inverted zoom modifier on;
    // leaving it set would swap scrolling and zooming in later tests.
    ~AxisSceneWidgetTest() override { GetPreferences().invertZoomModifier = false; }

    AxisSceneWidget& Frame() { return m_view.GetAxisSceneWidget(); }
    SceneWidget& Scene() { return m_view.GetSceneWidget(); }
    // Looked up on every call, so no layout pointer is held across a change of axes. A layout of
    // another kind throws std::bad_cast.
    QGridLayout& Layout() { return dynamic_cast<QGridLayout&>(*Frame().layout()); }
    /// (row, column) of the widget in the frame's grid layout.
    std::pair<int, int> CellOf(QWidget* widget)
    {
        // indexOf gives -1 for a widget outside the layout, which leaves the result at (-1, -1).
        // The spans are dropped, so only the starting cell is compared.
        const int index = Layout().indexOf(widget);
        int row = -1;
        int column = -1;
        int rowSpan = 0;
        int columnSpan = 0;
        if (index >= 0) {
            Layout().getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        }
        return {row, column};
    }
    // Sends a wheel turn to the widget's centre, with the delta as vertical angle only; 120 is one
    // notch. sendEvent delivers synchronously, so callers can check the view rect right after.
    static void Wheel(QWidget& widget, int delta, Qt::KeyboardModifiers modifiers)
    {
        const QPointF position(widget.width() / 2.0, widget.height() / 2.0);
        QWheelEvent event(position, widget.mapToGlobal(position), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &event);
    }

    TestGraphicalView m_view{1};
};

TEST_F(AxisSceneWidgetTest, LayoutFollowsTheInstalledAxes)
{
    using Cell = std::pair<int, int>;
    EXPECT_EQ(CellOf(&Scene()), Cell(0, 0));
    EXPECT_TRUE(Frame().GetCorner()->isHidden());
    EXPECT_EQ(CellOf(Frame().GetVerticalScrollBar()), Cell(0, 1));
    EXPECT_EQ(CellOf(Frame().GetHorizontalScrollBar()), Cell(1, 0));

    auto* horizontal = new TestAxis(m_view);
    m_view.SetHorizontalAxis(horizontal);
    EXPECT_EQ(CellOf(horizontal), Cell(0, 0));
    EXPECT_EQ(CellOf(&Scene()), Cell(1, 0));
    EXPECT_TRUE(Frame().GetCorner()->isHidden());

    // Built just like the horizontal axis; it reports a vertical orientation once installed as the
    // vertical one.
    auto* vertical = new TestAxis(m_view);
    m_view.SetVerticalAxis(vertical);
    EXPECT_EQ(vertical->GetOrientation(), Qt::Vertical);
    EXPECT_EQ(CellOf(Frame().GetCorner()), Cell(0, 0));
    EXPECT_FALSE(Frame().GetCorner()->isHidden());
    EXPECT_EQ(CellOf(horizontal), Cell(0, 1));
    EXPECT_EQ(CellOf(vertical), Cell(1, 0));
    EXPECT_EQ(CellOf(&Scene()), Cell(1, 1));
    EXPECT_EQ(CellOf(Frame().GetHorizontalScrollBar()), Cell(2, 0));
    EXPECT_EQ(CellOf(Frame().GetVerticalScrollBar()), Cell(0, 2));
    // Axes share the scene's pixels along their direction.
    QApplication::processEvents();
    // The equal sizes are what keep an axis position above or beside the same scene position.
    EXPECT_EQ(horizontal->width(), Scene().width());
    EXPECT_EQ(vertical->height(), Scene().height());
}

TEST_F(AxisSceneWidgetTest, ReplacingAnAxisDeletesTheOldOneOnly)
{
    QPointer<TestAxis> first = new TestAxis(m_view);
    m_view.SetHorizontalAxis(first);
    // Installing the same axis again must neither delete it nor replace the layout object.
    QLayout* layout = Frame().layout();
    m_view.SetHorizontalAxis(first);
    EXPECT_EQ(Frame().layout(), layout);
    EXPECT_FALSE(first.isNull());
    m_view.SetHorizontalAxis(new TestAxis(m_view));
    // The pointer clears without events being processed in between, so the old axis has to be gone
    // when the call returns.
    EXPECT_TRUE(first.isNull());
}

TEST_F(AxisSceneWidgetTest, ScrollBarsFollowTheViewRect)
{
    QScrollBar& bar = *Frame().GetHorizontalScrollBar();
    Scene().SetViewRect(QRectF(25.0, 0.0, 50.0, 100.0));
    EXPECT_TRUE(bar.isEnabled());
    // Maximum plus page step is 2^30 for the whole scene width. A view of 50 out of 100 takes half
    // as the page, 2^29, and its left edge at 25 gives a quarter, 2^28.
    EXPECT_EQ(bar.maximum(), 536870912);
    EXPECT_EQ(bar.pageStep(), 536870912);
    EXPECT_EQ(bar.value(), 268435456);
    // Moving the bar to its end shows the scene's right end.
    bar.setValue(bar.maximum());
    // One bar step is 100 / 2^30, about 1e-7 scene units, so rounding to whole steps stays within
    // the tolerance.
    EXPECT_NEAR(Scene().GetViewRect().right(), 100.0, 1e-6);
    EXPECT_NEAR(Scene().GetViewRect().width(), 50.0, 1e-6);

    // Mirrored: the bar at its minimum shows the right end.
    Scene().SetHorizontallyFlipped(true);
    Scene().SetViewRect(QRectF(0.0, 0.0, 50.0, 100.0));
    EXPECT_EQ(bar.value(), bar.maximum());
    bar.setValue(bar.minimum());
    EXPECT_NEAR(Scene().GetViewRect().right(), 100.0, 1e-6);
}

TEST_F(AxisSceneWidgetTest, ViewLargerThanTheSceneCollapsesTheRange)
{
    // Widens the limit first, so that a view rect reaching from -50 to 150 is allowed. It covers
    // the whole scene, leaving nothing to scroll.
    Scene().SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
    Scene().SetViewRect(QRectF(-50.0, -50.0, 200.0, 200.0));
    for (QScrollBar* bar : {Frame().GetHorizontalScrollBar(), Frame().GetVerticalScrollBar()}) {
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_EQ(bar->maximum(), 0);
    }
}

TEST_F(AxisSceneWidgetTest, WheelOverAnAxisScrollsOrZoomsAlongIt)
{
    auto* axis = new TestAxis(m_view);
    m_view.SetHorizontalAxis(axis);
    QApplication::processEvents();
    Scene().SetViewRect(QRectF(20.0, 20.0, 50.0, 50.0));
    // One notch scrolls by a tenth of the visible width: 0.1 * 50 moves the left edge from 20 to
    // 25, and the other direction stays put.
    Wheel(*axis, -120, Qt::NoModifier);
    EXPECT_NEAR(Scene().GetViewRect().left(), 25.0, 1e-9);
    EXPECT_EQ(Scene().GetViewRect().top(), 20.0);
    Wheel(*axis, 120, Qt::ControlModifier);
    EXPECT_NEAR(Scene().GetViewRect().width(), 50.0 / 1.3, 1e-9);
    EXPECT_EQ(Scene().GetViewRect().height(), 50.0);
    GetPreferences().invertZoomModifier = true;
    // With the preference inverted, a plain wheel turn zooms. One notch back multiplies the width
    // by 1.3 again, returning it to 50.
    Wheel(*axis, -120, Qt::NoModifier);
    EXPECT_NEAR(Scene().GetViewRect().width(), 50.0, 1e-9);
}

TEST_F(AxisSceneWidgetTest, SmallWheelDeltasAddUpToAZoomInTheirDirection)
{
    auto* axis = new TestAxis(m_view);
    m_view.SetHorizontalAxis(axis);
    QApplication::processEvents();
    Scene().SetViewRect(QRectF(20.0, 20.0, 50.0, 50.0));
    // Fine wheels send a notch in parts: none of them may zoom out.
    Wheel(*axis, 40, Qt::ControlModifier);
    // 40 + 40 is still short of 120, so the width holds; the third part completes the notch and
    // zooms once by 1.3.
    Wheel(*axis, 40, Qt::ControlModifier);
    EXPECT_EQ(Scene().GetViewRect().width(), 50.0);
    Wheel(*axis, 40, Qt::ControlModifier);
    EXPECT_NEAR(Scene().GetViewRect().width(), 50.0 / 1.3, 1e-9);
    // A part notch scrolls by its share.
    const double left = Scene().GetViewRect().left();
    Wheel(*axis, -30, Qt::NoModifier);
    EXPECT_NEAR(Scene().GetViewRect().left(), left + 0.25 * 0.1 * 50.0 / 1.3, 1e-9);
}

TEST_F(AxisSceneWidgetTest, PrintRenderingScalesChildrenWithoutBarsOrBackgrounds)
{
    m_view.SetHorizontalAxis(new TestAxis(m_view));
    m_view.SetVerticalAxis(new TestAxis(m_view));
    QApplication::processEvents();
    const QSize size = Frame().size();
    QImage screen(size, QImage::Format_ARGB32);
    screen.fill(Qt::transparent);
    {
        QPainter painter(&screen);
        Frame().Render(painter, QRectF(QPointF(0, 0), size), Scene().GetViewRect(), 1.0);
    }
    // Twice the pixels at twice the resolution, so the paper has the screen image's physical size.
    QImage paper(size * 2, QImage::Format_ARGB32);
    paper.setDotsPerMeterX(screen.dotsPerMeterX() * 2);
    paper.setDotsPerMeterY(screen.dotsPerMeterY() * 2);
    paper.fill(Qt::transparent);
    {
        QPainter painter(&paper);
        Frame().Render(painter, QRectF(QPointF(0, 0), size * 2), Scene().GetViewRect(), 1.0);
    }
    // The axis border lines (shadow colour) sit at twice their screen places; the axis
    // backgrounds stay unpainted on paper.
    // The axis border line (shadow colour) lies at twice its screen place on paper, and
    // the axis background stays unpainted in both.
    const QRgb shadow = Frame().palette().color(QPalette::Current, QPalette::Shadow).rgba();
    const Axis& horizontal = *m_view.GetHorizontalAxis();
    const int probeX = horizontal.x() + horizontal.width() / 2;
    int borderY = -1;
    // Searches downwards through the middle of the horizontal axis for the first shadow-coloured
    // pixel. If there is none, borderY stays -1 and the assertion below ends the test before the
    // pixel reads.
    for (int y = 0; y < screen.height() && borderY < 0; ++y) {
        if (screen.pixel(probeX, y) == shadow) {
            borderY = y;
        }
    }
    ASSERT_GE(borderY, horizontal.height() - 2);
    EXPECT_EQ(paper.pixel(2 * probeX, 2 * borderY), shadow);
    EXPECT_EQ(paper.pixelColor(2 * probeX, 2 * borderY - 2).alpha(), 0);
    EXPECT_EQ(screen.pixelColor(probeX, borderY - 2).alpha(), 0);
    // The scene widget below it keeps its white background.
    EXPECT_EQ(paper.pixel(2 * probeX, 2 * borderY + 20), QColor(Qt::white).rgba());
    // Without its scroll bars the scene takes the whole width.
    EXPECT_EQ(screen.pixel(screen.width() - 3, screen.height() / 2), QColor(Qt::white).rgba());
    // The frame is back as it was.
    EXPECT_EQ(Frame().size(), size);
    // Rendering leaves the bars out of the picture, but must show them again in the live frame.
    EXPECT_FALSE(Frame().GetHorizontalScrollBar()->isHidden());
}

}  // namespace
}  // namespace mw::gui
