/*
 * Draws tasks with mouse events on the scene widget and checks what the project holds afterwards.
 * A drag's height above or below the centre line picks the material, its direction the order, its
 * ends the stations and its area the quantity. Stations and heights pass through whole pixels on
 * the way in, so results are compared with tolerances. Most tests also undo the drawing, to show
 * that the task and whatever was created along with it form one step of the history.
 */
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "MassHaulTestFixture.h"
#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"
#include "gui/document/Document.h"
#include "gui/masshaul/MassHaulTaskInputHandler.h"

namespace mw::gui {
namespace {

using domain::MassUsage;
using domain::Task;
using domain::TaskOrder;

// The helpers work on the current view, so a test calls ShowView before it asks for a pixel or
// draws.
class MassHaulTaskInputTest : public test::MassHaulTest {
protected:
    /// Draws with the task mode from press to release, in scene-widget pixels.
    void Draw(const QPoint& press, const QPoint& release)
    {
        // The mode is started anew for each drawing. A failed ASSERT leaves only this helper and
        // not the test, so the tests check the number of tasks themselves.
        ASSERT_TRUE(m_view->InsertObject(Task::GetStaticClassId()));
        ASSERT_NE(dynamic_cast<MassHaulTaskInputHandler*>(m_view->GetInputHandler()), nullptr);
        SceneWidget& widget = m_view->GetSceneWidget();
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, press);
        // One move halfway and one at the end, so that the handler sees a drag before the release.
        // For a click all the points are the same.
        for (const QPoint& point : {(press + release) / 2, release}) {
            // A move has no button of its own; the left button is passed as the one held down,
            // which marks the move as part of a drag.
            QMouseEvent move(QEvent::MouseMove, point, widget.mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&widget, &move);
        }
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, release);
    }
    /// The pixel of a station of the road at scene height y.
    QPoint Pixel(double station, double y) const
    {
        // The result is dereferenced unchecked, so the road has to be on the axis of the view
        // shown.
        const double x = *m_view->GetLocationAxis()->GetCoordinate(*road, station, false, nullptr, true);
        return m_view->GetSceneWidget().MapFromScene(QPointF(x, y));
    }
    QPointF Scene(const QPoint& pixel) const { return m_view->GetSceneWidget().MapToScene(pixel); }
    // The tests take the last entry as the task just drawn. Such a task must not be used after the
    // drawing is undone.
    std::vector<Task*> Tasks() const { return Project().rootTask()->GetTasks(); }
    std::string Head() const { return History().GetHead().GetMessage(); }
    /// The pixel is a few stations wide: stations of the task within that.
    static void ExpectStations(const Task& task, double from, double to)
    {
        ASSERT_TRUE(task.GetStartStation() && task.GetEndStation());
        EXPECT_NEAR(*task.GetStartStation(), from, 2.0);
        EXPECT_NEAR(*task.GetEndStation(), to, 2.0);
    }
};

TEST_F(MassHaulTaskInputTest, AClickOrAVerticalDragMakesANonLinearTaskWithoutAmount)
{
    ShowView();
    // The first release is on the press itself, the second straight below it and across the line;
    // neither covers any stations.
    for (const QPoint& release : {Pixel(250.0, -0.3), Pixel(250.0, 0.4)}) {
        const std::size_t before = Tasks().size();
        Draw(Pixel(250.0, -0.3), release);
        ASSERT_EQ(Tasks().size(), before + 1);
        const Task& task = *Tasks().back();
        EXPECT_EQ(task.GetOrder(), TaskOrder::NON_LINEAR);
        ASSERT_TRUE(task.GetCenterOfMass());
        EXPECT_NEAR(*task.GetCenterOfMass(), 250.0, 2.0);
        // Without a range the side of the line does not count: the press at -0.3 still gives
        // neither cut nor fill.
        EXPECT_EQ(task.material(), Project().nullMaterial());
        // No quantity and a quantity of 0 are both accepted as no amount.
        EXPECT_FALSE(task.GetQuantity().has_value() && *task.GetQuantity() != 0.0);
        EXPECT_EQ(Head(), "New Task");
        // Takes the task back, so that the second release starts from the same project.
        Doc().Undo();
        EXPECT_EQ(Tasks().size(), before);
    }
}

