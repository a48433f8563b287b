#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "TimeLocationTestFixture.h"
#include "domain/tasks/Dependency.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/MovableLabelItem.h"
#include "gui/schedule/TimeLocationActualTask.h"
#include "gui/schedule/TimeLocationTaskLine.h"
#include "serialization/Color.h"

namespace mw::gui {
namespace {

using domain::Task;
using domain::TaskOrder;
using Mode = presentation::ViewSettings::DisplayMode;

class TimeLocationViewTest : public test::TimeLocationTest {};

/// The picture of the view's scene once every item has laid out its geometry anew.
QImage RenderRefreshed(TimeLocationView& view)
{
    for (QGraphicsItem* item : view.GetScene().items()) {
        if (auto* graphics = dynamic_cast<GraphicsItem*>(item)) {
            graphics->UpdateGeometry();
        }
    }
    SceneWidget& scene = view.GetSceneWidget();
    QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
    scene.Render(&image);
    return image;
}

TEST_F(TimeLocationViewTest, LinearTasksGetLabelsAndNonLinearTasksDrawTheirsInside)
{
    Task& cut = NewTask("Cut", 0, 400, 2, 10);
    Task& fill = NewTask("Fill", 500, 900, 12, 20, TaskOrder::NON_LINEAR);
    InTransaction([&] { domain::test::CreateDependency(cut, fill, true); });
    ShowView();

    ASSERT_NE(ItemOf(cut), nullptr);
    ASSERT_NE(ItemOf(fill), nullptr);
    EXPECT_FALSE(ItemOf(cut)->IsRectangular());
    EXPECT_TRUE(ItemOf(fill)->IsRectangular());
    const auto labels = ItemsOf<MovableLabelItem>();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.front()->GetText().contains(QStringLiteral("Cut")), true) << labels.front()->GetText().toStdString();
    EXPECT_EQ(ItemsOf<DependencyGraphicsItem>().size(), 1u);
    EXPECT_EQ(m_view->GetCalendarCacheSize(), 0u);

    // Without labels the items stay and still take hauls.
    InTransaction([&] { Settings().showTaskLabels.Set(false); });
    m_view->UpdateContents();
    EXPECT_TRUE(ItemsOf<MovableLabelItem>().empty());
    ASSERT_NE(ItemOf(cut), nullptr);
    EXPECT_EQ(ItemOf(cut)->GetHaulEndPoint(), ItemOf(cut)->GetShape().pointAtPercent(0.5));
}

TEST_F(TimeLocationViewTest, ActualsModeDrawsNoPlannedItemsNorDependencies)
{
    Task& cut = NewTask("Cut", 0, 400, 2, 10);
    Task& fill = NewTask("Fill", 500, 900, 12, 20);
    InTransaction([&] { domain::test::CreateDependency(cut, fill, true); });
    InTransaction([&] { Settings().displayMode.Set(Mode::ACTUALS); });
    ShowView();
    EXPECT_TRUE(ItemsOf<TimeLocationTask>().empty());
    EXPECT_TRUE(ItemsOf<DependencyGraphicsItem>().empty());
}

TEST_F(TimeLocationViewTest, SumTaskRectangleLiesBehindItsTasksOverTheirStations)
{
    Task& works = NewTask("Works", 0, 0, 0, 0);
    NewTask("Cut", 100, 300, 2, 10, TaskOrder::LOW, &works);
    NewTask("Fill", 600, 800, 12, 20, TaskOrder::LOW, &works);
    InTransaction([&] { Settings().showSumTaskRectangles.Set(true); });
    ShowView();

    TimeLocationTask* sum = ItemOf(works);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->zValue(), -10.0);
    // One location: from the lowest station of its tasks to the highest.
    ASSERT_EQ(sum->GetRanges().size(), 1u);
    EXPECT_NEAR(sum->GetRanges().front().first, 0.1, 1e-9);
    EXPECT_NEAR(sum->GetRanges().front().second, 0.8, 1e-9);
    EXPECT_NEAR(sum->GetCenterX(), 0.45, 1e-9);
    // Its label exists even though the rectangle is not a line.
    int sumLabels = 0;
    for (MovableLabelItem* label : ItemsOf<MovableLabelItem>()) {
        sumLabels += label->GetText().contains(QStringLiteral("Works")) ? 1 : 0;
    }
    EXPECT_EQ(sumLabels, 1);

