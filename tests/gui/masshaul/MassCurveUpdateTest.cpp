// The mass-curve view after one commit: a change of tasks that leaves what each counted
// task adds to the curve, and which tasks count, as they were (a rename, a font, an amount
// of a material the curve does not count) keeps the scene, and must then show what a view
// built afresh over the same plan shows; anything else must be refused, so that the view
// rebuilds.

#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <QGraphicsScene>

#include <gtest/gtest.h>

#include "../graphics/TestGraphicalView.h"
#include "../schedule/CommitUpdateTest.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/masshaul/MassCurveItem.h"
#include "gui/masshaul/MassCurveView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/charts/MassCurve.h"
#include "presentation/views/Settings.h"

namespace mw::gui::test {
namespace {

using domain::Task;

class TestMassCurve : public MassCurveView {
public:
    explicit TestMassCurve(DocumentViewManager& manager) : MassCurveView(manager) {}
    using MassCurveView::UpdateChanged;
};

/// A road, stations 0 to 1000, with a cut of rock and a fill of embankment that the curve
/// counts, a task of topsoil that it does not, and the curve's start at station 500; the
/// curve counts must-haul tasks only.
class MassCurveUpdateTest : public CommitUpdateTest {
protected:
    MassCurveUpdateTest()
    {
        InTransaction([this] {
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            embankment = &domain::test::Create<domain::Material>(Project());
            embankment->SetName("Embankment");
            rock = &domain::test::Create<domain::Material>(Project());
            rock->SetName("Rock");
            embankment->AddOrUpdateSource(*rock, 1.0);
            topsoil = &domain::test::Create<domain::Material>(Project());
            topsoil->SetName("Topsoil");
            curve = &domain::test::Create<presentation::MassCurve>(*presentation::FindSettings(Project()));
            curve->SetName("Earth balance");
            curve->unit.Set("m3");
            curve->SetMaterialCoefficient(rock, 1.0);
            curve->SetMaterialCoefficient(embankment, 1.0);
            curve->groundZeroLocation.Set(road);
            curve->groundZeroStation.Set(500.0);
            curve->onlyMustHaulTasks.Set(true);
            cut = NewTask("Cut", rock, 0.0, 300.0, 3000.0);
            fill = NewTask("Fill", embankment, 600.0, 1000.0, 2000.0);
            soil = NewTask("Soil", topsoil, 300.0, 500.0, 1000.0);
        });
    }
    // The view goes before its manager.
    ~MassCurveUpdateTest() override { m_view.reset(); }

    /// Inside a transaction: a top-level must-haul task with `amount` spread over the stations.
    Task* NewTask(const std::string& name, domain::Material* material, double from, double to, double amount)
    {
        Task& task = domain::test::Create<Task>(*Project().rootTask(), material, road, from, to, amount);
        task.SetName(name);
        task.mustHaul.Set(true);
        return &task;
    }

    /// A view in the first manager, or with `second` in another one, since a manager holds
    /// one view of an id; the whole contents in view.
    std::unique_ptr<TestMassCurve> MakeView(bool second = false)
    {
        auto view = std::make_unique<TestMassCurve>(Manager(second));
        view->resize(900, 500);
        view->show();
        view->Refresh();
        view->UpdateContents();
        view->GetSceneWidget().SetViewRect(view->GetContentsRect());
        view->FinishUpdate();
        return view;
    }

    /// Every item, sorted: its kind, object, depth and place; the curve's points, the
    /// labels' texts; then the start label and the range of amounts.
    static std::string DescribeScene(const MassCurveView& view)
    {
        std::vector<std::string> lines;
        for (const QGraphicsItem* item : view.GetScene().items()) {
            const domain::Object* object = view.FindObjectOfItem(item);
            std::ostringstream out;
            out << typeid(*item).name() << ' ' << (object != nullptr ? object->GetName() : std::string("-")) << " z"
                << item->zValue();
            if (const auto* graphics = dynamic_cast<const GraphicsItem*>(item)) {
                const QRectF rect = graphics->GetSceneRect();
                out << " at " << rect.x() << ',' << rect.y() << ',' << rect.width() << ',' << rect.height();
            }
            if (const auto* curveItem = dynamic_cast<const MassCurveItem*>(item)) {
                for (const QPointF& point : curveItem->GetPoints()) {
                    out << ' ' << point.x() << ';' << point.y();
                }
            }
            if (const auto* label = dynamic_cast<const MovableLabelItem*>(item)) {
                out << " text " << label->GetText().toStdString();
            }
            lines.push_back(out.str());
        }
        const auto [minimum, maximum] = view.GetMassRange();
        lines.push_back("start " + view.GetStartLabel().toStdString() + " range " + std::to_string(minimum) + ' ' +
                        std::to_string(maximum));
        return JoinSorted(std::move(lines));
    }