TEST_F(MassHaulTaskInputTest, DragsAboveTheLineCutAndBelowFillInTheDrawnDirection)
{
    ShowView();
    struct Case {
        double pressStation;
        double pressY;
        double releaseStation;
        double releaseY;
        domain::Material* material;
        TaskOrder order;
    };
    const Case cases[] = {
        {100.0, -0.4, 300.0, -0.1, cut, TaskOrder::LOW},
        {300.0, -0.4, 100.0, -0.1, cut, TaskOrder::HIGH},
        {100.0, 0.1, 300.0, 0.4, fill, TaskOrder::LOW},
        // Mostly above the line is still cut; a sum of exactly 0 is fill.
        {100.0, -0.5, 300.0, 0.2, cut, TaskOrder::LOW},
        {300.0, -0.25, 100.0, 0.25, fill, TaskOrder::HIGH},
    };
    // The stations come out as 100 to 300 whichever way the drag went; only the order keeps the
    // direction, LOW for rising stations and HIGH for falling ones. For the material the two
    // heights are added: -0.5 + 0.2 = -0.3 is cut, -0.25 + 0.25 = 0 is fill.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pressStation << " " << c.pressY << " " << c.releaseY);
        // Rounding to pixels could tip a sum of 0 to the other side, so the heights are mapped
        // back and checked against the expected material before anything is drawn.
        const QPoint press = Pixel(c.pressStation, c.pressY);
        const QPoint release = Pixel(c.releaseStation, c.releaseY);
        // The sign decides on the pixels' own scene heights.
        ASSERT_EQ(Scene(press).y() + Scene(release).y() < 0.0, c.material == cut);
        const std::size_t before = Tasks().size();
        const std::size_t locations = Project().GetLocations(true).size();
        Draw(press, release);
        ASSERT_EQ(Tasks().size(), before + 1);
        const Task& task = *Tasks().back();
        EXPECT_EQ(task.material(), c.material);
        EXPECT_EQ(task.GetOrder(), c.order);
        ExpectStations(task, 100.0, 300.0);
        // Over a top-level road the task gets a location of its own under it.
        ASSERT_NE(task.location(), nullptr);
        EXPECT_EQ(task.location()->parent(), road);
        EXPECT_EQ(Project().GetLocations(true).size(), locations + 1);
        EXPECT_EQ(Head(), "New Task");
        // One step takes the task and its new location back.
        Doc().Undo();
        EXPECT_EQ(Tasks().size(), before);
        EXPECT_EQ(Project().GetLocations(true).size(), locations);
    }
}

TEST_F(MassHaulTaskInputTest, TheDraggedAreaSetsTheAmountAndAViewWithoutAmountsGivesTenThousand)
{
    ShowView();
    // The scale is 0 while the view shows no amounts, so the area of a drag cannot be turned into
    // a quantity.
    ASSERT_DOUBLE_EQ(m_view->GetAmountScale(), 0.0);
    Draw(Pixel(100.0, -0.4), Pixel(300.0, -0.1));
    ASSERT_TRUE(Tasks().back()->GetQuantity());
    EXPECT_DOUBLE_EQ(*Tasks().back()->GetQuantity(), 10000.0);
    // Without this the drawn task would still be there and count in the amounts of the next view.
    Doc().Undo();

    NewTask("Cut", cut, 0.0, 1000.0, 5000.0);
    ShowView();
    ASSERT_GT(m_view->GetAmountScale(), 0.0);
    const QPoint press = Pixel(100.0, -0.4);
    const QPoint release = Pixel(300.0, -0.1);
    // The area is measured between the rounded pixels, as the handler gets them, which allows the
    // tight tolerance of the first check.
    const QPointF a = Scene(press);
    const QPointF b = Scene(release);
    Draw(press, release);
    const Task& task = *Tasks().back();
    ASSERT_TRUE(task.GetQuantity());
    // The scale is read after the drawing, so this holds only while the new task has not changed
    // it. In scene units the drag is about 0.3 by 0.2, and 5000 / 0.5 gives a scale of 10000: 0.3
    // * 0.2 * 10000 = 600.
    EXPECT_NEAR(*task.GetQuantity(), std::abs(a.y() - b.y()) * std::abs(a.x() - b.x()) * m_view->GetAmountScale(),
                1e-6 * *task.GetQuantity());
    // The bar of 5 per station stands 0.5 high, so a drag of 0.3 over 200 stations holds
    // 0.6 of its density there: 600.
    EXPECT_NEAR(*task.GetQuantity(), 600.0, 15.0);
}