    // Without shown descendants there is no rectangle.
    InTransaction([&] {
        for (Task* child : works.GetTasks()) {
            child->location.Set(nullptr);
        }
    });
    m_view->UpdateContents();
    EXPECT_EQ(ItemOf(works), nullptr);
}

TEST_F(TimeLocationViewTest, TasksThatCannotBeLaidOutGetNoItem)
{
    Task& placed = NewTask("Placed", 0, 400, 2, 10);
    Task& undated = NewTask("Undated", 0, 400, 0, 0);
    Task& elsewhere = NewTask("Elsewhere", 0, 400, 2, 10);
    InTransaction([&] { elsewhere.location.Set(nullptr); });
    ShowView();
    EXPECT_NE(ItemOf(placed), nullptr);
    EXPECT_EQ(ItemOf(undated), nullptr);
    EXPECT_EQ(ItemOf(elsewhere), nullptr);
}

TEST_F(TimeLocationViewTest, OpenEndedItemsStayFiftyPixelsTallAtAnyZoom)
{
    Task& started = NewTask("Started", 0, 400, 5, 0);
    Task& finished = NewTask("Finished", 500, 900, 0, 20);
    ShowView();
    for (int lastDay : {32, 12}) {
        ShowDays(1, lastDay);
        for (const Task* task : {&started, &finished}) {
            TimeLocationTask* item = ItemOf(*task);
            ASSERT_NE(item, nullptr);
            const QTransform& transform = item->GetViewTransform();
            const double top = transform.map(QPointF(0.0, item->GetStartCoordinate())).y();
            const double bottom = transform.map(QPointF(0.0, item->GetFinishCoordinate())).y();
            EXPECT_NEAR(bottom - top, 50.0, 0.5) << task->GetName() << " " << lastDay;
        }
    }
    // The start-only item hangs from its start, the finish-only one ends at its finish.
    EXPECT_NEAR(ItemOf(started)->GetStartCoordinate(), m_view->GetCalendarAxis()->MapToScene(date::Date(2024, 1, 5)), 1e-12);
    EXPECT_NEAR(ItemOf(finished)->GetFinishCoordinate(), m_view->GetCalendarAxis()->MapToScene(date::Date(2024, 1, 20)),
                1e-12);
}

TEST_F(TimeLocationViewTest, AHighOrderLineRunsFromItsHighStationDown)
{
    Task& low = NewTask("Low", 100, 500, 2, 10, TaskOrder::LOW);
    Task& high = NewTask("High", 100, 500, 2, 10, TaskOrder::HIGH);
    ShowView();
    for (const auto& [task, firstX] : {std::pair{&low, 0.1}, std::pair{&high, 0.5}}) {
        const TimeLocationTaskLine* line = ItemOf(*task)->GetLine();
        ASSERT_NE(line, nullptr);
        const QPainterPath& path = line->GetPath();
        EXPECT_NEAR(path.elementAt(0).x, firstX, 1e-9) << task->GetName();
        EXPECT_NEAR(path.elementAt(0).y, m_view->GetCalendarAxis()->MapToScene(date::Date(2024, 1, 2)), 1e-9);
        EXPECT_NEAR(path.currentPosition().x(), 0.6 - firstX, 1e-9) << task->GetName();
    }
}

TEST_F(TimeLocationViewTest, FinishToStartDependencyTurnsTwentyPixelsBelowThePredecessor)
{
    Task& cut = NewTask("Cut", 0, 400, 2, 5, TaskOrder::NON_LINEAR);
    Task& fill = NewTask("Fill", 500, 900, 12, 20, TaskOrder::NON_LINEAR);
    ShowView();
    const TimeLocationTask& predecessor = *ItemOf(cut);
    const TimeLocationTask& successor = *ItemOf(fill);
    const QTransform& transform = predecessor.GetViewTransform();
    const auto below = predecessor.MakeDependencyLine(transform, &successor, domain::DependencyType::FinishStart,
                                                      domain::DependencyHardness::Hard);
    ASSERT_EQ(below.size(), 4u);
    EXPECT_NEAR(below[1].y(), below[0].y() + 20.0, 1e-9);
    EXPECT_EQ(below[1].x(), below[0].x());
    EXPECT_EQ(below[2].x(), below[3].x());
    // Going back up: vertical, then across.
    const auto above = successor.MakeDependencyLine(transform, &predecessor, domain::DependencyType::FinishStart,
                                                    domain::DependencyHardness::Hard);
    ASSERT_EQ(above.size(), 3u);
    EXPECT_EQ(above[1], QPointF(above[0].x(), above[2].y()));
}

