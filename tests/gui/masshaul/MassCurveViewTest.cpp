/*
 * Builds small plans of cut and fill tasks, shows them in a mass-curve view and compares the
 * curve, amount range, axis, labels and pointer read-out with amounts worked out by hand. The
 * fixture tests arrange the plan in transactions, call ShowView and then read the view; after an
 * edit or undo with the view shown, Rebuild comes before the next check. Cut counts up and fill
 * down to the right of the curve's zero, and y is the negated amount over the largest absolute
 * amount, so -1 is the top. The final test fills a main window's document with its own plan and
 * clears process-wide state afterwards.
 */
#include <functional>
#include <limits>

#include <QCoreApplication>
#include <QDir>

#include <QImage>

#include <gtest/gtest.h>

#include "MassCurveTestFixture.h"
#include "QuietMainWindow.h"
#include "dock/DockWidget.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/LabelItem.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/graphics/ValueAxis.h"
#include "gui/masshaul/MassHaulCenterLine.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "serialization/StateManager.h"

namespace mw::gui {
namespace {

using domain::Task;

class MassCurveViewTest : public test::MassCurveTest {
protected:
    // The case table of the coefficient test is built before any task exists, so its lambdas reach
    // the current case's task through this member.
    Task* m_task = nullptr;
};

// The amount is spread evenly over 100 to 200, so at station 150 the curve has counted 500 of
// 1000, which is y -0.5. Past 200 nothing is taken off again and the curve stays at the top up to
// the end of the axis.
TEST_F(MassCurveViewTest, ACutTaskRaisesTheCurveOverItsStationsFromZero)
{
    NewTask(cut, 100.0, 200.0, 1000.0);
    ShowView();

    EXPECT_EQ(m_view->GetMassRange(), std::make_pair(0.0, 1000.0));
    struct Case {
        double station;
        double y;
    };
    const Case cases[] = {{0.0, 0.0}, {100.0, 0.0}, {150.0, -0.5}, {200.0, -1.0}, {600.0, -1.0}, {1000.0, -1.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CurveAt(c.station), c.y, 1e-9) << c.station;
    }
    EXPECT_EQ(Curve().GetPoints().front(), QPointF(0.0, 0.0));
    EXPECT_EQ(Curve().GetPoints().back().x(), 1.0);
    EXPECT_FALSE(m_view->GetStartCoordinate());
    // The value axis spans the curve both ways, titled with the curve's unit.
    EXPECT_EQ(m_view->GetValueAxis()->GetMinimum(), -1000.0);
    EXPECT_EQ(m_view->GetValueAxis()->GetMaximum(), 1000.0);
    EXPECT_TRUE(m_view->GetValueAxis()->IsReversed());
    EXPECT_EQ(Curve().GetUnitText(), QStringLiteral("m3"));
    // Amounts map linearly with the sign turned, 1000 to one scene unit: 250 lies at -250 / 1000 =
    // -0.25, and y 0.5 reads back as -500.
    EXPECT_NEAR(m_view->ValueToScene(250.0), -0.25, 1e-12);
    EXPECT_NEAR(m_view->SceneToValue(0.5), -500.0, 1e-12);
}

// A start moves the curve's zero from the left end to the start. Left of it, cut between x and the
// start counts as positive: at station 150 the stretch from 150 to 200 still lies between, 500 of
// 1000, so y is -0.5. From 200 on nothing lies between and the curve is flat at 0.
TEST_F(MassCurveViewTest, LeftOfTheStartTheCurveCountsTheAmountBetweenXAndTheStart)
{
    NewTask(cut, 100.0, 200.0, 1000.0);
    SetStart(road, 300.0);
    ShowView();

    ASSERT_TRUE(m_view->GetStartCoordinate());
    EXPECT_NEAR(*m_view->GetStartCoordinate(), 0.3, 1e-12);
    EXPECT_EQ(m_view->GetStartLabel(), QStringLiteral("Start location: Road, station: 300"));
    EXPECT_EQ(m_view->GetMassRange(), std::make_pair(0.0, 1000.0));
    struct Case {
        double station;
        double y;
    };
    const Case cases[] = {{0.0, -1.0}, {100.0, -1.0}, {150.0, -0.5}, {200.0, 0.0},
                          {250.0, 0.0}, {300.0, 0.0},  {700.0, 0.0},  {1000.0, 0.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(CurveAt(c.station), c.y, 1e-9) << c.station;
    }
}

// Cut left of the start gives a positive amount and fill right of it a negative one, so equal
// amounts at equal distances from station 500 give opposite values.
TEST_F(MassCurveViewTest, FillCountsDownSoAMirroredFillMirrorsTheCurveAboutTheStart)
{
    NewTask(cut, 100.0, 300.0, 800.0);
    NewTask(fill, 700.0, 900.0, 800.0);
    SetStart(road, 500.0);
    ShowView();

    EXPECT_EQ(m_view->GetMassRange(), std::make_pair(-800.0, 800.0));
    // At d 0 the check compares y with -y, which pins the curve to 0 at the start itself.
    for (double d : {0.0, 50.0, 150.0, 200.0, 300.0, 400.0, 500.0}) {
        EXPECT_NEAR(CurveAt(500.0 - d), -CurveAt(500.0 + d), 1e-9) << d;
    }
    // The mirror check would also hold for a curve that is 0 everywhere, so fixed values go with
    // it: between 200 and the start lie 400 of the 800 cut, hence -0.5, and between the start and
    // 800 lie 400 of the 800 fill, hence 0.5.
    EXPECT_NEAR(CurveAt(200.0), -0.5, 1e-9);
    EXPECT_NEAR(CurveAt(800.0), 0.5, 1e-9);
    EXPECT_LT(CurveAt(0.0), 0.0);
}

TEST_F(MassCurveViewTest, OverlappingTasksAndTasksOnOtherLocationsAddUp)
{
    NewTask(cut, 100.0, 300.0, 1000.0);
    NewTask(fill, 200.0, 400.0, 1000.0);
    domain::Location* ramp = nullptr;
    InTransaction([&] { ramp = &NewLine("Ramp", 0.0, 1000.0); });
    NewTask(cut, 0.0, 1000.0, 250.0, true, ramp);
    ShowView();

    // Both locations lie side by side on the axis, each over half of it.
    const LocationAxis& axis = *m_view->GetLocationAxis();
    ASSERT_TRUE(axis.ContainsLocation(*road));
    ASSERT_TRUE(axis.ContainsLocation(*ramp));
    const double rampStart = *axis.GetCoordinate(*ramp, 0.0, false, nullptr, true);
    const double roadStart = *axis.GetCoordinate(*road, 0.0, false, nullptr, true);
    // The curve runs on across locations from left to right, so the ramp's whole cut of 250 is
    // already counted where the road begins if the ramp comes first.
    const double before = rampStart < roadStart ? 250.0 : 0.0;
    // The ramp's 250 plus the road's peak of 500. This needs the ramp to the left: with the road
    // first, its peak of 500 would be back at 0 before the ramp adds its 250.
    EXPECT_NEAR(m_view->GetMassRange().second, 750.0, 1e-9);
    struct Case {
        double station;
        double amount;
    };
    // Over 200 to 300 cut and fill cancel out.
    const Case cases[] = {{100.0, 0.0}, {150.0, 250.0}, {200.0, 500.0}, {250.0, 500.0},
                          {300.0, 500.0}, {350.0, 250.0}, {400.0, 0.0}, {900.0, 0.0}};
    for (const Case& c : cases) {
        const double x = *axis.GetCoordinate(*road, c.station, false, nullptr, true);
        EXPECT_NEAR(m_view->SceneToValue(Curve().GetValueAt(x)), before + c.amount, 1e-9) << c.station;
    }
    // The road's cut and fill of 1000 each cancel, which leaves the ramp's 250 at the end of the
    // axis in either order.
    EXPECT_NEAR(m_view->SceneToValue(Curve().GetPoints().back().y()), 250.0, 1e-9);
}

// The same cut of 1000 is counted under different definitions, so the expected maximum is 1000
// times the coefficient, as in 1000 * 0.8 = 800, or 0 where the task is left out. A coefficient
// that is NaN counts as nothing instead of spreading into the sums.
TEST_F(MassCurveViewTest, OnlyTheDefinitionsMaterialsCountWithTheirCoefficients)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        double maximum;
    };
    const Case cases[] = {
        {"coefficient 1", [] {}, 1000.0},
        {"coefficient 0.8", [this] { curve->SetMaterialCoefficient(cut, 0.8); }, 800.0},
        {"material not in the definition", [this] { curve->RemoveMaterial(cut); }, 0.0},
        {"coefficient without a number",
         [this] { curve->SetMaterialCoefficient(cut, std::numeric_limits<double>::quiet_NaN()); }, 0.0},
        {"not must-haul while the definition asks for must-haul tasks",
         [this] {
             curve->onlyMustHaulTasks.Set(true);
             m_task->mustHaul.Set(false);
         },
         0.0},
        {"not must-haul while the definition takes every task", [this] { m_task->mustHaul.Set(false); }, 1000.0},
    };
    for (const Case& c : cases) {
        m_task = &NewTask(cut, 100.0, 200.0, 1000.0);
        // The case's change comes after its task is made, since some cases edit that task, and
        // before ShowView, so that the view is built from the final plan.
        InTransaction(c.arrange);
        ShowView();
        EXPECT_NEAR(m_view->GetMassRange().second, c.maximum, 1e-9) << c.name;
        // A flat curve maps every amount to the centre line.
        if (c.maximum == 0.0) {
            EXPECT_EQ(m_view->ValueToScene(500.0), 0.0) << c.name;
            EXPECT_EQ(m_view->SceneToValue(-1.0), 0.0) << c.name;
            EXPECT_NEAR(CurveAt(500.0), 0.0, 1e-12) << c.name;
        }
        // The view goes before the task it shows is destroyed. The transaction then puts back the
        // coefficient, even where the case removed the material, and the must-haul flag, so that
        // each case starts from the fixture's definition.
        m_view.reset();
        InTransaction([&] {
            m_task->Destroy();
            curve->SetMaterialCoefficient(cut, 1.0);
            curve->onlyMustHaulTasks.Set(false);
        });
    }
}

// Both materials get coefficient 1, so it is their mass usage and not a missing coefficient that
// keeps them out.
TEST_F(MassCurveViewTest, FacilityAndUnusedMaterialTasksNeverCount)
{
    domain::Material* facility = nullptr;
    domain::Material* unused = nullptr;
    InTransaction([&] {
        domain::Material& refined = domain::test::Create<domain::Material>(Project());
        facility = &domain::test::CreateFacility(Project(), *cut, refined);
        unused = &domain::test::Create<domain::Material>(Project());
        curve->SetMaterialCoefficient(facility, 1.0);
        curve->SetMaterialCoefficient(unused, 1.0);
    });
    // The test means something only while the two materials really have these usages, so they are
    // checked before the view is built.
    ASSERT_EQ(facility->GetMassUsage(), domain::MassUsage::Facility);
    ASSERT_EQ(unused->GetMassUsage(), domain::MassUsage::None);
    NewTask(facility, 100.0, 200.0, 1000.0);
    NewTask(unused, 300.0, 400.0, 1000.0);
    // A task that does count shows that the curve is not simply empty: 250 of fill gives the range
    // -250 to 0, without a trace of the two tasks of 1000.
    NewTask(fill, 500.0, 600.0, 250.0);
    ShowView();
    EXPECT_EQ(m_view->GetMassRange(), std::make_pair(-250.0, 0.0));
}

TEST_F(MassCurveViewTest, AStartOffTheAxisDrawsNoLineAndTheCurveCountsFromTheLeft)
{
    domain::Location* ramp = nullptr;
    InTransaction([&] {
        ramp = &NewLine("Ramp", 0.0, 100.0);
        // With the road as the active location the ramp is not on the axis, so the start on the
        // ramp has no coordinate. The label still names it, and the curve counts as if no start
        // were set.
        Settings().activeLocation.Set(road);
    });
    NewTask(cut, 100.0, 200.0, 1000.0);
    SetStart(ramp, 50.0);
    ShowView();
    EXPECT_FALSE(m_view->GetStartCoordinate());
    EXPECT_EQ(m_view->GetStartLabel(), QStringLiteral("Start location: Ramp, station: 50"));
    EXPECT_NEAR(CurveAt(50.0), 0.0, 1e-9);
    EXPECT_NEAR(CurveAt(500.0), -1.0, 1e-9);
}

// Station 1500 becomes the road's end at 1000, which is x 1. The whole cut then lies left of the
// start, so the curve begins at the top and has come down to 0 by station 200.
TEST_F(MassCurveViewTest, AStartStationOutsideItsLocationIsClampedOntoIt)
{
    NewTask(cut, 100.0, 200.0, 1000.0);
    SetStart(road, 1500.0);
    ShowView();
    ASSERT_TRUE(m_view->GetStartCoordinate());
    EXPECT_NEAR(*m_view->GetStartCoordinate(), 1.0, 1e-12);
    EXPECT_NEAR(CurveAt(0.0), -1.0, 1e-9);
    EXPECT_NEAR(CurveAt(999.0), 0.0, 1e-9);
}

TEST_F(MassCurveViewTest, TheStartLineIsDashedBlueBesideItsLabel)
{
    // No task is added, so the curve is flat and no filled area, whose colour is not fixed here,
    // lies behind the line to upset the colour test.
    SetStart(road, 500.0);
    ShowView();
    const QImage image = m_view->GetSceneWidget().grab().toImage();
    // A pixel is taken as blue by its margin over red, so that grey, white and black, where the
    // two are equal, do not count.
    const auto isBlue = [](const QColor& color) { return color.blue() > color.red() + 40; };
    const int x = qRound(ToPixel({0.5, 0.0}).x());
    int blue = 0;
    int rows = 0;
    for (int y = qRound(ToPixel({0.5, -0.3}).y()) + 1; y < qRound(ToPixel({0.5, 0.3}).y()); ++y) {
        blue += isBlue(image.pixelColor(x, y)) ? 1 : 0;
        ++rows;
    }
    // Dashed: blue along much of its length, not all of it.
    EXPECT_GT(blue, rows / 3);
    EXPECT_LT(blue, rows);
    // The line reaches from y -0.3 to 0.3, so these two points above and below it must not be
    // blue.
    for (double y : {-0.6, 0.6}) {
        EXPECT_FALSE(isBlue(image.pixelColor(QPoint(x, qRound(ToPixel({0.5, y}).y()))))) << y;
    }
    // The label runs down from the line's top, 5 pixels to its right.
    int dark = 0;
    const QPointF top = ToPixel({0.5, -0.3});
    for (int dy = 0; dy < 100; ++dy) {
        for (int dx = 0; dx < 14; ++dx) {
            dark += image.pixelColor(QPoint(x - dx + 2, qRound(top.y()) + dy)).lightness() < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20);
}

TEST_F(MassCurveViewTest, PositionTextListsTheLocationsUnderThePointer)
{
    StackSideOnMain("Main");
    ShowView();
    const auto& spans = m_view->GetLocationAxis()->GetSpans();
    // The first span is the main location up to station 200, where the side begins. The middle of
    // the second span is therefore station 300 on both, and half of the first span is station 100
    // on the main one alone.
    const double inside = spans[0].fraction + spans[1].fraction / 2.0;
    EXPECT_EQ(m_view->MakePositionIndicatorText({inside, 0.7}), QStringLiteral("Main: 300;Side: 300"));
    EXPECT_EQ(m_view->MakePositionText({inside, -0.2}, true), QStringLiteral("Main: 300;\nSide: 300"));
    EXPECT_EQ(m_view->MakePositionText({spans[0].fraction / 2.0, 0.0}, false), QStringLiteral("Main: 100"));
    // Beyond the end of the axis at x 1 there is no location to list, so the text is empty.
    EXPECT_EQ(m_view->MakePositionText({1.2, 0.0}, false), QString());
}

TEST_F(MassCurveViewTest, WithoutADefinitionOnlyTheCentreLineIsShown)
{
    InTransaction([&] { curve->Destroy(); });
    ShowView();
    EXPECT_EQ(m_view->GetCurveItem(), nullptr);
    const auto lines = ItemsOf<MassHaulCenterLine>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front()->zValue(), -10.0);
    EXPECT_EQ(m_view->GetScene().items().size(), 1);
    EXPECT_EQ(m_view->GetValueAxis()->GetMinimum(), 0.0);
    EXPECT_EQ(m_view->GetValueAxis()->GetMaximum(), 0.0);
    EXPECT_EQ(m_view->SceneToValue(-1.0), 0.0);
    // Cursor requests without a curve do nothing.
    m_view->ShowCursorInfo({0.5, 0.0});
    m_view->HideCursorInfo();
    // The contents do not depend on a curve: x 0 to 1 and y -1 to 1 with a margin of 0.01, so the
    // zoom in Rebuild has a proper rectangle here too.
    EXPECT_EQ(m_view->GetContentsRect(), QRectF(QPointF(-0.01, -1.01), QPointF(1.01, 1.01)));
}

TEST_F(MassCurveViewTest, TheNameLabelFollowsTheCurveAndKeepsItsPositionOnTheCurve)
{
    NewTask(cut, 100.0, 200.0, 1000.0);
    ShowView();
    const auto labels = ItemsOf<MovableLabelItem>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.front()->GetText(), QStringLiteral("Earth balance"));
    EXPECT_EQ(m_view->FindObjectOfItem(labels.front()), curve);
    EXPECT_EQ(m_view->FindObjectOfItem(&Curve()), curve);
    EXPECT_EQ(labels.front()->GetPosition(), 0.5);

