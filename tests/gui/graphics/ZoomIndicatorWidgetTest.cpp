/*
 * Checks the zoom slider, its percentage label and its buttons in both directions: a zoom set on
 * the window moves the slider, and a slider change zooms the active view. The fixture opens a view
 * that only records zoom requests, so a request never comes back as a new zoom. Slider values 0 to
 * 500 stand for 10% to 100% and 500 to 1000 for 100% to 500%, each half linear.
 */
#include <array>
#include <memory>
#include <vector>

#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <gtest/gtest.h>

#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/ZoomIndicatorWidget.h"
#include "gui/services/ActionManager.h"
#include "gui/shell/MainWindow.h"
#include "presentation/views/GanttViewSettings.h"

namespace mw::gui {
namespace {

/// A graphical view that records the zooms it is asked for.
class ZoomedView : public GraphicalView {
public:
    ZoomedView(DocumentViewManager& manager, const ViewIdType& id) : GraphicalView(manager, id, SceneFeature) {}

    const presentation::ViewSettings* GetViewSettings() const override { return nullptr; }
    presentation::ViewSettings* GetViewSettings() override { return nullptr; }
    QString MakePositionIndicatorText(const QPointF&) const override { return QString(); }
    void Zoom(double zoom) override { zooms.push_back(zoom); }

    std::vector<double> zooms;

protected:
    void UpdateScene(QGraphicsScene&) override {}
};

class ZoomIndicatorWidgetTest : public ::testing::Test {
protected:
    ZoomIndicatorWidgetTest()
    {
        m_window = test::MakeQuietMainWindow();
        m_window->NewDocument();
        m_view = test::OpenActiveView<ZoomedView>(*m_window, presentation::GanttViewSettings::GetStaticClassId());
        // Zooms requested while the view was opening are dropped, so the tests see just their own.
        if (m_view != nullptr) {
            m_view->zooms.clear();
        }
        m_indicator = m_window->findChild<ZoomIndicatorWidget*>();
    }
    ~ZoomIndicatorWidgetTest() override { test::CloseQuietMainWindow(m_window); }

    void SetUp() override
    {
        // These checks stand here because the ASSERT macros cannot be used in a constructor. A
        // failure skips the test body, so no test meets a null pointer.
        ASSERT_NE(m_view, nullptr);
        ASSERT_NE(m_indicator, nullptr);
        ASSERT_EQ(m_window->GetActiveGraphicalView(), m_view);
    }

    QSlider& Slider() const { return *m_indicator->GetSlider(); }

    /// Drags the slider's handle to `position`, as the mouse does.
    void Drag(int position)
    {
        Slider().setSliderDown(true);
        Slider().setSliderPosition(position);
        Slider().setSliderDown(false);
    }