TEST_F(TimeLocationViewTest, ResizeHandleOfAShortRectangleIsHalfItsHeight)
{
    Task& task = NewTask("Short", 0, 400, 2, 3, TaskOrder::NON_LINEAR);
    ShowView(QSize(400, 300));
    ShowDays(1, 32);
    TimeLocationTask& item = *ItemOf(task);
    const QTransform& transform = item.GetViewTransform();
    const double top = transform.map(QPointF(0.0, item.GetStartCoordinate())).y();
    const double bottom = transform.map(QPointF(0.0, item.GetFinishCoordinate())).y();
    const double height = bottom - top;
    ASSERT_LT(height, 10.0);
    ASSERT_GT(height, 4.0);
    const int x = transform.map(QPointF(0.2, 0.0)).toPoint().x();
    EXPECT_TRUE(item.IsOverResizeHandle(QPoint(x, static_cast<int>(std::lround(bottom)))));
    EXPECT_FALSE(item.IsOverResizeHandle(QPoint(x, static_cast<int>(std::floor(bottom - height * 0.5 - 1.0)))));
}

TEST_F(TimeLocationViewTest, PositionTextListsStationThenDate)
{
    ShowView();
    const QString text = m_view->MakePositionIndicatorText(QPointF(0.25, m_view->GetCalendarAxis()->MapToScene(date::Date(2024, 1, 3))));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Road: "))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("; ")), 1) << text.toStdString();
    const QString dateOnly = m_view->MakePositionIndicatorText(QPointF(1.5, m_view->GetCalendarAxis()->MapToScene(date::Date(2024, 1, 3))));
    EXPECT_FALSE(dateOnly.contains(QStringLiteral("; "))) << dateOnly.toStdString();
    EXPECT_FALSE(dateOnly.isEmpty());
}

/// Items off screen keep their geometry through zooms and scrolls until they come back into
/// view: after each walk the picture and the shapes of the shown items are those of a full
/// refresh of every item.
TEST_F(TimeLocationViewTest, ItemsBroughtBackIntoViewDrawAsAFullRefreshDoes)
{
    std::vector<Task*> tasks;
    for (int i = 0; i < 12; ++i) {
        const double from = (i % 4) * 250.0;
        const TaskOrder order = i % 3 == 2 ? TaskOrder::NON_LINEAR : TaskOrder::LOW;
        tasks.push_back(&NewTask(("Task " + std::to_string(i)).c_str(), from, from + 200.0, 1 + 2 * i, 3 + 2 * i, order));
    }
    InTransaction([&] {
        for (std::size_t i = 0; i + 1 < tasks.size(); ++i) {
            domain::test::CreateDependency(*tasks[i], *tasks[i + 1], i % 2 == 0);
        }
    });
    ShowView();
    const CalendarAxis& axis = *m_view->GetCalendarAxis();
    const auto y = [&axis](int day) { return axis.MapToScene(date::Date(2024, 1, 1) + date::Seconds((day - 1) * 86400LL)); };
    /// Stations as shares of the axis, days of January 2024 (beyond it: the months around).
    struct Shown {
        double left;
        double right;
        int firstDay;
        int lastDay;
    };
    const struct {
        const char* name;
        std::vector<Shown> walk;
    } cases[] = {
        {"scroll away and back", {{-0.01, 1.01, 1, 5}, {-0.01, 1.01, 20, 25}, {-0.01, 1.01, 3, 8}}},
        {"zoom into a corner, out and in elsewhere", {{0.0, 0.2, 1, 3}, {-0.01, 1.01, -40, 80}, {0.5, 1.0, 14, 18}}},
        {"zoom across only", {{0.0, 0.1, 1, 32}, {0.8, 0.9, 1, 32}, {0.3, 0.6, 1, 32}}},
    };
    SceneWidget& scene = m_view->GetSceneWidget();
    for (const auto& c : cases) {
        scene.SetViewRect(QRectF(-0.01, y(1), 1.02, y(32) - y(1)));
        std::size_t stale = 0;
        for (const Shown& shown : c.walk) {
            scene.SetViewRect(QRectF(shown.left, y(shown.firstDay), shown.right - shown.left,
                                     y(shown.lastDay) - y(shown.firstDay)));
            for (QGraphicsItem* item : m_view->GetScene().items()) {
                const auto* graphics = dynamic_cast<GraphicsItem*>(item);
                stale += graphics != nullptr && graphics->IsGeometryStale() ? 1 : 0;
            }
        }
        EXPECT_GT(stale, 0u) << c.name;
        QImage walked(scene.size(), QImage::Format_ARGB32_Premultiplied);
        scene.Render(&walked);
        std::vector<std::pair<GraphicsItem*, QPainterPath>> shapes;
        for (QGraphicsItem* item : m_view->GetScene().items()) {
            if (auto* graphics = dynamic_cast<GraphicsItem*>(item); graphics != nullptr && !graphics->IsGeometryStale()) {
                shapes.emplace_back(graphics, graphics->shape());
            }
        }
        const QImage refreshed = RenderRefreshed(*m_view);
        EXPECT_TRUE(walked == refreshed) << c.name;
        for (const auto& [item, shape] : shapes) {
            EXPECT_EQ(item->shape(), shape) << c.name;
        }
    }
}