    /// The commits stay: those that the view takes come first.
    std::vector<Change> MakeChanges()
    {
        return {
            {"rename", [this] { cut->SetName("Cut 2"); }, true, false},
            {"font size", [this] { fill->SetProperty("fontSize", 17); }, true, false},
            {"comment", [this] { cut->comment.Set("by night"); }, true, false},
            {"amount of a material the curve does not count", [this] { soil->Add(300.0, 500.0, 500.0, true); },
             true, false},
            {"amount", [this] { cut->Add(0.0, 300.0, 500.0, true); }, false, true},
            {"stations",
             [this] {
                 fill->Remove(600.0, 1000.0);
                 fill->Add(700.0, 1000.0, 2000.0, true);
             },
             false, true},
            {"no longer must haul", [this] { cut->mustHaul.Set(false); }, false, true},
            {"material the curve counts", [this] { soil->material.Set(rock); }, false, true},
            {"material the curve does not count", [this] { soil->material.Set(topsoil); }, false, true},
            {"start location's name", [this] { road->SetName("Main road"); }, false, true},
            {"curve name", [this] { curve->SetName("Balance"); }, false, true},
            {"new task", [this] { NewTask("Trim", rock, 500.0, 600.0, 100.0); }, false, true},
            {"removed task", [this] { cut->Destroy(); }, false, true},
        };
    }

    domain::Location* road = nullptr;
    domain::Material* rock = nullptr;
    domain::Material* embankment = nullptr;
    domain::Material* topsoil = nullptr;
    presentation::MassCurve* curve = nullptr;
    Task* cut = nullptr;
    Task* fill = nullptr;
    Task* soil = nullptr;
    /// The view the changes are applied to.
    std::unique_ptr<TestMassCurve> m_view;
};

TEST_F(MassCurveUpdateTest, TheViewShowsWhatARebuildShows)
{
    ExpectUpdatesShowWhatARebuildShows<TestMassCurve>(
        MakeChanges(), m_view, [this](bool second) { return MakeView(second); }, &DescribeScene,
        [](TestMassCurve& view, const Change&) {
            // The curve is there to be kept.
            ASSERT_NE(view.GetCurveItem(), nullptr);
            ASSERT_GT(view.GetCurveItem()->GetPoints().size(), 2U);
        });
}


TEST_F(MassCurveUpdateTest, WithoutACurveTaskChangesLeaveTheViewAsARebuildShowsIt)
{
    InTransaction([this] { curve->Destroy(); });
    ExpectUpdatesShowWhatARebuildShows<TestMassCurve>(
        {{"rename", [this] { cut->SetName("Cut 2"); }, true, false},
         {"amount", [this] { cut->Add(0.0, 300.0, 500.0, true); }, true, false},
         {"stations",
          [this] {
              fill->Remove(600.0, 1000.0);
              fill->Add(700.0, 1000.0, 2000.0, true);
          },
          true, false},
         {"location's name", [this] { road->SetName("Main road"); }, false, true},
         {"new task", [this] { NewTask("Trim", rock, 500.0, 600.0, 100.0); }, false, true},
         {"new curve",
          [this] {
              auto& added = domain::test::Create<presentation::MassCurve>(*presentation::FindSettings(Project()));
              added.SetMaterialCoefficient(rock, 1.0);
          },
          false, true}},
        m_view, [this](bool second) { return MakeView(second); }, &DescribeScene,
        [](TestMassCurve& view, const Change&) { ASSERT_EQ(view.GetCurveItem(), nullptr); });
}

}  // namespace
}  // namespace mw::gui::test
