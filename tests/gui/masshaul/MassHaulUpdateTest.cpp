// The mass-haul view after one commit: a change that leaves every band, marker and arc
// where it was (a rename, a font, a comment) only reads the items' looks again, and must
// then show what a view built afresh over the same plan shows; changes that move, add,
// remove or hide anything must be refused, so that the view rebuilds.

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
#include "domain/locations/Haul.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/masshaul/MassHaulHaul.h"
#include "gui/masshaul/MassHaulRect.h"
#include "gui/masshaul/MassHaulTask.h"
#include "gui/masshaul/MassHaulView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/MassHaulViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"

namespace mw::gui::test {
namespace {

using domain::Task;

class TestMassHaul : public MassHaulView {
public:
    explicit TestMassHaul(DocumentViewManager& manager) : MassHaulView(manager) {}
    using MassHaulView::UpdateChanged;
};

/// A road, stations 0 to 1000; two cuts of earth, a fill of embankment and a task with no
/// amount (a marker); a haul from the first cut to the fill; task labels shown.
class MassHaulUpdateTest : public CommitUpdateTest {
protected:
    MassHaulUpdateTest()
    {
        InTransaction([this] {
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            earth = &domain::test::Create<domain::Material>(Project());
            earth->SetName("Earth");
            embankment = &domain::test::Create<domain::Material>(Project());
            embankment->SetName("Embankment");
            earth->AddOrUpdateDestination(*embankment, 1.0);
            Settings().activeLocation.Set(road);
            Settings().showTaskLabels.Set(true);
            cut = NewTask("Cut", earth, 0.0, 300.0, 3000.0);
            other = NewTask("Other cut", earth, 300.0, 500.0, 1000.0);
            fill = NewTask("Fill", embankment, 600.0, 1000.0, 3000.0);
            marker = NewTask("Marker", earth, 700.0, 800.0, 0.0);
            haul = &domain::test::Create<domain::Haul>(*cut, 0.0, 150.0, 300.0, *fill, 600.0, 800.0, 1000.0, 1000.0,
                                                       *earth, nullptr, 600.0, domain::Route{}, date::Date(),
                                                       date::Date(), false);
            haul->SetProperty("MassHaulView/visible", true);
        });
    }
    // The view goes before its manager.
    ~MassHaulUpdateTest() override { m_view.reset(); }

    presentation::MassHaulViewSettings& Settings()
    {
        return *presentation::FindSettings(Project())->massHaulViewSettings();
    }

    /// Inside a transaction: a top-level task with `amount` spread over the stations.
    Task* NewTask(const std::string& name, domain::Material* material, double from, double to, double amount)
    {
        Task& task = domain::test::CreateTopTask(Project());
        task.SetName(name);
        task.location.Set(road);
        task.material.Set(material);
        task.Add(from, to, amount, true);
        return &task;
    }

    /// A view in the first manager, or with `second` in another one, since a manager holds
    /// one view of an id; the whole contents in view.
    std::unique_ptr<TestMassHaul> MakeView(bool second = false)
    {
        auto view = std::make_unique<TestMassHaul>(Manager(second));
        view->resize(900, 500);
        view->show();
        view->Refresh();
        view->UpdateContents();
        view->GetSceneWidget().SetViewRect(view->GetContentsRect());
        view->FinishUpdate();
        return view;
    }

    /// Every item, sorted: its kind, object, depth, place, label, its font and tool tip; arcs
    /// with their pen.
    static std::string DescribeScene(const MassHaulView& view)
    {
        std::vector<std::string> lines;
        for (const QGraphicsItem* item : view.GetScene().items()) {
            const domain::Object* object = view.FindObjectOfItem(item);
            std::ostringstream out;
            out << typeid(*item).name() << ' ' << (object != nullptr ? object->GetName() : std::string("-")) << " z"
                << item->zValue() << " opacity " << item->effectiveOpacity();
            if (const auto* graphics = dynamic_cast<const GraphicsItem*>(item)) {
                const QRectF rect = graphics->GetSceneRect();
                out << " at " << rect.x() << ',' << rect.y() << ',' << rect.width() << ',' << rect.height();
            }
            if (const auto* band = dynamic_cast<const MassHaulTask*>(item)) {
                out << " label " << band->GetLabel().toStdString() << " font "
                    << band->GetLabelFont().toString().toStdString() << " tip " << band->GetToolTip().toStdString();
            }
            if (const auto* rect = dynamic_cast<const MassHaulRect*>(item)) {
                out << " label " << rect->GetLabel().toStdString() << " font "
                    << rect->GetLabelFont().toString().toStdString() << " tip " << rect->GetToolTip().toStdString();
            }
            if (const auto* arc = dynamic_cast<const MassHaulHaul*>(item)) {
                // What a hover shows: the tip written at the first hover, else a new one.
                const QString tip = arc->toolTip().isEmpty() ? arc->MakeToolTipText() : arc->toolTip();
                out << " pen " << arc->GetPen().color().name().toStdString() << " tip " << tip.toStdString();
            }
            lines.push_back(out.str());
        }
        return JoinSorted(std::move(lines));
    }