/// A scroll moves the view without zooming it: the items shown keep the geometry they have,
/// and draw, bound and hit-test as items laid out afresh under the scrolled view do, also
/// when the scroll is not by whole pixels (a label's text stands on quarter pixels).
TEST_F(TimeLocationViewTest, AScrollKeepsTheItemsGeometryAndDrawsWhatARefreshDraws)
{
    std::vector<Task*> tasks;
    for (int i = 0; i < 8; ++i) {
        const double from = (i % 4) * 250.0;
        const TaskOrder order = i % 3 == 2 ? TaskOrder::NON_LINEAR : i % 2 == 0 ? TaskOrder::LOW : TaskOrder::HIGH;
        tasks.push_back(&NewTask(("Task " + std::to_string(i)).c_str(), from, from + 200.0, 2 + 3 * i, 4 + 3 * i, order));
    }
    InTransaction([&] {
        for (std::size_t i = 0; i + 1 < tasks.size(); ++i) {
            domain::test::CreateDependency(*tasks[i], *tasks[i + 1], i % 2 == 0);
        }
    });
    ShowView();
    SceneWidget& scene = m_view->GetSceneWidget();
    const CalendarAxis& axis = *m_view->GetCalendarAxis();
    const double top = axis.MapToScene(date::Date(2024, 1, 3));
    const double height = axis.MapToScene(date::Date(2024, 1, 13)) - top;
    // Scene units of one pixel down.
    const double pixel = height / scene.height();
    const auto labels = ItemsOf<MovableLabelItem>();
    const auto lines = ItemsOf<DependencyGraphicsItem>();
    ASSERT_FALSE(labels.empty());
    ASSERT_FALSE(lines.empty());
    const auto revisions = [this] {
        std::vector<std::pair<GraphicsItem*, std::size_t>> kept;
        for (QGraphicsItem* item : m_view->GetScene().items()) {
            if (auto* graphics = dynamic_cast<GraphicsItem*>(item); graphics != nullptr && !graphics->IsGeometryStale()) {
                kept.emplace_back(graphics, graphics->GetGeometryRevision());
            }
        }
        return kept;
    };
    const struct {
        const char* name;
        double pixels;
    } cases[] = {
        {"whole pixels down", 37.0},
        {"quarter pixels up", -12.25},
        {"thirds of a pixel", 40.0 / 3.0},
    };
    for (const auto& c : cases) {
        scene.SetViewRect(QRectF(-0.01, top, 1.02, height));
        const auto before = revisions();
        scene.SetViewRect(QRectF(-0.01, top + c.pixels * pixel, 1.02, height));
        std::size_t kept = 0;
        std::size_t keptLabels = 0;
        std::size_t keptLines = 0;
        for (const auto& [item, revision] : before) {
            // Kept: current without a new layout (an item left off screen goes stale instead).
            if (item->GetGeometryRevision() == revision && !item->IsGeometryStale()) {
                ++kept;
                keptLabels += dynamic_cast<MovableLabelItem*>(item) != nullptr ? 1 : 0;
                keptLines += dynamic_cast<DependencyGraphicsItem*>(item) != nullptr ? 1 : 0;
            }
        }
        EXPECT_GT(kept, 0u) << c.name;
        EXPECT_GT(keptLines, 0u) << c.name;
        EXPECT_GT(keptLabels, 0u) << c.name;

        QImage scrolled(scene.size(), QImage::Format_ARGB32_Premultiplied);
        scene.Render(&scrolled);
        std::vector<std::tuple<GraphicsItem*, QPainterPath, QRectF>> shapes;
        for (QGraphicsItem* item : m_view->GetScene().items()) {
            if (auto* graphics = dynamic_cast<GraphicsItem*>(item); graphics != nullptr && !graphics->IsGeometryStale()) {
                shapes.emplace_back(graphics, graphics->shape(), graphics->sceneBoundingRect());
            }
        }
        const QImage refreshed = RenderRefreshed(*m_view);
        EXPECT_TRUE(scrolled == refreshed) << c.name;
        const QTransform& transform = scene.GetTransform();
        for (const auto& [item, shape, bounds] : shapes) {
            // The hit-test shape, to a millionth of a pixel on the screen.
            const QPainterPath now = transform.map(item->shape());
            const QPainterPath was = transform.map(shape);
            ASSERT_EQ(now.elementCount(), was.elementCount()) << c.name;
            for (int e = 0; e < now.elementCount(); ++e) {
                EXPECT_EQ(now.elementAt(e).type, was.elementAt(e).type) << c.name;
                EXPECT_NEAR(now.elementAt(e).x, was.elementAt(e).x, 1e-6) << c.name;
                EXPECT_NEAR(now.elementAt(e).y, was.elementAt(e).y, 1e-6) << c.name;
            }
            const QRectF bound = transform.mapRect(item->sceneBoundingRect());
            const QRectF wasBound = transform.mapRect(bounds);
            EXPECT_NEAR(bound.left(), wasBound.left(), 1e-6) << c.name;
            EXPECT_NEAR(bound.top(), wasBound.top(), 1e-6) << c.name;
            EXPECT_NEAR(bound.right(), wasBound.right(), 1e-6) << c.name;
            EXPECT_NEAR(bound.bottom(), wasBound.bottom(), 1e-6) << c.name;
        }
    }
}

