/*
 * Checks when a haul is drawn as an arc, which two items the arc joins, how far it bows from the
 * centre line and how a user moves it. The tests create tasks, join them with NewHaul, call
 * ShowView and then look up the arc of a haul with ArcOf. Scene y grows downwards, so a negative
 * control height means an arc above the line. Later changes go through another ShowView before the
 * scene is read again.
 */
#include <QGraphicsEffect>
#include <QTest>

#include <gtest/gtest.h>

#include "../graphics/TestTaskView.h"
#include "GuiTestUtils.h"
#include "MassHaulTestFixture.h"
#include "gui/document/Document.h"
#include "gui/masshaul/MassHaulHaul.h"
#include "gui/properties/ObjectHelpers.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {
namespace {

using presentation::ViewSettings;

using test::Opacity;

class MassHaulViewArcsTest : public test::MassHaulTest {
protected:
    /// A haul between the whole station ranges, shown in the view (hauls are hidden there
    /// unless the user shows them).
    domain::Haul& NewHaul(domain::Task& source, domain::Task& destination, double quantity, double distance,
                          const domain::Route& route = {})
    {
        domain::Haul* haul = nullptr;
        InTransaction([&] {
            // Both tasks must have a station range, and the source a material, since they are
            // dereferenced here. The haul gets start, middle and end of each range: 0 to 300 gives
            // 0, 150, 300, and 600 to 1000 gives 600, 800, 1000.
            const double s0 = *source.GetStartStation();
            const double s1 = *source.GetEndStation();
            const double d0 = *destination.GetStartStation();
            const double d1 = *destination.GetEndStation();
            haul = &domain::test::Create<domain::Haul>(source, s0, (s0 + s1) / 2, s1, destination, d0, (d0 + d1) / 2,
                                                       d1, quantity, *source.material(), nullptr, distance, route,
                                                       date::Date(), date::Date(), false);
            haul->SetProperty("MassHaulView/visible", true);
        });
        return *haul;
    }
    MassHaulHaul* ArcOf(const domain::Haul& haul) const
    {
        // Null when the haul has no arc. Look the arc up again after a refresh instead of keeping
        // the pointer, as a rebuild replaces the items.
        return dynamic_cast<MassHaulHaul*>(m_view->GetObjectItem(&haul));
    }
};

TEST_F(MassHaulViewArcsTest, OnlyThePlanDrawsArcsAndEveryBandStaysOpaque)
{
    domain::Task& source = NewTask("Cut 1", cut, 0.0, 300.0, 3000.0);
    // Takes part in no haul, so its band would reveal a dimming of tasks without arcs.
    domain::Task& idle = NewTask("Cut 2", cut, 300.0, 500.0, 1000.0);
    domain::Task& destination = NewTask("Fill", fill, 600.0, 1000.0, 3000.0);
    domain::Haul& haul = NewHaul(source, destination, 1000.0, 600.0);
    ShowView();
    ASSERT_EQ(ItemsOf<MassHaulHaul>().size(), 1u);
    const MassHaulHaul* arc = ArcOf(haul);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(&arc->GetSource(), m_view->GetItem(&source, true));
    EXPECT_EQ(&arc->GetDestination(), m_view->GetItem(&destination, false));
    // Left to right from a bar to a bar: above the line, a lone arc at 0.7.
    EXPECT_DOUBLE_EQ(arc->GetControlHeight(), -0.7);
    EXPECT_DOUBLE_EQ(arc->GetPen().widthF(), 3.0);
    // A task without a shown haul is drawn as plainly as the ends of the arc.
    EXPECT_DOUBLE_EQ(Opacity(*m_view->GetItem(&idle, true)), 1.0);
    EXPECT_DOUBLE_EQ(Opacity(*m_view->GetItem(&source, true)), 1.0);
    EXPECT_DOUBLE_EQ(Opacity(*m_view->GetItem(&destination, false)), 1.0);

    // No actuals are recorded, so ACTUALS has no bands, and the opacity check works on those of
    // PLAN_AND_ACTUALS.
    for (const auto mode : {ViewSettings::ACTUALS, ViewSettings::PLAN_AND_ACTUALS}) {
        SetMode(mode);
        ShowView();
        EXPECT_TRUE(ItemsOf<MassHaulHaul>().empty()) << mode;
        for (const MassHaulTask* band : ItemsOf<MassHaulTask>()) {
            EXPECT_DOUBLE_EQ(Opacity(*band), 1.0) << mode;
        }
    }
}

TEST_F(MassHaulViewArcsTest, HaulsTheUserHasNotShownGetNoArc)
{
    domain::Task& source = NewTask("Cut", cut, 0.0, 300.0, 3000.0);
    domain::Task& destination = NewTask("Fill", fill, 600.0, 1000.0, 3000.0);
    domain::Haul& haul = NewHaul(source, destination, 1000.0, 600.0);
    // Takes away the visible property that NewHaul has set; the haul itself stays in the plan.
    InTransaction([&] { haul.RemoveDynamicProperties(); });
    ShowView();
    EXPECT_TRUE(ItemsOf<MassHaulHaul>().empty());
    EXPECT_DOUBLE_EQ(Opacity(*m_view->GetItem(&source, true)), 1.0);
}

TEST_F(MassHaulViewArcsTest, HaulsToAndFromOtherLocationsRunThroughTheMarkerBands)
{
    domain::Location* side = nullptr;
    domain::Intersection* in = nullptr;
    domain::Intersection* out = nullptr;
    InTransaction([&] {
        side = &NewLocation("Side", 0.0, 500.0);
        // Hauls leave a location at an intersection's "from" end and arrive at its "to" end.
        in = &domain::test::Create<domain::Intersection>(*side, 500.0, *road, 100.0, 20.0, false);
        // The mirror image of `in`: it leaves the road at station 900, while `in` reaches the road
        // at 100.
        out = &domain::test::Create<domain::Intersection>(*road, 900.0, *side, 0.0, 20.0, false);
    });
    domain::Task& sideCut = NewTask("Side cut", cut, 0.0, 500.0, 500.0, side);
    domain::Task& sideFill = NewTask("Side fill", fill, 0.0, 500.0, 500.0, side);
    domain::Task& roadCut = NewTask("Road cut", cut, 500.0, 800.0, 500.0);
    domain::Task& roadFill = NewTask("Road fill", fill, 200.0, 400.0, 500.0);
    domain::Haul& arrival = NewHaul(sideCut, roadFill, 100.0, 800.0, {{in, true}, {in, false}});
    domain::Haul& departure = NewHaul(roadCut, sideFill, 100.0, 800.0, {{out, true}, {out, false}});
    ShowView();
    const MassHaulHaul* down = ArcOf(arrival);
    const MassHaulHaul* up = ArcOf(departure);
    ASSERT_NE(down, nullptr);
    ASSERT_NE(up, nullptr);
    // The flag tells the marker's role on this axis. The side cut is not on the road, so the
    // arriving haul starts at the marker of `in` (true); the departing one ends at the marker of
    // `out` (false). The first marker lies in the bottom band and the second in the top band,
    // hence the opposite signs of the heights below.
    EXPECT_EQ(&down->GetSource(), m_view->GetItem(in, true));
    EXPECT_TRUE(down->GetSource().IsIntersection());
    EXPECT_EQ(&up->GetDestination(), m_view->GetItem(out, false));
    EXPECT_DOUBLE_EQ(down->GetControlHeight(), 0.7);
    EXPECT_DOUBLE_EQ(up->GetControlHeight(), -0.7);
}

TEST_F(MassHaulViewArcsTest, MovingALabelIsOneStepThatTheRebuildKeeps)
{
    domain::Task& source = NewTask("Cut", cut, 0.0, 300.0, 3000.0);
    domain::Task& destination = NewTask("Fill", fill, 600.0, 1000.0, 3000.0);
    domain::Haul& haul = NewHaul(source, destination, 1000.0, 600.0);
    ShowView();
    SceneWidget& widget = m_view->GetSceneWidget();
    // The label rect is already in widget coordinates, whereas the target is a scene point and has
    // to be mapped.
    const QPoint grip = ArcOf(haul)->GetLabelRect().center().toPoint();
    const QPoint target = widget.MapFromScene(QPointF(0.5, -0.8));
    test::DragThrough(widget, {grip, grip + QPoint(4, -4), target});
    EXPECT_EQ(History().GetHead().GetMessage(), "Move haul");
    // After the refresh the height must come from the stored position, not from the item that was
    // dragged.
    ShowView();
    ASSERT_NE(ArcOf(haul), nullptr);
    // The target was rounded to whole pixels. A view about 500 pixels high shows 2.0 scene units,
    // roughly 0.004 per pixel, which the tolerance covers.
    EXPECT_NEAR(ArcOf(haul)->GetControlHeight(), -0.8, 0.01);
    EXPECT_TRUE(ArcOf(haul)->IsPositionLoaded());
    Doc().Undo();
    ShowView();
    EXPECT_DOUBLE_EQ(ArcOf(haul)->GetControlHeight(), -0.7);
    // Undo removes the stored position altogether, so the arc is back at its automatic height and
    // not at a saved -0.7.
    EXPECT_FALSE(GetPropertyValue<double>(haul, QStringLiteral("MassHaulView/y")).has_value());
}

}  // namespace
}  // namespace mw::gui
