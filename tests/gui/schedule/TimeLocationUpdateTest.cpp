// The time-location view after one commit: replacing only the items of the changed tasks and
// dependencies must show what a view built afresh over the same plan shows (the same items in
// the same stacking order, the same geometry and texts, the same picture), and changes that
// add, remove or hide items or move the axes must be refused.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <QGraphicsScene>
#include <QImage>

#include <gtest/gtest.h>

#include "../graphics/TestGraphicalView.h"
#include "CommitUpdateTest.h"
#include "TimeLocationTestFixture.h"
#include "date/Date.h"
#include "domain/TaskTestUtils.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/graphics/CalendarAxis.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/schedule/TimeLocationActualTask.h"
#include "gui/schedule/TimeLocationTask.h"
#include "gui/schedule/TimeLocationView.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"

namespace mw::gui::test {
namespace {

using domain::Task;
using domain::TaskOrder;

class TestTimeLocation : public TimeLocationView {
public:
    explicit TestTimeLocation(DocumentViewManager& manager) : TimeLocationView(manager) {}
    using TimeLocationView::UpdateChanged;
};

/// A road, stations 0 to 1000, with "Earthworks" over "Cut" (a line) and "Fill" (rectangles),
/// then "Paving" with recorded progress, in January 2024, "Survey" with a duration only and
/// "Marking" with a start only; a link from "Cut" to "Fill"; sum rectangles and recorded
/// progress shown; the project starts with the year.
class TimeLocationUpdateTest : public CommitUpdateTest {
protected:
    TimeLocationUpdateTest()
    {
        InTransaction([this] {
            Project().startTime.Set(date::Date(2024, 1, 1));
            road = &domain::test::CreateStraightLocation(Project(), "Road", {0.0, 0.0, 0.0}, {1000.0, 1000.0, 0.0});
            presentation::TimeLocationViewSettings& settings =
                *presentation::FindSettings(Project())->timeLocationViewSettings();
            settings.showSumTaskRectangles.Set(true);
            settings.displayMode.Set(presentation::ViewSettings::PLAN_AND_ACTUALS);
            earthworks = NewTask("Earthworks", 0, 0, 0, 0, TaskOrder::LOW, nullptr);
            cut = NewTask("Cut", 0, 400, 2, 10, TaskOrder::LOW, earthworks);
            fill = NewTask("Fill", 500, 900, 12, 20, TaskOrder::NON_LINEAR, earthworks);
            paving = NewTask("Paving", 100, 700, 21, 28, TaskOrder::LOW, nullptr);
            paving->AddActual(100.0, 300.0, 50.0, date::Date(2024, 1, 21), date::Date(2024, 1, 24));
            survey = NewTask("Survey", 200, 300, 0, 0, TaskOrder::LOW, nullptr);
            survey->duration.Set(date::Hours(60));
            marking = NewTask("Marking", 600, 800, 5, 0, TaskOrder::LOW, nullptr);
            link = &domain::test::CreateDependency(*cut, *fill, true);
        });
    }
    // The view goes before its manager.
    ~TimeLocationUpdateTest() override { m_view.reset(); }

    Task* NewTask(const char* name, double from, double to, int firstDay, int lastDay, TaskOrder order, Task* parent)
    {
        return &NewRoadTask(parent != nullptr ? *parent : *Project().rootTask(), *road, name, from, to, firstDay,
                            lastDay, order);
    }

    /// A view in the first manager, or with `second` in another one, since a manager holds one
    /// view of an id; all stations across, January 2024 down.
    std::unique_ptr<TestTimeLocation> MakeView(bool second = false)
    {
        auto view = std::make_unique<TestTimeLocation>(Manager(second));
        view->resize(900, 500);
        view->show();
        view->Refresh();
        SceneWidget& scene = view->GetSceneWidget();
        const CalendarAxis& axis = *view->GetCalendarAxis();
        const double top = axis.MapToScene(date::Date(2024, 1, 1));
        const double bottom = axis.MapToScene(date::Date(2024, 2, 1));
        scene.SetMaximumRect(QRectF(-1.0, 0.0, 3.0, 1.0));
        scene.SetViewRect(QRectF(-0.01, top, 1.02, bottom - top));
        view->UpdateContents();
        view->FinishUpdate();
        return view;
    }