/// Where items overlap, the one of the later task in the plan lies on top, whatever order
/// the tasks were made in (and so wherever they lie in memory): the screen, a print and an
/// export of the same plan show the same picture from one run to the next.
TEST_F(TimeLocationViewTest, OverlappingItemsStackInThePlansOrder)
{
    InTransaction([&] {
        Settings().showSumTaskRectangles.Set(true);
        Settings().displayMode.Set(Mode::PLAN_AND_ACTUALS);
    });
    constexpr int kTasks = 12;
    const struct {
        const char* name;
        bool reversed;
    } cases[] = {{"made in the plan's order", false}, {"made last to first", true}};
    QImage firstPicture;
    for (const auto& c : cases) {
        Task& works = NewTask("Works", 0, 0, 0, 0);
        // New tasks take the next colour of a palette.
        InTransaction([&] { works.SetProperty("color", serialization::Color(0xFF808080u)); });
        for (int i = 0; i < kTasks; ++i) {
            const int n = c.reversed ? kTasks - 1 - i : i;
            const double from = 100.0 + 10.0 * n;
            Task& task = NewTask(("Task " + std::to_string(n)).c_str(), from, from + 500.0, 2 + n % 3, 12 + n % 3,
                                 n % 4 == 3 ? TaskOrder::NON_LINEAR : TaskOrder::LOW, &works);
            InTransaction([&] {
                const unsigned rgb = (0x1F3F7Fu * static_cast<unsigned>(n + 1)) & 0xFFFFFFu;
                task.SetProperty("color", serialization::Color(0xFF000000u | rgb));
                if (n % 3 == 0) {
                    task.AddActual(from, from + 300.0, 50.0, date::Date(2024, 1, 3), date::Date(2024, 1, 8));
                }
                if (c.reversed && works.GetTasks().front() != &task) {
                    works.MoveChild(task, works.GetTasks().front());
                }
            });
        }
        ShowView();
        // Per kind of item, the tasks in stacking order, bottom first.
        std::vector<std::string> planned;
        std::vector<std::string> actual;
        std::vector<std::string> labels;
        // Only a query by area sorts by stacking order.
        const QRectF everywhere(-1e9, -1e9, 2e9, 2e9);
        for (QGraphicsItem* item : m_view->GetScene().items(everywhere, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder)) {
            if (const auto* task = dynamic_cast<TimeLocationTask*>(item)) {
                planned.push_back(task->GetTask().GetName());
            } else if (const auto* progress = dynamic_cast<TimeLocationActualTask*>(item)) {
                actual.push_back(progress->GetTask().GetName());
            } else if (const auto* label = dynamic_cast<MovableLabelItem*>(item)) {
                labels.push_back(label->GetText().toStdString());
            }
        }
        std::vector<std::string> plan;
        std::vector<std::string> withProgress;
        std::vector<std::string> labelled;
        for (int n = 0; n < kTasks; ++n) {
            plan.push_back("Task " + std::to_string(n));
            if (n % 3 == 0) {
                withProgress.push_back(plan.back());
            }
        }
        // The sum rectangle lies below all (z -10), its label above the tasks' items.
        std::vector<std::string> expected = {"Works"};
        expected.insert(expected.end(), plan.begin(), plan.end());
        EXPECT_EQ(planned, expected) << c.name;
        EXPECT_EQ(actual, withProgress) << c.name;
        for (int n = 0; n < kTasks; ++n) {
            if (n % 4 != 3) {
                labelled.push_back(plan[static_cast<std::size_t>(n)]);
            }
        }
        labelled.emplace_back("Works");
        labelled.insert(labelled.end(), withProgress.begin(), withProgress.end());
        EXPECT_EQ(labels, labelled) << c.name;

        QImage picture(m_view->GetSceneWidget().size(), QImage::Format_ARGB32_Premultiplied);
        m_view->GetSceneWidget().Render(&picture);
        if (firstPicture.isNull()) {
            firstPicture = picture;
        } else {
            EXPECT_TRUE(picture == firstPicture) << c.name;
        }
        m_view.reset();
        InTransaction([&] { works.Destroy(); });
    }
}

