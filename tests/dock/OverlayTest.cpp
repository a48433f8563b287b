/*
 * Drives a drop overlay directly, without a real drag. The fixture shows the overlay of a window
 * of fixed size, and the tests feed cursor points to UpdateDropPosition, then read back the chosen
 * position, the target frame and the rubber band. The points come from the indicators' own
 * geometry, so they follow the layout. The cross stands over a target frame, so one update has to
 * place it before a second can hit it.
 */
#include <QLabel>
#include <QRubberBand>

#include "DockFixture.h"
#include "dock/DropIndicatorOverlay.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Splitter.h"

namespace mw::dock::test {
namespace {

/// A 900 x 900 drop area with its overlay shown, and a dragged window of 800 x 600.
class OverlayTest : public DockTest {
protected:
    void SetUp() override
    {
        m_area = &Own(new FloatingWindow());
        m_area->setGeometry(0, 0, 900, 900);
        m_area->show();
        m_dragged = &Own(new QWidget());
        m_dragged->resize(800, 600);
        // The overlay comes last, when the area already has its size; the tests expect the two to
        // be equally large.
        m_area->ShowOverlay(true);
    }
    DropIndicatorOverlay& Overlay() { return m_area->GetOverlay(); }
    // An indicator's geometry is relative to the overlay, so the overlay maps it to the screen.
    // The point is read when this is called, so call it after the update that moves the indicator.
    QPoint At(DropPosition position) { return Overlay().mapToGlobal(Overlay().GetIndicator(position)->geometry().center()); }
    Frame& AddFrame(const QString& name, Qt::DockWidgetArea side)
    {
        auto* frame = new Frame(name, false, nullptr);
        frame->AddDockWidget(MakeDockWidget(name), -1);
        m_area->Split(*frame, side, nullptr);
        return *frame;
    }