    // The position is stored as a property of the curve, so it takes part in undo: once the edit
    // is undone the label is back at 0.5. The labels are looked up again after each Rebuild, as a
    // rebuild may replace the items.
    InTransaction([&] { curve->SetProperty(std::string("MassCurveView/labelPosition"), 0.25); });
    Rebuild();
    EXPECT_EQ(ItemsOf<MovableLabelItem>().front()->GetPosition(), 0.25);
    Doc().Undo();
    Rebuild();
    EXPECT_EQ(ItemsOf<MovableLabelItem>().front()->GetPosition(), 0.5);
}

// Each InTransaction is one undo step, and SetStart sets location and station in a single one, so
// the first Undo removes the whole start and the second the coefficient. The redo brings back the
// coefficient but not the start.
TEST_F(MassCurveViewTest, EditsOfTheDefinitionRebuildTheCurveAndUndoRestoresIt)
{
    NewTask(cut, 100.0, 200.0, 1000.0);
    ShowView();
    InTransaction([&] { curve->SetMaterialCoefficient(cut, 2.0); });
    Rebuild();
    EXPECT_NEAR(m_view->GetMassRange().second, 2000.0, 1e-9);
    // With coefficient 2 the cut counts 2000 over 100 to 200. A start in its middle leaves 1000 on
    // the left and -1000 on the right, so the maximum halves.
    SetStart(road, 150.0);
    Rebuild();
    ASSERT_TRUE(m_view->GetStartCoordinate());
    EXPECT_NEAR(m_view->GetMassRange().second, 1000.0, 1e-9);

    Doc().Undo();
    Rebuild();
    EXPECT_FALSE(m_view->GetStartCoordinate());
    EXPECT_NEAR(m_view->GetMassRange().second, 2000.0, 1e-9);
    Doc().Undo();
    Rebuild();
    EXPECT_NEAR(m_view->GetMassRange().second, 1000.0, 1e-9);
    Doc().Redo();
    Rebuild();
    EXPECT_NEAR(m_view->GetMassRange().second, 2000.0, 1e-9);
}