    /// Every item, sorted: its kind, object, depth, place and texts. The picture shows the
    /// stacking order.
    static std::string DescribeScene(const TimeLocationView& view)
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
            if (const auto* task = dynamic_cast<const TimeLocationTask*>(item)) {
                out << " y " << task->GetStartCoordinate() << '-' << task->GetFinishCoordinate() << " ranges";
                for (const auto& [from, to] : task->GetRanges()) {
                    out << ' ' << from << '-' << to;
                }
                out << " tip " << task->GetToolTipText().toStdString();
            }
            if (const auto* label = dynamic_cast<const MovableLabelItem*>(item)) {
                out << " text " << label->GetText().toStdString();
            }
            if (const auto* actual = dynamic_cast<const TimeLocationActualTask*>(item)) {
                out << " tip " << actual->GetToolTipText().toStdString();
            }
            if (const auto* line = dynamic_cast<const DependencyGraphicsItem*>(item)) {
                const QRectF bounds = line->GetLinePath().boundingRect();
                out << " line " << bounds.x() << ',' << bounds.y() << ',' << bounds.width() << ',' << bounds.height()
                    << " tip " << line->MakeToolTipText().toStdString();
            }
            lines.push_back(out.str());
        }
        return JoinSorted(std::move(lines));
    }

    /// The commits stay: those that the view takes come first, while every kind of item is there.
    std::vector<Change> MakeChanges()
    {
        return {
            {"rename", [this] { cut->name.Set("Cut 2"); }, true, true},
            {"rename a task with recorded progress", [this] { paving->name.Set("Paving 2"); }, true, true},
            {"move dates",
             [this] {
                 cut->startTime.Set(date::Date(2024, 1, 3));
                 cut->finishTime.Set(date::Date(2024, 1, 11));
             },
             true, true},
            {"station range",
             [this] {
                 cut->Remove(0.0, 400.0);
                 cut->Add(150.0, 450.0, 100.0, true);
             },
             true, true},
            {"comment", [this] { paving->comment.Set("by night"); }, true, false},
            {"rename a task drawn from its duration", [this] { survey->name.Set("Survey 2"); }, true, true},
            {"comment on a task drawn from its duration", [this] { survey->comment.Set("by night"); }, true, true},
            {"line width of a task drawn from its duration", [this] { survey->SetProperty("lineWidth", 1); }, true,
             false},
            {"rename an open-ended task", [this] { marking->name.Set("Marking 2"); }, true, true},
            {"rename a sum", [this] { earthworks->name.Set("Earthworks 2"); }, true, true},
            {"link lag", [this] { link->delay.Set(date::Seconds(86400)); }, true, true},
            {"rectangles become a line", [this] { fill->order.Set(TaskOrder::LOW); }, false, true},
            {"hidden task",
             [this] { cut->SetProperty(m_view->MakeSettingsKey(QStringLiteral("visible")).toStdString(), false); },
             false, true},
            {"moved past the project's finish, which the axis shows",
             [this] {
                 paving->startTime.Set(date::Date(2025, 2, 1));
                 paving->finishTime.Set(date::Date(2025, 2, 10));
             },
             false, true},
            {"location", [this] { road->SetName("Road 2"); }, false, true},
            {"new task", [this] { NewTask("Trim", 200, 300, 4, 6, TaskOrder::LOW, earthworks); }, false, true},
            {"removed task", [this] { paving->Destroy(); }, false, true},
        };
    }

    domain::Location* road = nullptr;
    Task* earthworks = nullptr;
    Task* cut = nullptr;
    Task* fill = nullptr;
    Task* paving = nullptr;
    Task* survey = nullptr;
    Task* marking = nullptr;
    domain::Dependency* link = nullptr;
    /// The view the changes are applied to.
    std::unique_ptr<TestTimeLocation> m_view;
};

// The view refreshes a dependency's line when one of its task items moves, as the line did
// when it followed the items' Moved signal itself.
TEST_F(TimeLocationUpdateTest, ALineFollowsATaskItemThatMoves)
{
    const std::unique_ptr<TestTimeLocation> view = MakeView();
    auto* item = dynamic_cast<TimeLocationTask*>(view->GetTaskItem(fill));
    auto* line = dynamic_cast<DependencyGraphicsItem*>(view->GetObjectItem(link));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetSuccessor(), item);
    const QPointF end = line->GetLinePath().pointAtPercent(1.0);
    item->MoveTo(item->GetFinishCoordinate());
    item->UpdateGeometry();
    Q_EMIT item->Moved();
    EXPECT_GT(line->GetLinePath().pointAtPercent(1.0).y(), end.y() + 1.0);
}