    FloatingWindow* m_area = nullptr;
    QWidget* m_dragged = nullptr;
};

TEST_F(OverlayTest, BandIsBoundedToTwoThirdsOfTheArea)
{
    Overlay().UpdateDropPosition(*m_dragged, nullptr, At(DROP_AREA_LEFT));
    ASSERT_EQ(Overlay().GetDropPosition(), DROP_AREA_LEFT);
    const QRect area = Overlay().rect();
    // With equal sizes, overlay coordinates can be read as area coordinates in the band checks
    // below.
    ASSERT_EQ(area.size(), m_area->size());
    QRect band = Overlay().GetRubberBand()->geometry();
    EXPECT_EQ(band.left(), 0);
    // The dragged window is 800 wide, but two thirds of 900 is 600, so the bound decides.
    // QRect::right() is left + width - 1, so 0 to 600 means 601 pixels.
    EXPECT_EQ(band.right(), 600);
    EXPECT_EQ(band.height(), area.height());
    EXPECT_TRUE(Overlay().GetRubberBand()->isVisible());

    Overlay().UpdateDropPosition(*m_dragged, nullptr, At(DROP_AREA_BOTTOM));
    ASSERT_EQ(Overlay().GetDropPosition(), DROP_AREA_BOTTOM);
    band = Overlay().GetRubberBand()->geometry();
    EXPECT_EQ(band.bottom(), 899);
    // Rows 299 to 899 are 601 pixels again, measured up from the bottom edge. The window's own
    // height of 600 already equals two thirds of 900.
    EXPECT_EQ(band.top(), 299);
    EXPECT_EQ(band.width(), 900);

    // Nowhere: no position and no band.
    Overlay().UpdateDropPosition(*m_dragged, nullptr, Overlay().mapToGlobal(QPoint(200, 200)));
    EXPECT_EQ(Overlay().GetDropPosition(), DROP_NONE);
    EXPECT_FALSE(Overlay().GetRubberBand()->isVisible());
}

TEST_F(OverlayTest, EveryIndicatorGivesItsPosition)
{
    Frame& a = AddFrame(QStringLiteral("a"), Qt::LeftDockWidgetArea);
    AddFrame(QStringLiteral("b"), Qt::RightDockWidgetArea);
    // The first update places the cross over the target; the second hits it.
    Overlay().UpdateDropPosition(*m_dragged, &a, a.mapToGlobal(a.rect().center()));
    // Counts through the enumerators from the first area position to the tab position, so a new
    // value between them is tested too and needs an indicator.
    for (int value = DROP_AREA_LEFT; value <= DROP_FRAME_TAB; ++value) {
        const auto position = static_cast<DropPosition>(value);
        Overlay().UpdateDropPosition(*m_dragged, &a, At(position));
        EXPECT_EQ(Overlay().GetDropPosition(), position) << value;
        // The frame passed in stays the target even when the hit is one of the area's own
        // indicators.
        EXPECT_EQ(Overlay().GetTargetFrame(), &a);
    }
    Overlay().UpdateDropPosition(*m_dragged, &a, At(DROP_FRAME_TAB));
    // Dropping as a tab marks the whole frame. Its corner goes through screen coordinates to reach
    // those of the overlay, whatever widgets lie between the two.
    const QRect frameRect(Overlay().mapFromGlobal(a.mapToGlobal(QPoint(0, 0))), a.size());
    EXPECT_EQ(Overlay().GetRubberBand()->geometry(), frameRect);
    // Without a target frame the cross counts for nothing.
    Overlay().UpdateDropPosition(*m_dragged, nullptr, At(DROP_FRAME_TAB));
    EXPECT_EQ(Overlay().GetDropPosition(), DROP_NONE);
}

TEST_F(OverlayTest, CrossWinsOverAnAreaIndicatorBeneathIt)
{
    // A narrow frame at the left edge puts its left arm over the area's left indicator.
    Frame& a = AddFrame(QStringLiteral("a"), Qt::LeftDockWidgetArea);
    AddFrame(QStringLiteral("b"), Qt::RightDockWidgetArea);
    // With 150 of the 900 pixels, the frame has its centre about 75 from the left edge, near
    // enough for the arm to reach the area's indicator.
    m_area->GetRoot()->setSizes({150, 750});
    Overlay().UpdateDropPosition(*m_dragged, &a, a.mapToGlobal(a.rect().center()));
    QLabel* arm = Overlay().GetIndicator(DROP_FRAME_LEFT);
    QLabel* edge = Overlay().GetIndicator(DROP_AREA_LEFT);
    const QRect overlap = arm->geometry().intersected(edge->geometry());
    // Without an overlap the last check would prove nothing, so the test stops here if the layout
    // does not give one.
    ASSERT_FALSE(overlap.isEmpty());
    Overlay().UpdateDropPosition(*m_dragged, &a, Overlay().mapToGlobal(overlap.center()));
    EXPECT_EQ(Overlay().GetDropPosition(), DROP_FRAME_LEFT);
}

TEST_F(OverlayTest, AreaIndicatorsHideOverASingleFrame)
{
    Frame& a = AddFrame(QStringLiteral("a"), Qt::LeftDockWidgetArea);
    Overlay().UpdateDropPosition(*m_dragged, &a, a.mapToGlobal(a.rect().center()));
    EXPECT_FALSE(Overlay().GetIndicator(DROP_AREA_LEFT)->isVisible());
    EXPECT_TRUE(Overlay().GetIndicator(DROP_FRAME_LEFT)->isVisible());
    Frame& b = AddFrame(QStringLiteral("b"), Qt::RightDockWidgetArea);
    Overlay().UpdateDropPosition(*m_dragged, &b, b.mapToGlobal(b.rect().center()));
    EXPECT_TRUE(Overlay().GetIndicator(DROP_AREA_LEFT)->isVisible());

    // The target goes during the drag: the cross stays, the area indicators show.
    const QPoint cross = Overlay().GetIndicator(DROP_FRAME_TAB)->pos();
    // Deleting the frame clears the overlay's target without another update. One frame is left in
    // the area, yet the area indicators show: hiding them takes a target, not just a single frame.
    // `b` must not be used after this line.
    delete &b;
    Overlay().PlaceIndicators();
    Overlay().UpdateVisibility();
    EXPECT_EQ(Overlay().GetTargetFrame(), nullptr);
    EXPECT_EQ(Overlay().GetIndicator(DROP_FRAME_TAB)->pos(), cross);
    EXPECT_TRUE(Overlay().GetIndicator(DROP_AREA_LEFT)->isVisible());
}

TEST_F(OverlayTest, IndicatorPicturesAreDrawnOnce)
{
    for (int value = DROP_AREA_LEFT; value <= DROP_FRAME_TAB; ++value) {
        const QLabel* label = Overlay().GetIndicator(static_cast<DropPosition>(value));
        EXPECT_EQ(label->pixmap().size(), QSize(40, 40));
        EXPECT_EQ(label->size(), QSize(40, 40));
    }
    const QImage left = Overlay().GetIndicator(DROP_AREA_LEFT)->pixmap().toImage();
    const QImage right = Overlay().GetIndicator(DROP_AREA_RIGHT)->pixmap().toImage();
    // The arrow of the left indicator sits on its right half and points left.
    EXPECT_EQ(left.pixelColor(30, 20), QColor(Qt::black));
    EXPECT_EQ(right.pixelColor(10, 20), QColor(Qt::black));
    // The area and frame indicators for the left side share one picture, compared pixel by pixel.
    EXPECT_EQ(left, Overlay().GetIndicator(DROP_FRAME_LEFT)->pixmap().toImage());
    EXPECT_TRUE(Overlay().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt keeps the window opacity in steps of 1/255; two thirds is 170 of them, so nothing is lost
    // to rounding.
    EXPECT_DOUBLE_EQ(Overlay().windowOpacity(), 2.0 / 3.0);
}

}  // namespace
}  // namespace mw::dock::test
