#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "TestGraphicalView.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/filters/Filter.h"
#include "presentation/graphics/Rectangle.h"
#include "presentation/views/Settings.h"
#include "presentation/views/ViewSettings.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui {
namespace {

using domain::Location;
using domain::test::Create;
using presentation::LocationLayout;

/// A view that can set the active location and filter, as the time-location view can.
class LocatingView : public test::TestGraphicalView {
public:
    LocatingView() : TestGraphicalView(1) {}

    bool CanSetActiveLocation() const override { return true; }
    bool CanSetActiveFilter() const override { return true; }
};

class LocateObjectTest : public test::GuiTest {
protected:
    LocateObjectTest()
    {
        InTransaction([&] {
            for (int i = 0; i < 6; ++i) {
                Location& location = Create<Location>(Project());
                location.SetName("L" + std::to_string(i));
                location.SetCenterlinePoint(0.0, 0.0, 100.0 * i);
                location.SetCenterlinePoint(1000.0, 0.0, 100.0 * i);
                l.push_back(&location);
            }
            presentation::Settings& settings = *presentation::FindSettings(Project());
            // A: L0 with L1 beside it, and L3; three nested layouts. B: L1 and L2; two.
            a = &Create<LocationLayout>(settings);
            LocationLayout& main0 = Create<LocationLayout>(*a, *l[0]);
            Create<LocationLayout>(main0, *l[1]);
            Create<LocationLayout>(*a, *l[3]);
            b = &Create<LocationLayout>(settings);
            Create<LocationLayout>(*b, *l[1]);
            Create<LocationLayout>(*b, *l[2]);
            filter = new presentation::Filter(settings);
            filter->NotifyCreated();
        });
        m_view.resize(300, 300);
        m_view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_view));
        m_view.Refresh();
    }

    std::vector<Location*> l;
    LocationLayout* a = nullptr;
    LocationLayout* b = nullptr;
    presentation::Filter* filter = nullptr;
    LocatingView m_view;
};

TEST_F(LocateObjectTest, TheLayoutPresentingTheMostLocationsBecomesActive)
{
    struct Case {
        ObjectSet objects;
        domain::Object* expected;
    };
    const Case cases[] = {
        // Two each in A and B: B has fewer nested layouts.
        {{l[0], l[1], l[2]}, b},
        // Three of them in A.
        {{l[0], l[1], l[3]}, a},
        // A single location stands for itself, also when layouts present it.
        {{l[1]}, l[1]},
        // No layout presents them: the first location of the project.
        {{l[5], l[4]}, l[4]},
        // A layout among the objects wins whatever else they hold.
        {{l[0], l[1], l[3], b}, b},
    };
    const presentation::Filter* initial = m_view.GetViewSettings()->activeFilter();
    ASSERT_NE(initial, filter);
    for (const Case& c : cases) {
        m_view.LocateObject(c.objects);
        EXPECT_EQ(m_view.GetActiveLocation(), c.expected) << c.expected->GetName();
        EXPECT_EQ(m_view.GetSelection(), c.objects);
    }
    EXPECT_EQ(m_view.GetViewSettings()->activeFilter(), initial);
    m_view.ShowObjects({filter});
    EXPECT_EQ(m_view.GetViewSettings()->activeFilter(), filter);
    EXPECT_EQ(m_view.GetActiveLocation(), b);

    // Then the view zooms to the items of the objects, with a margin.
    m_view.items.emplace_back(l[5], QRectF(20.0, 30.0, 10.0, 10.0));
    m_view.Refresh();
    SceneWidget& scene = m_view.GetSceneWidget();
    scene.SetMaximumRect(QRectF(-1000.0, -1000.0, 2000.0, 2000.0));
    scene.SetViewRect(QRectF(0.0, 0.0, 100.0, 100.0));
    m_view.LocateObject({l[5]});
    EXPECT_EQ(m_view.GetActiveLocation(), l[5]);
    EXPECT_NEAR(scene.GetViewRect().width(), 13.0, 1e-6);
    EXPECT_NEAR(scene.GetViewRect().center().x(), 25.0, 0.05);
}

TEST_F(LocateObjectTest, OnlyViewsThatSetThemShowLocationsAndFilters)
{
    EXPECT_TRUE(m_view.CanShowObject(*l[0]));
    EXPECT_TRUE(m_view.CanShowObject(*a));
    EXPECT_TRUE(m_view.CanShowObject(*filter));
    test::TestGraphicalView plain(1);
    plain.Refresh();
    EXPECT_FALSE(plain.CanShowObject(*l[0]));
    EXPECT_FALSE(plain.CanShowObject(*filter));
    // Without such a view the locations stay as they are; the objects are selected.
    plain.LocateObject({l[0], l[1]});
    EXPECT_EQ(plain.GetActiveLocation(), Project().rootLocation());
}

}  // namespace
}  // namespace mw::gui