/// A label's outline is as wide and tall as its text in its font, rebuild after rebuild,
/// whatever fonts and texts the labels had before.
TEST_F(TimeLocationViewTest, LabelsMeasureTheirTextInTheirFontAtEveryRebuild)
{
    Task& cut = NewTask("Cut", 0, 400, 2, 10);
    ShowView();
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"as made", [] {}},
        {"larger and bold", [&] {
             cut.SetProperty("fontSize", 20);
             cut.SetProperty("fontBold", true);
         }},
        {"renamed", [&] { cut.SetName("Cut the long way round"); }},
        {"small and italic", [&] {
             cut.SetProperty("fontSize", 7);
             cut.SetProperty("fontBold", false);
             cut.SetProperty("fontItalic", true);
         }},
    };
    for (const auto& step : steps) {
        InTransaction(step.change);
        m_view->UpdateContents();
        const auto labels = ItemsOf<MovableLabelItem>();
        ASSERT_EQ(labels.size(), 1u) << step.name;
        const MovableLabelItem& label = *labels.front();
        const QRect expected = QFontMetrics(label.GetFont()).boundingRect(QRect(), 0, label.GetText());
        // The outline is the text's box turned to the line: its first two corners span the
        // width, the next two the height.
        const QPolygonF outline = label.GetViewTransform().map(label.shape()).toFillPolygon();
        ASSERT_GE(outline.size(), 4) << step.name;
        EXPECT_NEAR(QLineF(outline[0], outline[1]).length(), expected.width(), 1e-6) << step.name;
        EXPECT_NEAR(QLineF(outline[1], outline[2]).length(), expected.height(), 1e-6) << step.name;
    }
}

TEST(TimeLocationTaskLineTest, MarkerPlacesNeverLoopForever)
{
    struct Case {
        double length;
        double distance;
        std::vector<double> percentages;
    };
    const Case cases[] = {{100.0, 0.0, {0.0}},  {0.0, 10.0, {0.0}},           {100.0, -50.0, {0.0, 0.5, 1.0}},
                          {100.0, 40.0, {0.0, 0.4, 0.8}}, {100.0, 150.0, {0.0}}};
    for (const Case& c : cases) {
        const std::vector<double> places = TimeLocationTaskLine::MakeMarkerPercentages(c.length, c.distance);
        ASSERT_EQ(places.size(), c.percentages.size()) << c.length << " " << c.distance;
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_NEAR(places[i], c.percentages[i], 1e-12);
        }
    }
}

TEST(TimeLocationTaskLineTest, MarkerAnglesFoldIntoTheUpperHalf)
{
    const std::pair<double, double> cases[] = {{135.0, -45.0}, {270.0, 90.0}, {-90.0, 90.0}, {30.0, 30.0}, {-135.0, 45.0}};
    for (const auto& [angle, folded] : cases) {
        EXPECT_DOUBLE_EQ(TimeLocationTaskLine::FoldMarkerAngle(angle), folded) << angle;
    }
}