    /// The commits stay: those that the view takes come first, while every kind of item is there.
    std::vector<Change> MakeChanges()
    {
        return {
            {"rename", [this] { cut->SetName("Cut 2"); }, true, true},
            {"rename the marker's task", [this] { marker->SetName("Marker 2"); }, true, true},
            {"font size", [this] { fill->SetProperty("fontSize", 17); }, true, true},
            {"bold marker", [this] { marker->SetProperty("fontBold", true); }, true, true},
            {"comment", [this] { other->comment.Set("by night"); }, true, false},
            {"material colour, which bands and arcs take", [this] { earth->SetProperty("color", serialization::Color(0xff802020)); },
             false, true},
            {"amount", [this] { other->Add(300.0, 500.0, 500.0, true); }, false, true},
            {"stations",
             [this] {
                 other->Remove(300.0, 500.0);
                 other->Add(350.0, 550.0, 1000.0, true);
             },
             false, true},
            {"material", [this] { other->material.Set(embankment); }, false, true},
            {"hidden task",
             [this] { other->SetProperty(m_view->MakeSettingsKey(QStringLiteral("visible")).toStdString(), false); },
             false, true},
            {"hidden arc", [this] { haul->SetProperty("MassHaulView/visible", false); }, false, true},
            {"material name", [this] { earth->SetName("Rock"); }, false, true},
            {"own settings", [this] { Settings().showTaskLabels.Set(false); }, false, true},
            {"new task", [this] { NewTask("Trim", earth, 500.0, 600.0, 100.0); }, false, true},
            {"removed task", [this] { other->Destroy(); }, false, true},
        };
    }

    domain::Location* road = nullptr;
    domain::Material* earth = nullptr;
    domain::Material* embankment = nullptr;
    Task* cut = nullptr;
    Task* other = nullptr;
    Task* fill = nullptr;
    Task* marker = nullptr;
    domain::Haul* haul = nullptr;
    /// The view the changes are applied to.
    std::unique_ptr<TestMassHaul> m_view;
};

TEST_F(MassHaulUpdateTest, TheViewShowsWhatARebuildShows)
{
    ExpectUpdatesShowWhatARebuildShows<TestMassHaul>(
        MakeChanges(), m_view, [this](bool second) { return MakeView(second); }, &DescribeScene,
        [](TestMassHaul& view, const Change& change) {
            if (change.takes) {
                // Every kind of item is there to be read again.
                ASSERT_FALSE(FindSceneItems<MassHaulTask>(view.GetScene()).empty());
                ASSERT_FALSE(FindSceneItems<MassHaulRect>(view.GetScene()).empty());
                ASSERT_FALSE(FindSceneItems<MassHaulHaul>(view.GetScene()).empty());
            }
            // The arcs were hovered: their tips are written.
            for (MassHaulHaul* arc : FindSceneItems<MassHaulHaul>(view.GetScene())) {
                arc->setToolTip(arc->MakeToolTipText());
            }
        });
}


TEST_F(MassHaulUpdateTest, LabelsThatReadARenamedTaskShowItsNewName)
{
    // Below a sum task: a band named from the sum task through the name template, and a
    // marker whose own label reads it; `cut` is read by no other label.
    Task* works = nullptr;
    InTransaction([&] {
        works = &domain::test::CreateTopTask(Project());
        works->SetName("Works");
        for (const double amount : {500.0, 0.0}) {
            Task& child = domain::test::Create<Task>(*works);
            child.location.Set(road);
            child.material.Set(earth);
            child.Add(500.0, 600.0, amount, true);
            if (amount > 0.0) {
                child.SetProperty("autoname", true);
            } else {
                child.SetName("Note");
                child.SetProperty("MassHaulView/label", std::string("[name] in [taskParent]"));
            }
        }
        Project().SetProperty("defaultTaskName", std::string("[material] of [taskParent]"));
    });
    const auto labels = [](const MassHaulView& view) {
        std::vector<std::string> texts;
        for (const MassHaulTask* band : FindSceneItems<MassHaulTask>(view.GetScene())) {
            texts.push_back(band->GetLabel().toStdString());
        }
        for (const MassHaulRect* rect : FindSceneItems<MassHaulRect>(view.GetScene())) {
            texts.push_back(rect->GetLabel().toStdString());
        }
        return JoinSorted(std::move(texts));
    };
    ASSERT_NE(labels(*MakeView()).find("Earth of Works\n"), std::string::npos);
    ASSERT_NE(labels(*MakeView()).find("Note in Works\n"), std::string::npos);
    ExpectUpdatesShowWhatARebuildShows<TestMassHaul>(
        {{"rename of the task that other labels read", [works] { works->SetName("All works"); }, true, true},
         {"rename of a task that no other label reads", [this] { cut->SetName("Cut 3"); }, true, true},
         {"labels hidden", [this] { Settings().showTaskLabels.Set(false); }, false, true},
         // The tool tips still name the tasks.
         {"rename of the task that another name reads, labels hidden", [works] { works->SetName("Works 3"); },
          true, true}},
        m_view, [this](bool second) { return MakeView(second); }, &DescribeScene,
        [](TestMassHaul&, const Change&) {});
    EXPECT_NE(DescribeScene(*MakeView()).find("<b>Earth of Works 3</b>"), std::string::npos);
}

}  // namespace
}  // namespace mw::gui::test
