/*
 * Checks the parts of the mass-haul view around its bands: size, lanes and colours of the markers,
 * the way from one location to another through an intersection, the position text, the legend and
 * the choice between keeping and rebuilding the scene. A test builds its plan with the helpers,
 * calls ShowView and compares items in scene coordinates, where y runs from -1 at the top to 1 at
 * the bottom. The active location decides what is on the axis: the road by default, a layout, or
 * the locations side by side when it is null. Changing it therefore changes which ends of an
 * intersection get markers.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "MassHaulTestFixture.h"
#include "gui/document/Document.h"
#include "gui/masshaul/MassHaulCenterLine.h"
#include "presentation/charts/LocationLayout.h"
#include "presentation/views/GanttViewSettings.h"
#include "serialization/DiffStats.h"
#include "serialization/Color.h"

namespace mw::gui::test {
namespace {

using presentation::ViewSettings;

class MassHaulViewTest : public MassHaulTest {
protected:
    domain::Intersection& NewIntersection(domain::Location& from, double stationFrom, domain::Location& to,
                                          double stationTo, bool twoWay)
    {
        domain::Intersection* intersection = nullptr;
        InTransaction([&] {
            intersection = &domain::test::Create<domain::Intersection>(from, stationFrom, to, stationTo, 0.0, twoWay);
        });
        return *intersection;
    }
    domain::Location& NewSide(const std::string& name, double from, double to)
    {
        // Wraps NewLocation in the transaction that it needs. The new location stays off the axis
        // as long as the road is the active location.
        domain::Location* location = nullptr;
        InTransaction([&] { location = &NewLocation(name, from, to); });
        return *location;
    }
    const MassHaulRect* MarkerOf(const domain::Object& object, bool source) const
    {
        // For markers, false gives the one in the top band and true the one in the bottom band.
        // Null when there is no such item or when it is a band.
        return dynamic_cast<const MassHaulRect*>(m_view->GetItem(&object, source));
    }
    static void ExpectRect(const QRectF& actual, const QRectF& expected, const char* what)
    {
        // Positions come from divisions such as 505 / 1000, so they are compared with a tolerance;
        // `what` names the marker in a failure.
        EXPECT_NEAR(actual.left(), expected.left(), 1e-9) << what;
        EXPECT_NEAR(actual.top(), expected.top(), 1e-9) << what;
        EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
        EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
    }
};

TEST_F(MassHaulViewTest, OverlappingMarkersShareTheirBandInLanes)
{
    domain::Location& side = NewSide("Side", 0.0, 100.0);
    // Point markers are 100 stations wide but at most 0.02 of the axis: 20 stations here.
    domain::Intersection& first = NewIntersection(*road, 500.0, side, 0.0, false);
    // In scene x the first marker covers 0.49 to 0.51, this one 0.495 to 0.515 and the third 0.51
    // to 0.53. The first and the third merely touch at 0.51, which does not count as an overlap,
    // so two lanes of 0.05 are enough for the band height of 0.1.
    domain::Intersection& second = NewIntersection(*road, 505.0, side, 10.0, false);
    domain::Intersection& third = NewIntersection(*road, 520.0, side, 20.0, false);
    ShowView();
    // The road is each one's "from" end: the top band, lane 0 at the top edge.
    ExpectRect(MarkerOf(first, false)->GetMarkerRect(), QRectF(0.49, -1.0, 0.02, 0.05), "first");
    ExpectRect(MarkerOf(second, false)->GetMarkerRect(), QRectF(0.495, -0.95, 0.02, 0.05), "second");
    // The third overlaps only the second: lane 0 again, in a cluster of two lanes.
    ExpectRect(MarkerOf(third, false)->GetMarkerRect(), QRectF(0.51, -1.0, 0.02, 0.05), "third");
    // The other ends lie off the axis.
    EXPECT_EQ(m_view->GetItem(&first, true), nullptr);
    EXPECT_EQ(ItemsOf<MassHaulRect>().size(), 3u);
}

TEST_F(MassHaulViewTest, MarkersOfTheOtherSideCountForTheBandHeightButTakeNoLane)
{
    domain::Location& side = NewSide("Side", 0.0, 100.0);
    domain::Intersection& intersection = NewIntersection(*road, 500.0, side, 0.0, false);
    domain::Task& spoil = NewTask("Spoil", fill, 450.0, 550.0, 1000.0);
    // With mustHaul off the task is drawn as a marker in the top and in the bottom band, centred
    // on the middle of its stations: (450 + 550) / 2 = 500, so x = 0.5.
    InTransaction([&] { spoil.mustHaul.Set(false); });
    // A lone marker of the same kind somewhere else keeps the full band.
    domain::Task& far = NewTask("Far", fill, 100.0, 200.0, 1000.0);
    InTransaction([&] { far.mustHaul.Set(false); });
    ShowView();
    ExpectRect(MarkerOf(intersection, false)->GetMarkerRect(), QRectF(0.49, -1.0, 0.02, 0.05), "intersection");
    // In the top band the task takes lane 1, below the intersection: -1.0 + 0.05 = -0.95. In the
    // bottom band it has no neighbour but keeps the halved height, and lane 0 lies at the outer
    // edge there, from 0.95 to 1.0.
    ExpectRect(MarkerOf(spoil, false)->GetMarkerRect(), QRectF(0.49, -0.95, 0.02, 0.05), "task above");
    ExpectRect(MarkerOf(spoil, true)->GetMarkerRect(), QRectF(0.49, 0.95, 0.02, 0.05), "task below");
    // Its middle is station 150, so the marker starts at 0.15 - 0.01 = 0.14, and with nothing
    // beside it on either side it fills the whole 0.1.
    ExpectRect(MarkerOf(far, true)->GetMarkerRect(), QRectF(0.14, 0.9, 0.02, 0.1), "far below");
    EXPECT_TRUE(MarkerOf(spoil, true)->IsTaskRect());
    EXPECT_TRUE(MarkerOf(intersection, false)->IsIntersection());
}

TEST_F(MassHaulViewTest, PointMarkersStayInsideTheirPiece)
{
    domain::Location& stub = NewSide("Stub", 0.0, 10.0);
    domain::Location& side = NewSide("Side", 0.0, 100.0);
    // Half a marker is 0.01 of the axis, which is at least 10 stations of the road. Centred on 3
    // or on 995 it would stick out of the road's piece, so it is shifted inwards and keeps its
    // full width.
    domain::Intersection& start = NewIntersection(*road, 3.0, side, 0.0, false);
    domain::Intersection& end = NewIntersection(*road, 995.0, side, 50.0, false);
    domain::Intersection& onStub = NewIntersection(stub, 5.0, side, 100.0, false);
    // All locations side by side: the stub's piece is narrower than a marker.
    InTransaction([&] { Settings().activeLocation.Set(nullptr); });
    ShowView();
    const LocationAxis& axis = *m_view->GetLocationAxis();
    // GetCoordinate writes the start and end of the location's piece here. The pairs hold zeros
    // until then, so the calls are asserted before the values are compared.
    std::pair<double, double> roadPiece;
    std::pair<double, double> stubPiece;
    ASSERT_TRUE(axis.GetCoordinate(*road, 500.0, false, &roadPiece, false));
    ASSERT_TRUE(axis.GetCoordinate(stub, 5.0, false, &stubPiece, false));
    const QRectF atStart = MarkerOf(start, false)->GetMarkerRect();
    EXPECT_NEAR(atStart.left(), roadPiece.first, 1e-12);
    EXPECT_NEAR(atStart.width(), 0.02, 1e-12);
    const QRectF atEnd = MarkerOf(end, false)->GetMarkerRect();
    EXPECT_NEAR(atEnd.right(), roadPiece.second, 1e-12);
    EXPECT_NEAR(atEnd.width(), 0.02, 1e-12);
    // Shifting cannot help in a piece narrower than 0.02: the marker shrinks to exactly that
    // piece.
    const QRectF whole = MarkerOf(onStub, false)->GetMarkerRect();
    EXPECT_NEAR(whole.left(), stubPiece.first, 1e-12);
    EXPECT_NEAR(whole.right(), stubPiece.second, 1e-12);
    EXPECT_LT(whole.width(), 0.02);
}

TEST_F(MassHaulViewTest, ATwoWayIntersectionOnTheAxisAtBothEndsGivesFourMarkers)
{
    domain::Location& side = NewSide("Side", 0.0, 300.0);
    domain::Intersection& twoWay = NewIntersection(*road, 600.0, side, 0.0, true);
    InTransaction([&] { Settings().activeLocation.Set(nullptr); });
    ShowView();
    // Two ends on the axis, with a top and a bottom marker at either one: 2 * 2 = 4.
    EXPECT_EQ(ItemsOf<MassHaulRect>().size(), 4u);
    ASSERT_NE(MarkerOf(twoWay, false), nullptr);
    ASSERT_NE(MarkerOf(twoWay, true), nullptr);
    // A one-way intersection adds a single marker per end, so the count goes from 4 to 6.
    NewIntersection(*road, 100.0, side, 200.0, false);
    ShowView();
    // One way: the "from" end in the top band, the "to" end in the bottom band.
    EXPECT_EQ(ItemsOf<MassHaulRect>().size(), 6u);
}

TEST_F(MassHaulViewTest, IntersectionMarkersShowTheirLocationsColoursSwappedBelow)
{
    domain::Location& side = NewSide("Side", 0.0, 300.0);
    InTransaction([&] {
        road->SetProperty("color", serialization::Color(0xFFFF0000u));
        side.SetProperty("color", serialization::Color(0xFF0000FFu));
    });
    // Two-way, so that the road's end has a top and a bottom marker to compare; the side's end is
    // off the axis.
    domain::Intersection& twoWay = NewIntersection(*road, 600.0, side, 0.0, true);
    ShowView();
    const MassHaulRect& top = *MarkerOf(twoWay, false);
    const MassHaulRect& bottom = *MarkerOf(twoWay, true);
    // QColor::rgb() reports an opaque colour whatever the alpha is, so the translucency needs the
    // check of its own below.
    EXPECT_EQ(top.GetFirstColor().rgb(), QColor(Qt::red).rgb());
    EXPECT_EQ(top.GetSecondColor().rgb(), QColor(Qt::blue).rgb());
    // The tolerance is a little wider than one step of an 8-bit alpha, 1 / 255 = 0.0039.
    EXPECT_NEAR(top.GetFirstColor().alphaF(), 0.390625, 0.005);
    EXPECT_EQ(bottom.GetFirstColor().rgb(), QColor(Qt::blue).rgb());
    EXPECT_EQ(bottom.GetSecondColor().rgb(), QColor(Qt::red).rgb());

    // Drawn: red in the upper-left half, blue in the lower-right one.
    m_view->GetSceneWidget().SetViewRect(top.GetMarkerRect().adjusted(-0.01, -0.01, 0.01, 0.01));
    // Grabbed after zooming in on the marker, so that its halves cover enough pixels. The points
    // below are mapped with that same view rect and would miss the marker if it changed in
    // between.
    const QImage image = m_view->GetSceneWidget().grab().toImage();
    const QRectF rect = top.GetMarkerRect();
    // A fifth of the way in from the corner is clear of the outline as well as of the diagonal
    // where the colours meet.
    const QPoint upperLeft = m_view->GetSceneWidget().MapFromScene(rect.topLeft() + QPointF(rect.width() * 0.2, rect.height() * 0.2));
    const QPoint lowerRight = m_view->GetSceneWidget().MapFromScene(rect.bottomRight() - QPointF(rect.width() * 0.2, rect.height() * 0.2));
    // The colours are translucent and mix with the background, so the channels are compared with
    // each other and not with exact values.
    EXPECT_GT(image.pixelColor(upperLeft).red(), image.pixelColor(upperLeft).blue());
    EXPECT_GT(image.pixelColor(lowerRight).blue(), image.pixelColor(lowerRight).red());
}

TEST_F(MassHaulViewTest, GoToOppositeLocationTurnsTheViewInOneUndoableStep)
{
    domain::Location& side = NewSide("Side", 0.0, 300.0);
    // Runs from the side to the road, so with the road active the opposite end is the side.
    domain::Intersection& intersection = NewIntersection(side, 100.0, *road, 600.0, false);
    MassHaulView& view = ShowView();
    view.SetSelection({&intersection});
    // Builds a fresh menu from the current selection and active location. Gives the action if it
    // is the menu's default entry, else null.
    const auto entry = [&]() -> QAction* {
        QMenu menu;
        view.AddContextMenuActions(menu, nullptr);
        QAction* action = menu.defaultAction();
        if (action == nullptr || action->text() != QStringLiteral("Go to opposite location")) {
            return nullptr;
        }
        // The menu is destroyed at the end of the lambda and would delete its child action with
        // it. Without a parent the action survives and belongs to the caller.
        action->setParent(nullptr);
        return action;
    };
    std::unique_ptr<QAction> action(entry());
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(view.GetActiveLocation(), &side);
    EXPECT_EQ(Doc().GetUndoText(), QStringLiteral("Set active location"));
    Doc().Undo();
    EXPECT_EQ(view.GetActiveLocation(), road);

    // From all locations the view turns to the intersection's "from" end.
    InTransaction([&] { Settings().activeLocation.Set(Project().rootLocation()); });
    // The selection still holds the intersection, so a new menu is enough to see the effect of the
    // changed active location.
    action.reset(entry());
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(view.GetActiveLocation(), &side);

    // A layout, or no intersection among the selected objects: no such entry.
    InTransaction([&] {
        auto& layout = domain::test::Create<presentation::LocationLayout>(*presentation::FindSettings(Project()));
        Settings().activeLocation.Set(&layout);
    });
    EXPECT_EQ(entry(), nullptr);
    // Back on the road, where the entry was offered before, so that the selection alone accounts
    // for its absence.
    InTransaction([&] { Settings().activeLocation.Set(road); });
    view.SetSelection({road});
    EXPECT_EQ(entry(), nullptr);
}

TEST_F(MassHaulViewTest, DoubleClickOnAnIntersectionTurnsToItsOtherEnd)
{
    domain::Location& side = NewSide("Side", 0.0, 300.0);
    domain::Intersection& intersection = NewIntersection(*road, 600.0, side, 0.0, false);
    MassHaulView& view = ShowView();
    const QRectF rect = MarkerOf(intersection, false)->GetMarkerRect();
    SceneWidget& scene = view.GetSceneWidget();
    // The click position is mapped from the scene, which relies on ShowView having fitted the
    // contents into the widget.
    test::DoubleClick(&scene, scene.MapFromScene(rect.center()));
    EXPECT_EQ(view.GetActiveLocation(), &side);
}

TEST_F(MassHaulViewTest, ThePositionTextNamesEveryLocationUnderThePointer)
{
    domain::Location& side = NewSide("Side", 200.0, 400.0);
    InTransaction([&] {
        auto& root = domain::test::Create<presentation::LocationLayout>(*presentation::FindSettings(Project()));
        auto& mainLayout = domain::test::Create<presentation::LocationLayout>(root, *road);
        auto& sideLayout = domain::test::Create<presentation::LocationLayout>(mainLayout, side);
        // With both values at 200, the side's stations 200 to 400 lie over the same stations of
        // the road, so one x belongs to both locations.
        sideLayout.stackStation.Set(200.0);
        sideLayout.stationParent.Set(200.0);
        Settings().activeLocation.Set(&root);
    });
    MassHaulView& view = ShowView();
    // The fraction shows that the text gives whole stations: 300.4 reads as 300 for the road and
    // for the side.
    const double x = *view.GetLocationAxis()->GetCoordinate(*road, 300.4, false, nullptr, false);
    EXPECT_EQ(view.MakePositionIndicatorText(QPointF(x, 0.7)), QStringLiteral("Road: 300; Side: 300"));
    // The axis ends near x = 1, so 2.0 is over no location and the text is empty.
    EXPECT_EQ(view.MakePositionIndicatorText(QPointF(2.0, 0.0)), QString());
}

TEST_F(MassHaulViewTest, TheLegendExplainsTheFillOfTheModeAndListsTheMaterials)
{
    NewTask("Cut", cut, 100.0, 200.0, 1000.0);
    NewTask("Fill", fill, 300.0, 400.0, 1000.0);
    // Dam comes before Earth by name but was created after it, so the expected list tells an order
    // by name from an order of creation.
    InTransaction([&] { fill->SetName("Dam"); });
    const auto texts = [&] {
        QStringList result;
        for (const LegendItem& item : m_view->GetLegendItems()) {
            // The symbol is a variant. An entry that holds something other than a brush is written
            // as -1 and cannot pass for a fill style.
            const QBrush* brush = std::get_if<QBrush>(&item.symbol);
            result << QStringLiteral("%1:%2").arg(item.text).arg(brush != nullptr ? int(brush->style()) : -1);
        }
        return result.join(QStringLiteral(", "));
    };
    ShowView();
    const QString hatch = QString::number(int(Qt::DiagCrossPattern));
    const QString solid = QString::number(int(Qt::SolidPattern));
    // The first two entries explain hatched and solid fill; the materials follow, in solid fill.
    // In the next mode the patterns stay and just the two explanations change.
    EXPECT_EQ(texts(), QStringLiteral("Unhauled amount:%1, Hauled amount:%2, Dam:%2, Earth:%2").arg(hatch, solid));
    SetMode(ViewSettings::PLAN_AND_ACTUALS);
    ShowView();
    EXPECT_EQ(texts(), QStringLiteral("Planned amount:%1, Actual amount:%2, Dam:%2, Earth:%2").arg(hatch, solid));
    SetMode(ViewSettings::ACTUALS);
    ShowView();
    // No actuals recorded: no bands, so no materials either.
    EXPECT_EQ(texts(), QString());
}

TEST_F(MassHaulViewTest, TasksOffTheAxisAreNotShown)
{
    domain::Location& side = NewSide("Side", 0.0, 300.0);
    domain::Task& onRoad = NewTask("On road", cut, 100.0, 200.0, 1000.0);
    // Has the same stations as the task on the road, so the location alone decides that it is left
    // out.
    domain::Task& onSide = NewTask("On side", cut, 100.0, 200.0, 1000.0, &side);
    MassHaulView& view = ShowView();
    EXPECT_TRUE(view.IsObjectShown(onRoad));
    EXPECT_FALSE(view.IsObjectShown(onSide));
    EXPECT_EQ(view.GetItem(&onSide, true), nullptr);
    // The axis from 0 to 1 gets a margin of 0.01 at either end, while the bands use the full
    // height from -1 to 1.
    EXPECT_EQ(view.GetContentsRect(), QRectF(QPointF(-0.01, -1.0), QPointF(1.01, 1.0)));
    // The centre line lies below everything else.
    const auto lines = ItemsOf<MassHaulCenterLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front()->zValue(), -10.0);
    EXPECT_TRUE(view.IsModeAvailable(GraphicalView::InputMode::Split));
}

TEST_F(MassHaulViewTest, OnlyAChangeOfAnotherViewsSettingsLeavesTheBandsAsTheyAre)
{
    domain::Task& task = NewTask("Cut", cut, 100.0, 300.0, 1000.0);
    MassHaulView& view = ShowView();
    presentation::GanttViewSettings& gantt = *presentation::FindSettings(Project())->ganttViewSettings();
    // `change` commits something and returns the object it touched, whose id goes into the diff;
    // `rebuilt` tells whether the view must then replace its items.
    struct Case {
        const char* name;
        std::function<const serialization::StateObject&()> change;
        bool rebuilt;
    };
    // The cases run in this order on one view and their changes stay: the task is changed while
    // the view shows plan and actuals. The lambdas spell out the reference return type, as a
    // deduced one would return a copy of the object.
    const std::vector<Case> cases = {
        {"another view's settings",
         [&]() -> const serialization::StateObject& {
             InTransaction([&] { gantt.displayMode.Set(ViewSettings::ACTUALS); });
             return gantt;
         },
         false},
        {"its own settings",
         [&]() -> const serialization::StateObject& {
             SetMode(ViewSettings::PLAN_AND_ACTUALS);
             return Settings();
         },
         true},
        {"a task",
         [&]() -> const serialization::StateObject& {
             InTransaction([&] { task.Add(300.0, 400.0, 500.0, true); });
             return task;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Collected anew in each round, because a rebuild in the round before has replaced the
        // items.
        std::vector<MassHaulTask*> bands = ItemsOf<MassHaulTask>();
        ASSERT_FALSE(bands.empty());
        // A mark that a rebuild does not carry over.
        bands.front()->setData(0, true);
        const serialization::StateObject& changed = c.change();
        // Names the changed object in the third list alone; the view has to decide from its id
        // whether the scene is affected.
        view.Refresh(serialization::DiffStats({}, {}, {changed.GetObjectId()}));
        const std::vector<MassHaulTask*> after = ItemsOf<MassHaulTask>();
        ASSERT_FALSE(after.empty());
        // The search covers the whole list, since the items come in no particular order and the
        // marked band need not be first again.
        const bool marked = std::any_of(after.begin(), after.end(), [](const MassHaulTask* band) {
            return band->data(0).toBool();
        });
        EXPECT_EQ(marked, !c.rebuilt);
    }
}

}  // namespace
}  // namespace mw::gui::test