/// The background under the items, painted as the scene widget paints it (from the picture
/// it keeps of the location grid while that stays), must be what filling it and drawing both
/// grids straight onto the image leaves, at every step of a walk that scrolls down (the kept
/// picture serves), pans across and recolours the road (it must be drawn anew).
TEST_F(TimeLocationViewTest, TheKeptLocationGridDrawsWhatDrawingItLeaves)
{
    NewTask("Cut", 0, 400, 2, 10);
    ShowView();
    SceneWidget& scene = m_view->GetSceneWidget();
    const QBrush background = scene.GetBackgroundBrush();
    // Only an opaque colour is kept in a picture.
    ASSERT_EQ(background.style(), Qt::SolidPattern);
    ASSERT_EQ(background.color().alpha(), 255);
    const auto paint = [&](bool kept) {
        QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        if (kept) {
            scene.DrawBackground(painter, scene.rect());
        } else {
            painter.fillRect(scene.rect(), background);
            m_view->GetLocationAxis()->DrawGrid(painter, scene.rect());
            m_view->GetCalendarAxis()->DrawGrid(painter, scene.rect());
        }
        painter.end();
        return image;
    };
    const CalendarAxis& calendar = *m_view->GetCalendarAxis();
    const auto y = [&calendar](int day) { return calendar.MapToScene(date::Date(2024, 1, day)); };
    const struct {
        const char* name;
        std::function<void()> step;
    } walk[] = {
        {"first paint", [] {}},
        {"painted again", [] {}},
        {"scrolled down", [&] { scene.SetViewRect(QRectF(-0.01, y(5), 1.02, y(20) - y(5))); }},
        {"panned across", [&] { scene.SetViewRect(QRectF(0.3, y(5), 0.5, y(20) - y(5))); }},
        {"recoloured",
         [&] {
             InTransaction([&] { road->SetProperty("color", serialization::Color(0xFF00A000u)); });
             m_view->Refresh();
         }},
    };
    QImage previous;
    for (const auto& step : walk) {
        step.step();
        // The grid follows the spans that the axis last painted.
        m_view->GetLocationAxis()->grab();
        const QImage drawn = paint(false);
        EXPECT_TRUE(paint(true) == drawn) << step.name;
        // Each step that moves the view shows in the grid, so the comparison sees it.
        if (!previous.isNull() && std::string(step.name) != "painted again") {
            EXPECT_FALSE(drawn == previous) << step.name;
        }
        previous = drawn;
    }
}