TEST_F(MassCurveViewTest, PointerMovesShowTheReadOutAndTheNameLabelTakesItAway)
{
    NewTask(cut, 100.0, 200.0, 1000.0);
    // Moves the name label to the flat beginning of the curve, away from x 0.5, where the pointer
    // is to bring up the read-out.
    InTransaction([&] { curve->SetProperty(std::string("MassCurveView/labelPosition"), 0.02); });
    ShowView();
    SceneWidget& scene = m_view->GetSceneWidget();
    // 30 pixels below the curve is well within the 100 pixels in which a nearest point is found.
    QTest::mouseMove(&scene, (ToPixel({0.5, -1.0}) + QPointF(0.0, 30.0)).toPoint());
    ASSERT_NE(Curve().GetCursorLabel(), nullptr);
    EXPECT_TRUE(Curve().GetCursorLabel()->GetText().startsWith(QStringLiteral("<b>Road</b><br>Station: 500")));
    EXPECT_EQ(Window().GetPositionText(), QStringLiteral("Road: 500"));

    // Over the name label (above the flat start of the curve) the read-out goes.
    const MovableLabelItem& label = *ItemsOf<MovableLabelItem>().front();
    const QPoint overLabel = ToPixel(label.sceneBoundingRect().center()).toPoint();
    ASSERT_TRUE(scene.rect().contains(overLabel));
    // The curve is near enough for a read-out at the label's centre, so its going away is due to
    // the label and not to distance.
    ASSERT_TRUE(Curve().FindNearestPoint(label.sceneBoundingRect().center()));
    QTest::mouseMove(&scene, overLabel);
    EXPECT_EQ(Curve().GetCursorLabel(), nullptr);

    // Brings the read-out back, so that the leave event has something to remove.
    QTest::mouseMove(&scene, (ToPixel({0.5, -1.0}) + QPointF(0.0, 30.0)).toPoint());
    ASSERT_NE(Curve().GetCursorLabel(), nullptr);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&scene, &leave);
    EXPECT_EQ(Curve().GetCursorLabel(), nullptr);
}