    std::unique_ptr<MainWindow> m_window;
    // The view and the indicator are borrowed; the tests use them only while m_window is open.
    ZoomedView* m_view = nullptr;
    ZoomIndicatorWidget* m_indicator = nullptr;
};

TEST_F(ZoomIndicatorWidgetTest, ShowingAZoomMovesTheSliderAndNeverZooms)
{
    struct Case {
        double zoom;
        int slider;
        const char* label;
    };
    // 55% lies halfway between 10% and 100%, hence 250. A zoom outside 10% to 500% stops the
    // slider at its end, but the label still shows the real figure.
    for (const Case& c : {Case{1.0, 500, "100%"}, Case{0.1, 0, "10%"}, Case{5.0, 1000, "500%"},
                          Case{0.55, 250, "55%"}, Case{3.0, 750, "300%"}, Case{20.0, 1000, "2000%"},
                          Case{0.05, 0, "5%"}, Case{1.004, 500, "100%"}}) {
        SCOPED_TRACE(c.zoom);
        m_window->SetZoom(c.zoom);
        EXPECT_EQ(Slider().value(), c.slider);
        EXPECT_EQ(m_indicator->GetLabel()->text(), QLatin1String(c.label));
    }
    EXPECT_TRUE(m_view->zooms.empty());
    // The slider has to emit signals again afterwards, or the user could no longer zoom with it.
    EXPECT_FALSE(Slider().signalsBlocked());
}

TEST_F(ZoomIndicatorWidgetTest, TheSliderZoomsTheActiveViewInTwoLinearHalves)
{
    struct Case {
        int slider;
        double zoom;
    };
    // Zooms are rounded to whole per cents: 494 gives 10 + 494 * 0.18 = 98.92, so 0.99, and 501
    // gives 100.8, so 1.01. Each value differs from the one before, because QSlider reports only
    // changes. Setting a value does not snap as dragging does.
    for (const Case& c : {Case{250, 0.55}, Case{750, 3.0}, Case{0, 0.1}, Case{1000, 5.0}, Case{494, 0.99}, Case{499, 1.0},
                          Case{501, 1.01}, Case{500, 1.0}}) {
        SCOPED_TRACE(c.slider);
        m_view->zooms.clear();
        Slider().setValue(c.slider);
        EXPECT_EQ(m_view->zooms, std::vector<double>{c.zoom});
    }
}

TEST_F(ZoomIndicatorWidgetTest, DraggingSnapsToOneHundredPerCentFrom91To149)
{
    struct Case {
        int percentage;
        int slider;
        double zoom;
    };
    for (const Case& c : {Case{120, 500, 1.0}, Case{91, 500, 1.0}, Case{149, 500, 1.0}, Case{150, 563, 1.5},
                          Case{90, 444, 0.9}, Case{60, 278, 0.6}}) {
        SCOPED_TRACE(c.percentage);
        // Starting from the far end makes sure the drag changes the value; after the first case
        // the slider would already rest at 500. The zoom this causes is cleared before the drag.
        Slider().setValue(c.percentage < 100 ? 1000 : 0);
        m_view->zooms.clear();
        Drag(ZoomIndicatorWidget::ToSliderValue(c.percentage));
        EXPECT_EQ(Slider().value(), c.slider);
        ASSERT_FALSE(m_view->zooms.empty());
        // A drag may report several zooms, and the last one counts. For 150%, 500 + 50 * 1.25 =
        // 562.5 becomes 563, which reads back as 150.4 and rounds to 1.5.
        EXPECT_EQ(m_view->zooms.back(), c.zoom);
    }
}

TEST_F(ZoomIndicatorWidgetTest, TheButtonsRunTheWindowsZoomCommands)
{
    const std::array<QToolButton*, 3> buttons = m_indicator->GetButtons();
    // The order has to match that of GetButtons.
    const char* ids[] = {"DefaultZoom", "ZoomOut", "ZoomIn"};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        QAction* action = ActionManager::GetInstance()->GetAction(QLatin1String(ids[i]));
        ASSERT_NE(action, nullptr) << ids[i];
        EXPECT_EQ(buttons[i]->defaultAction(), action) << ids[i];
        EXPECT_TRUE(buttons[i]->autoRaise());
    }
}

TEST(ZoomIndicatorWidgetAloneTest, WithoutAGraphicalViewTheSliderZoomsNothing)
{
    ZoomIndicatorWidget indicator(nullptr);
    EXPECT_EQ(indicator.GetSlider()->value(), 500);
    EXPECT_EQ(indicator.GetSlider()->minimum(), 0);
    EXPECT_EQ(indicator.GetSlider()->maximum(), 1000);
    EXPECT_EQ(indicator.GetSlider()->pageStep(), 10);
    // With no window there is no view to zoom, yet the slider still has to take the value.
    indicator.GetSlider()->setValue(750);
    EXPECT_EQ(indicator.GetSlider()->value(), 750);
    EXPECT_EQ(indicator.sizeHint(), QSize(300, 16));
}

}  // namespace
}  // namespace mw::gui