TEST_F(MassHaulTaskInputTest, WithoutCutAndFillMaterialsTheFirstDragMakesBothOnce)
{
    InTransaction([&] {
        cut->Destroy();
        fill->Destroy();
    });
    ShowView();
    // The project's null material has no mass usage.
    const std::size_t before = Project().GetMaterials().size();
    Draw(Pixel(100.0, -0.4), Pixel(300.0, -0.1));
    std::vector<domain::Material*> materials = Project().GetMaterials();
    ASSERT_EQ(materials.size(), before + 2);
    // Drops the materials that were there before; the new ones follow them in the order of their
    // creation, cut first.
    materials.erase(materials.begin(), materials.begin() + before);
    EXPECT_EQ(materials[0]->GetName(), "Cut");
    EXPECT_EQ(materials[1]->GetName(), "Fill");
    EXPECT_EQ(materials[0]->GetMassUsage(), MassUsage::Cut);
    EXPECT_EQ(materials[1]->GetMassUsage(), MassUsage::Fill);
    // The new cut material is linked to the new fill material with a factor of 1.
    ASSERT_EQ(materials[0]->destinations().size(), 1u);
    EXPECT_EQ(materials[0]->destinations().begin()->first, materials[1]);
    EXPECT_DOUBLE_EQ(materials[0]->destinations().begin()->second, 1.0);
    EXPECT_EQ(Tasks().back()->material(), materials[0]);

    // A drag below the line uses the fill material that the drag above the line left behind.
    Draw(Pixel(500.0, 0.1), Pixel(700.0, 0.4));
    EXPECT_EQ(Project().GetMaterials().size(), before + 2);
    EXPECT_EQ(Tasks().back()->material(), materials[1]);
    EXPECT_EQ(Tasks().size(), 2u);

    // Each drag is one step, the new materials with the first.
    Doc().Undo();
    EXPECT_EQ(Project().GetMaterials().size(), before + 2);
    // The second undo reaches the first drag, and only then do the two materials go.
    Doc().Undo();
    EXPECT_EQ(Project().GetMaterials().size(), before);
    EXPECT_TRUE(Tasks().empty());
}

TEST_F(MassHaulTaskInputTest, TheFirstCutMaterialInTheProjectIsTaken)
{
    domain::Material* second = nullptr;
    InTransaction([&] {
        second = &domain::test::Create<domain::Material>(Project());
        second->SetName("Rock");
        second->AddOrUpdateDestination(*fill, 1.0);
    });
    // Having a fill material as its destination makes this one a cut material too. Otherwise there
    // would be no choice between two, and the test would show nothing.
    ASSERT_EQ(second->GetMassUsage(), MassUsage::Cut);
    ShowView();
    const std::size_t before = Project().GetMaterials().size();
    Draw(Pixel(100.0, -0.4), Pixel(300.0, -0.1));
    EXPECT_EQ(Tasks().back()->material(), cut);
    EXPECT_EQ(Project().GetMaterials().size(), before);
}

TEST_F(MassHaulTaskInputTest, ADragAcrossTwoLocationsMakesNothing)
{
    domain::Location* side = nullptr;
    InTransaction([&] {
        side = &NewLocation("Side", 0.0, 500.0);
        // No single location is active, so that the road and the side road can both be found on
        // the axis.
        Settings().activeLocation.Set(nullptr);
    });
    ShowView();
    const std::size_t before = Tasks().size();
    // Pixel() knows only the road, so the point on the side road is worked out here.
    const double x = *m_view->GetLocationAxis()->GetCoordinate(*side, 250.0, false, nullptr, true);
    Draw(Pixel(100.0, -0.3), m_view->GetSceneWidget().MapFromScene(QPointF(x, -0.3)));
    EXPECT_EQ(Tasks().size(), before);
    QStringList messages;
    // Draw returns while the message box is still open, so the box is looked for among the
    // application's windows.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            messages << box->text();
            // Closed here so that it does not stay open into later tests.
            box->close();
        }
    }
    // Comparing the whole list also fails if no box or a second one was open.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Both ends must be on the same location")});
}

}  // namespace
}  // namespace mw::gui