/// A road and a ramp with cuts and fills, and a mass curve over them that starts at
/// station 400 of the road.
void BuildRoad(domain::Project& project)
{
    using domain::test::Create;
    auto& road = domain::test::CreateStraightLocation(project, "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
    auto& ramp = domain::test::CreateStraightLocation(project, "Ramp", {0.0, 0.0, 0.0}, {300.0, 0.0, 300.0});
    auto& fill = Create<domain::Material>(project);
    fill.SetName("Embankment");
    auto& earth = Create<domain::Material>(project);
    earth.SetName("Earth");
    fill.AddOrUpdateSource(earth, 1.0);
    const std::pair<double, double> cuts[] = {{0.0, 150.0}, {250.0, 380.0}, {600.0, 700.0}, {850.0, 1000.0}};
    const std::pair<double, double> fills[] = {{160.0, 240.0}, {420.0, 580.0}, {720.0, 840.0}};
    for (const auto& [from, to] : cuts) {
        // Cuts hold 10 per station and fills 12, the latter counted at 0.9: the cut from 250 to
        // 380 adds 1300, the fill from 420 to 580 takes off 1920 * 0.9 = 1728.
        Create<Task>(*project.rootTask(), &earth, &road, from, to, 10.0 * (to - from));
    }
    for (const auto& [from, to] : fills) {
        Create<Task>(*project.rootTask(), &fill, &road, from, to, 12.0 * (to - from));
    }
    Create<Task>(*project.rootTask(), &fill, &ramp, 0.0, 300.0, 1500.0);
    auto& curve = Create<presentation::MassCurve>(*presentation::FindSettings(project));
    curve.SetName("Earthworks balance");
    curve.unit.Set("m3");
    curve.SetMaterialCoefficient(&earth, 1.0);
    curve.SetMaterialCoefficient(&fill, 0.9);
    curve.groundZeroLocation.Set(&road);
    // Station 400 lies in the gap between the cut that ends at 380 and the fill that begins at
    // 420, so the curve is flat around its start.
    curve.groundZeroStation.Set(400.0);
}

TEST(MassCurveWindowTest, TheMainWindowOpensTheMassCurveView)
{
    const ClassIdType kind = presentation::MassCurveViewSettings::GetStaticClassId();
    auto window = test::MakeQuietMainWindow();
    QApplication::setActiveWindow(window.get());
    window->NewDocument();
    {
        Transaction transaction(window->GetDocument()->GetStateManager().GetTransactionManager(),
                                TransactionFlags::None);
        BuildRoad(*window->GetDocument()->GetProject());
        transaction.Commit(QStringLiteral("test"));
    }
    dock::DockWidget* pane = window->NewView(kind);
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<MassCurveView*>(pane->GetWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetCurveItem(), nullptr);
    EXPECT_TRUE(view->GetStartCoordinate());
    // Asking again for the same kind of view gives the pane that is already open, not a second
    // one.
    EXPECT_EQ(window->NewView(kind), pane);

    // The picture is written only when the variable names a folder; otherwise the window is never
    // shown.
    if (const QByteArray folder = qgetenv("MW_SCREENSHOT_DIR"); !folder.isEmpty()) {
        window->resize(1200, 700);
        window->show();
        QApplication::processEvents();
        view->GetSceneWidget().SetViewRect(view->GetContentsRect());
        QApplication::processEvents();
        view->ShowCursorInfo(QPointF(0.62, -0.2));
        window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("masscurve.png")));
    }
    // The order matters: the window goes first, while the contexts still exist, then the contexts
    // are removed from the process-wide manager so that they do not stay for later tests. Objects
    // given to deleteLater wait for an event loop that does not run here, so their deletion is
    // delivered by hand.
    window.reset();
    for (const char* name : {"Document", "Object", "View", "DocumentView", "GraphicalView", "MassCurveView"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace mw::gui