TEST_F(TimeLocationUpdateTest, TheViewShowsWhatARebuildShows)
{
    ExpectUpdatesShowWhatARebuildShows<TestTimeLocation>(
        MakeChanges(), m_view, [this](bool second) { return MakeView(second); }, &DescribeScene,
        [this](TestTimeLocation& view, const Change& change) {
            if (change.takes) {
                // Each kind of item is there to be replaced.
                ASSERT_NE(view.GetTaskItem(earthworks), nullptr);
                ASSERT_NE(view.GetObjectItem(link), nullptr);
                ASSERT_FALSE(FindSceneItems<TimeLocationActualTask>(view.GetScene()).empty());
            }
        });
}

TEST_F(TimeLocationUpdateTest, TheItemsThatReplaceThoseOfASelectedTaskAreSelected)
{
    m_view = MakeView();
    m_view->SetSelection({cut});
    const QGraphicsItem* old = m_view->GetTaskItem(cut);
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(old->isSelected());
    ASSERT_TRUE(m_view->UpdateChanged(Commit([this] { cut->name.Set("Cut 2"); })));
    m_view->FinishUpdate();
    const QGraphicsItem* item = m_view->GetTaskItem(cut);
    ASSERT_NE(item, old);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(m_view->GetScene().selectedItems().size(), 2) << "the line and its label";
}

/// Rectangles that come out the same stay, with what the hover made from the task forgotten
/// (a kept item must answer as a new one); a line and changed rectangles are replaced.
TEST_F(TimeLocationUpdateTest, RectanglesStayUnlessTheirPictureChanges)
{
    struct Case {
        const char* name;
        Task* task;
        std::function<void()> edit;
        bool stays;
    };
    const std::vector<Case> cases = {
        {"a task below renamed", earthworks, [this] { cut->name.Set("Cut 2"); }, true},
        {"a task below moved within the sum's time", earthworks, [this] {
             fill->startTime.Set(date::Date(2024, 1, 13));
             fill->finishTime.Set(date::Date(2024, 1, 20));
         },
         true},
        {"the stations of a task below", earthworks, [this] {
             cut->Remove(0.0, 400.0);
             cut->Add(150.0, 450.0, 100.0, true);
         },
         false},
        {"the sum renamed", earthworks, [this] { earthworks->name.Set("Earthworks 2"); }, true},
        {"the sum's line width", earthworks, [this] { earthworks->SetProperty("lineWidth", 1); }, false},
        {"a task drawn from its duration renamed", survey, [this] { survey->name.Set("Survey 2"); }, true},
        {"its comment", survey, [this] { survey->comment.Set("by night"); }, true},
        {"its duration", survey, [this] { survey->duration.Set(date::Hours(80)); }, false},
        {"its stations", survey, [this] {
             survey->Remove(200.0, 300.0);
             survey->Add(200.0, 350.0, 100.0, true);
         },
         false},
        {"its line width", survey, [this] { survey->SetProperty("lineWidth", 1); }, false},
        {"an open-ended task renamed", marking, [this] { marking->name.Set("Marking 2"); }, true},
        {"its start", marking, [this] { marking->startTime.Set(date::Date(2024, 1, 6)); }, false},
        {"a line renamed", cut, [this] { cut->name.Set("Cut 3"); }, false},
    };
    // The commits stay, one after the other.
    for (const Case& change : cases) {
        SCOPED_TRACE(change.name);
        m_view = MakeView();
        auto* old = dynamic_cast<TimeLocationTask*>(m_view->GetTaskItem(change.task));
        ASSERT_NE(old, nullptr);
        // As the hover does.
        old->setToolTip(old->GetToolTipText());
        ASSERT_TRUE(m_view->UpdateChanged(Commit(change.edit)));
        m_view->FinishUpdate();
        const auto* item = dynamic_cast<const TimeLocationTask*>(m_view->GetTaskItem(change.task));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item == old, change.stays);
        EXPECT_TRUE(item->toolTip().isEmpty());
        const std::unique_ptr<TestTimeLocation> rebuilt = MakeView(true);
        const auto* fresh = dynamic_cast<const TimeLocationTask*>(rebuilt->GetTaskItem(change.task));
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(item->GetToolTipText(), fresh->GetToolTipText());
        EXPECT_EQ(item->boundingRect(), fresh->boundingRect());
        EXPECT_EQ(item->shape(), fresh->shape());
        m_view.reset();
    }
}

}  // namespace
}  // namespace mw::gui::test