/// A grid is drawn straight where it first shows and kept in a picture from its second
/// showing on: that picture, and one kept from before that serves again once the view comes
/// back, must be what drawing the grid leaves.
TEST_F(TimeLocationViewTest, TheLocationGridKeptFromItsSecondShowingDrawsWhatDrawingItLeaves)
{
    NewTask("Cut", 0, 400, 2, 10);
    ShowView();
    SceneWidget& scene = m_view->GetSceneWidget();
    const QBrush background = scene.GetBackgroundBrush();
    const auto paint = [&](bool kept) {
        QImage image(scene.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        if (kept) {
            scene.DrawBackground(painter, scene.rect());
        } else {
            painter.fillRect(scene.rect(), background);
            m_view->GetLocationAxis()->DrawGrid(painter, scene.rect());
            m_view->GetCalendarAxis()->DrawGrid(painter, scene.rect());
        }
        painter.end();
        return image;
    };
    const CalendarAxis& calendar = *m_view->GetCalendarAxis();
    const double top = calendar.MapToScene(date::Date(2024, 1, 5));
    const double height = calendar.MapToScene(date::Date(2024, 1, 20)) - top;
    const QRectF whole(-0.01, top, 1.02, height);
    const QRectF part(0.3, top, 0.5, height);
    const struct {
        const char* name;
        QRectF view;
    } walk[] = {
        {"whole road", whole},        {"whole road again", whole}, {"part of it", part},
        {"whole road once more", whole}, {"part again", part},      {"part a third time", part},
    };
    for (const auto& step : walk) {
        scene.SetViewRect(step.view);
        // The grid follows the spans that the axis last painted.
        m_view->GetLocationAxis()->grab();
        EXPECT_TRUE(paint(true) == paint(false)) << step.name;
    }
}


/// The station ruler drawn from the picture it keeps must be what painting it leaves, at
/// every step of a walk that scrolls down (the picture serves), pans across, zooms out,
/// recolours the road, makes it one way and resizes the view (it must be painted anew).
TEST_F(TimeLocationViewTest, TheKeptStationRulerDrawsWhatPaintingItLeaves)
{
    NewTask("Cut", 0, 400, 2, 10);
    ShowView();
    SceneWidget& scene = m_view->GetSceneWidget();
    LocationAxis& axis = *m_view->GetLocationAxis();
    const auto paint = [&](bool kept) {
        QImage image(axis.size() + QSize(3, 2), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.translate(3, 2);
        if (kept) {
            axis.Render(painter);
        } else {
            axis.Axis::Render(painter);
        }
        painter.end();
        return image;
    };
    const CalendarAxis& calendar = *m_view->GetCalendarAxis();
    const auto y = [&calendar](int day) { return calendar.MapToScene(date::Date(2024, 1, day)); };
    const struct {
        const char* name;
        std::function<void()> step;
    } walk[] = {
        {"first paint", [] {}},
        {"painted again", [] {}},
        {"scrolled down", [&] { scene.SetViewRect(QRectF(-0.01, y(5), 1.02, y(20) - y(5))); }},
        {"panned across", [&] { scene.SetViewRect(QRectF(0.3, y(5), 0.5, y(20) - y(5))); }},
        {"zoomed out", [&] { scene.SetViewRect(QRectF(0.1, y(5), 0.8, y(20) - y(5))); }},
        {"recoloured",
         [&] {
             InTransaction([&] { road->SetProperty("color", serialization::Color(0xFF00A000u)); });
             m_view->Refresh();
         }},
        {"one way",
         [&] {
             InTransaction([&] { road->haulDirection.Set(domain::Location::Direction::HIGH_TO_LOW); });
             m_view->Refresh();
         }},
        {"resized",
         [&] {
             m_view->resize(m_view->width() - 57, m_view->height());
             QApplication::processEvents();
         }},
    };
    QImage previous;
    for (const auto& step : walk) {
        step.step();
        const QImage drawn = paint(false);
        EXPECT_TRUE(paint(true) == drawn) << step.name;
        // Each step but the repaint changes the ruler, so the comparison sees a stale picture.
        if (!previous.isNull() && std::string(step.name) != "painted again" &&
            std::string(step.name) != "scrolled down") {
            EXPECT_FALSE(drawn == previous) << step.name;
        }
        previous = drawn;
    }
}


/// An item's bounds are those of what it draws under the current transform, not of what it
/// drew under an earlier one: a pixel of a view over years spans days, and a rect kept from
/// there would lay the item out and paint it in every later frame, wherever it lies.
TEST_F(TimeLocationViewTest, ItemsOutOfViewAreLeftAloneByScrolling)
{
    Task& line = NewTask("Cut", 0, 400, 2, 10);
    Task& rectangles = NewTask("Fill", 500, 900, 12, 20, TaskOrder::NON_LINEAR);
    ShowView();
    SceneWidget& scene = m_view->GetSceneWidget();
    const CalendarAxis& axis = *m_view->GetCalendarAxis();
    const auto show = [&](const date::Date& first, const date::Date& last) {
        scene.SetViewRect(QRectF(-0.01, axis.MapToScene(first), 1.02, axis.MapToScene(last) - axis.MapToScene(first)));
    };
    // Out to ten years and back into January.
    show(date::Date(2024, 1, 1), date::Date(2034, 1, 1));
    show(date::Date(2024, 1, 1), date::Date(2024, 2, 1));
    for (const Task* task : {&line, &rectangles}) {
        TimeLocationTask* item = ItemOf(*task);
        ASSERT_NE(item, nullptr) << task->GetName();
        const QRectF device = scene.GetTransform().mapRect(item->GetSceneRect());
        const QRectF drawn = scene.GetTransform().mapRect(item->shape().boundingRect());
        // The margin and the pen add a few pixels round what is drawn.
        EXPECT_TRUE(drawn.adjusted(-20.0, -20.0, 20.0, 20.0).contains(device))
            << task->GetName() << ": " << device.width() << " x " << device.height();
    }
    // Scrolled on by a day at the end of the month, the first item is not laid out again:
    // it waits for its geometry, or keeps it when the scroll leaves it as it is.
    show(date::Date(2024, 1, 23), date::Date(2024, 1, 31));
    const std::size_t revision = ItemOf(line)->GetGeometryRevision();
    show(date::Date(2024, 1, 24), date::Date(2024, 2, 1));
    EXPECT_EQ(ItemOf(line)->GetGeometryRevision(), revision);
}
}  // namespace
}  // namespace mw::gui
