// The task grid and the Gantt view after one commit: updating only the rows and items of the
// changed objects must show what a view built afresh over the same plan shows, and changes
// that add or remove rows must be refused.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QImage>

#include <gtest/gtest.h>

#include "CommitUpdateTest.h"
#include "PlannedTask.h"
#include "domain/locations/Location.h"
#include "domain/scheduling/HaulResource.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/ItemTypes.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/GanttViewTask.h"
#include "gui/services/ContextManager.h"
#include "gui/tables/StandardItem.h"
#include "gui/tables/StandardItemModel.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/filters/Filter.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/Color.h"
#include "serialization/HistoryManager.h"
#include "signals/Signal.h"

namespace mw::gui::test {
namespace {

class TestGrid : public ObjectGridView {
public:
    explicit TestGrid(DocumentViewManager& manager) : ObjectGridView(manager, domain::Task::GetStaticClassId(), 0) {}
    using ObjectGridView::UpdateChanged;
};

class TestLocationGrid : public ObjectGridView {
public:
    explicit TestLocationGrid(DocumentViewManager& manager)
        : ObjectGridView(manager, domain::Location::GetStaticClassId(), 0)
    {
    }
    using ObjectGridView::UpdateChanged;
};

class TestGantt : public GanttView {
public:
    explicit TestGantt(DocumentViewManager& manager) : GanttView(manager) {}
    using GanttView::UpdateChanged;
};

/// One commit, whether the views may take it row by row, and whether the Gantt view may.
struct Change {
    const char* name;
    std::function<void()> apply;
    bool gridTakes;
    bool ganttTakes;
};

/// "Earthworks" over "Cut" and "Fill", then "Paving", planned in March 2024, with a link from
/// "Cut" to "Fill"; the grids show names, dates, comments, completion and float.
class ChangedRowsUpdateTest : public CommitUpdateTest {
protected:
    ChangedRowsUpdateTest()
    {
        InTransaction([this] {
            const std::vector<std::string> columns{"name", "startTime", "finishTime", "comment", "completion",
                                                   "totalFloat"};
            presentation::Settings& settings = *presentation::FindSettings(Project());
            settings.ganttViewSettings()->columns.Set(columns);
            settings.taskGridViewSettings()->columns.Set(columns);
            earthworks = NewTask(*Project().rootTask(), "Earthworks", {}, {});
            cut = NewTask(*earthworks, "Cut", date::Date(2024, 3, 4), date::Date(2024, 3, 8));
            fill = NewTask(*earthworks, "Fill", date::Date(2024, 3, 6), date::Date(2024, 3, 12));
            paving = NewTask(*Project().rootTask(), "Paving", date::Date(2024, 3, 14), date::Date(2024, 3, 20));
            link = CreateDependency(*cut, *fill, domain::DependencyType::FinishStart);
        });
    }
    ~ChangedRowsUpdateTest() override { Window().SetCurrentView(nullptr); }

    static domain::Task* NewTask(domain::Task& parent, const std::string& name, const date::Date& start,
                                 const date::Date& finish)
    {
        return NewPlannedTask(parent, name, start, finish);
    }

    /// A view in the first manager, or with `second` in another one, since a manager holds one
    /// view of an id.
    template <class V>
    std::unique_ptr<V> MakeView(bool second = false)
    {
        auto view = std::make_unique<V>(Manager(second));
        view->resize(900, 400);
        view->show();
        view->Refresh();
        if constexpr (std::is_base_of_v<GanttView, V>) {
            SceneWidget& scene = view->GetSceneWidget();
            const QRectF shown = scene.GetViewRect();
            const double left = view->GetDateCoordinate(date::Date(2024, 3, 1));
            scene.SetViewRect(
                QRectF(left, shown.top(), view->GetDateCoordinate(date::Date(2024, 3, 31)) - left, shown.height()));
        }
        return view;
    }

    /// Every row's height, expansion and cell values and fonts.
    static std::string DescribeGrid(const ObjectGridView& view)
    {
        std::ostringstream out;
        const GraphicalView::Table& grid = *view.GetGrid();
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            out << "row " << row << " h" << grid.rowHeight(row) << (grid.isRowHidden(row) ? " hidden" : "") << ':';
            for (int column = 0; column < grid.GetColumnCount(); ++column) {
                const QModelIndex index = grid.GetModel().index(row, column);
                out << " [" << index.data(Qt::DisplayRole).toString().toStdString() << '|'
                    << index.data(Qt::EditRole).toString().toStdString() << '|'
                    << index.data(Qt::FontRole).toString().toStdString() << ']';
            }
            out << '\n';
        }
        return out.str();
    }

    /// The bars' geometry, texts and tooltips and the lines' paths.
    std::string DescribeScene(const GanttView& view) const
    {
        std::ostringstream out;
        for (const domain::Task* task : Project().GetTasks(true)) {
            const auto* bar = dynamic_cast<const GanttViewTask*>(view.GetTaskItem(task));
            if (bar == nullptr) {
                out << task->GetName() << ": none\n";
                continue;
            }
            const QRectF rect = bar->GetTaskRect();
            const QRect device = bar->GetDeviceRect();
            out << task->GetName() << ": " << rect.x() << ',' << rect.y() << ',' << rect.width() << " device "
                << device.x() << ',' << device.y() << ',' << device.width() << " shape " << bar->GetShapeKind()
                << " done " << bar->GetCompletion() << " row " << bar->GetRowText().toStdString() << " label "
                << bar->GetLabel().toStdString() << " tip " << bar->GetToolTipText().toStdString() << '\n';
        }
        for (const domain::Dependency* dependency : Project().GetConstTaskDependencies(false)) {
            const auto* line = dynamic_cast<const DependencyGraphicsItem*>(view.GetObjectItem(dependency));
            if (line == nullptr) {
                out << "line: none\n";
                continue;
            }
            const QRectF bounds = line->GetLinePath().boundingRect();
            out << "line: " << bounds.x() << ',' << bounds.y() << ',' << bounds.width() << ',' << bounds.height()
                << " elements " << line->GetLinePath().elementCount() << " tip "
                << line->MakeToolTipText().toStdString() << '\n';
        }
        out << "items " << view.GetScene().items().size() << '\n';
        return out.str();
    }

    /// The changes that a view may take row by row, and two that it must refuse.
    std::vector<Change> MakeChanges()
    {
        return {
            {"rename", [this] { cut->name.Set("Cut 2"); }, true, true},
            {"long name that wraps to a taller row",
             [this] { fill->name.Set("Fill the embankment in layers of thirty centimetres each"); }, true, true},
            {"move dates",
             [this] {
                 cut->startTime.Set(date::Date(2024, 3, 5));
                 cut->finishTime.Set(date::Date(2024, 3, 11));
             },
             true, true},
            {"moved past the project's finish, which the axis shows",
             [this] {
                 paving->startTime.Set(date::Date(2027, 2, 1));
                 paving->finishTime.Set(date::Date(2027, 2, 10));
             },
             true, false},
            {"comment", [this] { paving->comment.Set("by night"); }, true, true},
            {"completion rolls up into the sum row", [this] { fill->completion.Set(0.5); }, true, true},
            {"link lag", [this] { link->delay.Set(date::Seconds(2 * 86400)); }, true, true},
            // Rows that come or hide are put in where the rebuild puts them; this removal is
            // still left to a rebuild.
            {"collapse", [this] { earthworks->SetProperty(QStringLiteral("%1/expanded").arg(m_key).toStdString(), false); },
             true, true},
            {"new task", [this] { NewTask(*earthworks, "Trim", date::Date(2024, 3, 7), date::Date(2024, 3, 9)); },
             true, true},
            {"removed task", [this] { paving->Destroy(); }, false, false},
        };
    }

    /// Two locations, "Main road" with "Cut" on stations 100 to 300, and "Ramp", and a haul
    /// resource.
    void AddLocations()
    {
        InTransaction([this] {
            road = new domain::Location(Project());
            road->NotifyCreated();
            road->name.Set("Main road");
            ramp = new domain::Location(Project());
            ramp->NotifyCreated();
            ramp->name.Set("Ramp");
            cut->location.Set(road);
            domain::QuantityIntervalMap stations;
            stations.add(std::make_pair(domain::QuantityInterval::right_open(100.0, 300.0), 2.0));
            cut->SetIntervals(stations);
            trucks = new domain::HaulResource(Project());
            trucks->NotifyCreated();
        });
    }

    domain::Task* earthworks = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    domain::Task* paving = nullptr;
    domain::Dependency* link = nullptr;
    domain::Location* road = nullptr;
    domain::Location* ramp = nullptr;
    domain::HaulResource* trucks = nullptr;
    /// The view name that per-view row properties start with.
    QString m_key;
};

TEST_F(ChangedRowsUpdateTest, TheTaskGridShowsWhatARebuildShows)
{
    m_key = MakeView<TestGrid>()->MakeSettingsKey(QString()).chopped(1);
    for (const Change& change : MakeChanges()) {
        const auto updated = MakeView<TestGrid>();
        const serialization::DiffStats& changes = Commit(change.apply);
        ASSERT_FALSE(changes.IsEmpty()) << change.name;
        const std::string before = DescribeGrid(*updated);
        ASSERT_EQ(updated->UpdateChanged(changes), change.gridTakes) << change.name;
        if (!change.gridTakes) {
            continue;
        }
        // As the refresh after a commit ends.
        updated->FinishUpdate();
        const auto rebuilt = MakeView<TestGrid>(true);
        // Each change shows in the grid, so the comparison below sees it.
        EXPECT_NE(before, DescribeGrid(*rebuilt)) << change.name;
        EXPECT_EQ(DescribeGrid(*updated), DescribeGrid(*rebuilt)) << change.name;
        EXPECT_TRUE(Render(*updated) == Render(*rebuilt)) << change.name;
    }
}

TEST_F(ChangedRowsUpdateTest, TheGanttViewShowsWhatARebuildShows)
{
    m_key = MakeView<TestGantt>()->MakeSettingsKey(QString()).chopped(1);
    for (const Change& change : MakeChanges()) {
        const auto updated = MakeView<TestGantt>();
        const std::string before = DescribeScene(*updated) + DescribeGrid(*updated);
        const serialization::DiffStats& changes = Commit(change.apply);
        ASSERT_FALSE(changes.IsEmpty()) << change.name;
        ASSERT_EQ(updated->UpdateChanged(changes), change.ganttTakes) << change.name;
        if (!change.ganttTakes) {
            continue;
        }
        updated->FinishUpdate();
        const auto rebuilt = MakeView<TestGantt>(true);
        const std::string after = DescribeScene(*rebuilt);
        // Each change shows in the view, so the comparisons below see it.
        EXPECT_NE(before, after + DescribeGrid(*rebuilt)) << change.name;
        EXPECT_EQ(DescribeScene(*updated), after) << change.name;
        EXPECT_EQ(DescribeGrid(*updated), DescribeGrid(*rebuilt)) << change.name;
        EXPECT_TRUE(Render(*updated) == Render(*rebuilt)) << change.name;
    }
}

/// A commit that changes row heights, with what the view was built over before it.
struct HeightChange {
    const char* name;
    std::function<void()> before;
    std::function<void()> apply;
};

/// The bars below a row whose height changed move with their rows: rows, bars, bands, lines
/// and the bar found under each bar's middle are those of a rebuild.
TEST_F(ChangedRowsUpdateTest, ARowThatChangesHeightMovesTheBarsBelowItAsARebuildPlacesThem)
{
    const std::string wrapped = "Earthworks between the quarry and the bridge, in three stages of cut and fill";
    std::vector<domain::Task*> stages;
    const std::vector<HeightChange> changes{
        {"a sum row above a link wraps", [] {}, [&] { earthworks->name.Set(wrapped); }},
        {"a wrapped name is shortened", [&] { cut->name.Set(wrapped); }, [&] { cut->name.Set("Edited 1"); }},
        {"one row grows and one below it shrinks",
         [&] { paving->name.Set(wrapped); },
         [&] {
             cut->name.Set(wrapped);
             paving->name.Set("Edited 2");
         }},
        // The view keeps the bars of consecutive rows together, some dozen to a run.
        {"rows in two runs of bars grow",
         [&] {
             for (int i = 0; i < 40; ++i) {
                 stages.push_back(NewTask(*earthworks, "Stage " + std::to_string(i), date::Date(2024, 3, 4 + i % 20),
                                          date::Date(2024, 3, 6 + i % 20)));
             }
         },
         [&] {
             stages[3]->name.Set(wrapped);
             stages[25]->name.Set(wrapped);
         }},
    };
    const auto describe = [this](const GanttView& view) {
        // Items off screen refresh their device geometry as they come into view: they are
        // compared as they will be drawn.
        for (QGraphicsItem* item : view.GetScene().items()) {
            if (auto* graphics = dynamic_cast<GraphicsItem*>(item)) {
                graphics->EnsureGeometry();
            }
        }
        std::ostringstream out;
        for (const domain::Task* task : Project().GetTasks(true)) {
            const auto* bar = dynamic_cast<const GanttViewTask*>(view.GetTaskItem(task));
            if (bar == nullptr) {
                continue;
            }
            const QRectF band = bar->GetRect();
            const QRectF bounds = bar->sceneBoundingRect();
            out << task->GetName() << ": band " << band.y() << ',' << band.height() << " bounds " << bounds.y() << ','
                << bounds.height() << " row top " << bar->GetRowTop();
            const QList<QGraphicsItem*> hits = view.GetScene().items(bar->GetTaskRect().center());
            out << " hit " << (!hits.isEmpty() && hits.front() == bar) << '\n';
        }
        return out.str() + DescribeScene(view) + DescribeGrid(view);
    };
    for (const HeightChange& change : changes) {
        InTransaction(change.before);
        const auto updated = MakeView<TestGantt>();
        const std::string before = describe(*updated);
        const serialization::DiffStats& changed = Commit(change.apply);
        ASSERT_TRUE(updated->UpdateChanged(changed)) << change.name;
        updated->FinishUpdate();
        const auto rebuilt = MakeView<TestGantt>(true);
        const std::string after = describe(*rebuilt);
        EXPECT_NE(before, after) << change.name;
        EXPECT_EQ(describe(*updated), after) << change.name;
        EXPECT_TRUE(Render(*updated) == Render(*rebuilt)) << change.name;
    }
}

/// An update in place holds the scene's rect rather than letting the scene grow it over all
/// its items; a rebuild lets it grow again. Either way the rect takes in every item, the bars
/// that moved down below a grown row and those of rows added at the end too.
TEST_F(ChangedRowsUpdateTest, TheSceneRectTakesInEveryItemAfterAnUpdateAndAfterTheNextRebuild)
{
    const auto view = MakeView<TestGantt>();
    QGraphicsScene& scene = view->GetScene();
    QCoreApplication::processEvents();
    const QRectF built = scene.sceneRect();
    ASSERT_TRUE(view->UpdateChanged(Commit([this] {
        cut->name.Set("Earthworks between the quarry and the bridge, in three stages of cut and fill");
    })));
    view->FinishUpdate();
    QCoreApplication::processEvents();
    EXPECT_GT(scene.sceneRect().bottom(), built.bottom());
    EXPECT_TRUE(scene.sceneRect().contains(scene.itemsBoundingRect()));

    const QRectF updated = scene.sceneRect();
    InTransaction([this] {
        for (int i = 0; i < 10; ++i) {
            NewTask(*Project().rootTask(), "Surfacing " + std::to_string(i), date::Date(2024, 3, 21),
                    date::Date(2024, 3, 22));
        }
    });
    view->Refresh();
    QCoreApplication::processEvents();
    EXPECT_GT(scene.sceneRect().bottom(), updated.bottom());
    EXPECT_TRUE(scene.sceneRect().contains(scene.itemsBoundingRect()));
}

/// Filling the cells of the changed rows reads the objects: it must not write the cells back
/// into them as an edit would, in a commit of its own (even one that changes nothing).
TEST_F(ChangedRowsUpdateTest, UpdatingChangedRowsCommitsNothing)
{
    m_key = MakeView<TestGantt>()->MakeSettingsKey(QString()).chopped(1);
    int commits = 0;
    signals::Observer observer;
    History().GetChangesSignal().Connect(observer, [&commits](const serialization::DiffStats&) { ++commits; });
    for (const Change& change : MakeChanges()) {
        const auto grid = MakeView<TestGrid>();
        const auto gantt = MakeView<TestGantt>(true);
        const serialization::DiffStats changes = Commit(change.apply);
        commits = 0;
        grid->UpdateChanged(changes);
        gantt->UpdateChanged(changes);
        EXPECT_EQ(commits, 0) << change.name;
    }
}

TEST_F(ChangedRowsUpdateTest, ARebuildAfterACommitShowsWhatAFreshViewShows)
{
    // A rebuilt view keeps the row heights it fitted before where the rows read as they did.
    m_key = MakeView<TestGantt>()->MakeSettingsKey(QString()).chopped(1);
    for (const Change& change : MakeChanges()) {
        const auto grid = MakeView<TestGrid>();
        const auto gantt = MakeView<TestGantt>();
        Commit(change.apply);
        grid->Refresh();
        gantt->Refresh();
        auto freshGrid = MakeView<TestGrid>(true);
        EXPECT_EQ(DescribeGrid(*grid), DescribeGrid(*freshGrid)) << change.name;
        EXPECT_TRUE(Render(*grid) == Render(*freshGrid)) << change.name;
        freshGrid.reset();
        const auto freshGantt = MakeView<TestGantt>(true);
        EXPECT_EQ(DescribeGrid(*gantt), DescribeGrid(*freshGantt)) << change.name;
        EXPECT_EQ(DescribeScene(*gantt), DescribeScene(*freshGantt)) << change.name;
        EXPECT_TRUE(Render(*gantt) == Render(*freshGantt)) << change.name;
    }
}

/// A task's own label template of the view names its bar's label, after an update in place
/// and after a rebuild alike; the other bars keep the default.
TEST_F(ChangedRowsUpdateTest, ABarTakesItsTasksOwnLabelTemplate)
{
    AddLocations();
    const auto view = MakeView<TestGantt>();
    const std::string key = view->MakeSettingsKey(QStringLiteral("label")).toStdString();
    const std::string fillLabel = dynamic_cast<const GanttViewTask&>(*view->GetTaskItem(fill)).GetLabel().toStdString();
    const serialization::DiffStats& changes =
        Commit([&] { cut->SetProperty(key, std::string("[name] from [location]")); });
    ASSERT_TRUE(view->UpdateChanged(changes));
    const auto labels = [this, &view] {
        return dynamic_cast<const GanttViewTask&>(*view->GetTaskItem(cut)).GetLabel().toStdString() + " / " +
               dynamic_cast<const GanttViewTask&>(*view->GetTaskItem(fill)).GetLabel().toStdString();
    };
    EXPECT_EQ(labels(), "Cut from Main road / " + fillLabel);
    view->UpdateContents();
    EXPECT_EQ(labels(), "Cut from Main road / " + fillLabel);
}

/// Bars and lines of a long chain, scrolled and zoomed step by step, are drawn as in a view
/// made for the step's view rect alone: those left behind off screen come back up to date.
TEST_F(ChangedRowsUpdateTest, ScrolledAndZoomedViewsDrawWhatAFreshViewDraws)
{
    InTransaction([this] {
        domain::Task* previous = paving;
        for (int i = 0; i < 40; ++i) {
            const date::Date start = date::Date(2024, 4, 1) + date::Seconds(static_cast<long long>(i) * 9 * 86400);
            domain::Task* task = NewTask(*Project().rootTask(), "Step " + std::to_string(i), start,
                                         start + date::Seconds(4 * 86400));
            CreateDependency(*previous, *task, domain::DependencyType::FinishStart);
            previous = task;
        }
    });
    struct Step {
        const char* name;
        date::Date from;
        date::Date to;
        /// Pixels scrolled down from the top of the chart.
        double down;
    };
    const std::vector<Step> steps{
        {"the start", date::Date(2024, 3, 1), date::Date(2024, 3, 31), 0.0},
        {"scrolled to summer and down", date::Date(2024, 7, 1), date::Date(2024, 7, 31), 300.0},
        {"scrolled on to autumn", date::Date(2024, 10, 1), date::Date(2024, 10, 31), 600.0},
        {"zoomed out to the year", date::Date(2024, 1, 1), date::Date(2025, 1, 1), 0.0},
        {"zoomed into a week of summer", date::Date(2024, 7, 8), date::Date(2024, 7, 15), 300.0},
        {"scrolled back to the start", date::Date(2024, 3, 1), date::Date(2024, 3, 31), 0.0},
        {"the chain's end", date::Date(2025, 1, 1), date::Date(2025, 1, 31), 800.0},
    };
    // The view rect of a view as made, with the chart's top at its top.
    const QRectF made = MakeView<TestGantt>(true)->GetSceneWidget().GetViewRect();
    const auto show = [&made](TestGantt& view, const Step& step) {
        const double left = view.GetDateCoordinate(step.from);
        view.GetSceneWidget().SetViewRect(
            QRectF(left, made.top() + step.down, view.GetDateCoordinate(step.to) - left, made.height()));
    };
    const auto view = MakeView<TestGantt>();
    for (const Step& step : steps) {
        show(*view, step);
        const auto fresh = MakeView<TestGantt>(true);
        show(*fresh, step);
        EXPECT_EQ(view->GetSceneWidget().GetViewRect(), fresh->GetSceneWidget().GetViewRect()) << step.name;
        EXPECT_TRUE(Render(*view) == Render(*fresh)) << step.name;
    }
}

/// Where the roles of two cells or headers differ, one line per role; roles run up to past
/// the grids' own ones above Qt::UserRole.
std::string CompareRoles(const StandardItem* kept, const StandardItem* fresh, const std::string& place)
{
    if ((kept == nullptr) != (fresh == nullptr)) {
        return place + (kept == nullptr ? " missing\n" : " extra\n");
    }
    std::string differences;
    for (int role = 0; kept != nullptr && role <= Qt::UserRole + 16; ++role) {
        const QVariant a = kept->GetData(role);
        const QVariant b = fresh->GetData(role);
        if (a.isValid() != b.isValid() || (a.isValid() && !IsSameValue(a, b))) {
            differences += place + " role " + std::to_string(role) + ": " + a.toString().toStdString() + " / " +
                           b.toString().toStdString() + '\n';
        }
    }
    return differences;
}

/// Everything in which a grid rebuilt over its last rows can differ from one built afresh:
/// every role of every cell and header, the row tree, expansion, hiding, heights and the
/// rows' objects and ids.
std::string CompareGrids(const ObjectGridView& kept, const ObjectGridView& fresh)
{
    const GraphicalView::Table& a = *kept.GetGrid();
    const GraphicalView::Table& b = *fresh.GetGrid();
    if (a.GetRowCount() != b.GetRowCount() || a.GetColumnCount() != b.GetColumnCount()) {
        return "size " + std::to_string(a.GetRowCount()) + 'x' + std::to_string(a.GetColumnCount()) + " / " +
               std::to_string(b.GetRowCount()) + 'x' + std::to_string(b.GetColumnCount()) + '\n';
    }
    const StandardItemModel& ma = a.GetModel();
    const StandardItemModel& mb = b.GetModel();
    std::string differences;
    for (int column = 0; column < a.GetColumnCount(); ++column) {
        differences += CompareRoles(ma.GetHorizontalHeaderItem(column), mb.GetHorizontalHeaderItem(column),
                                    "header " + std::to_string(column));
        if (a.columnWidth(column) != b.columnWidth(column)) {
            differences += "width of column " + std::to_string(column) + '\n';
        }
    }
    for (int row = 0; row < a.GetRowCount(); ++row) {
        const std::string place = "row " + std::to_string(row);
        differences += CompareRoles(ma.GetVerticalHeaderItem(row), mb.GetVerticalHeaderItem(row), place + " header");
        for (int column = 0; column < a.GetColumnCount(); ++column) {
            differences += CompareRoles(ma.GetItem(row, column), mb.GetItem(row, column),
                                        place + " column " + std::to_string(column));
        }
        const auto object = [](const ObjectGridView& view, int r) {
            const domain::Object* found = view.GetObjectOfRow(r);
            return found != nullptr ? found->GetName() : std::string("-");
        };
        if (a.GetRowParent(row) != b.GetRowParent(row) || a.GetRowLevel(row) != b.GetRowLevel(row) ||
            a.IsExpanded(row) != b.IsExpanded(row) || a.isRowHidden(row) != b.isRowHidden(row) ||
            a.rowHeight(row) != b.rowHeight(row) || object(kept, row) != object(fresh, row) ||
            kept.GetRowId(row) != fresh.GetRowId(row)) {
            differences += place + " shape: parent " + std::to_string(a.GetRowParent(row)) + " level " +
                           std::to_string(a.GetRowLevel(row)) + " height " + std::to_string(a.rowHeight(row)) +
                           " object " + object(kept, row) + " / parent " + std::to_string(b.GetRowParent(row)) +
                           " level " + std::to_string(b.GetRowLevel(row)) + " height " +
                           std::to_string(b.rowHeight(row)) + " object " + object(fresh, row) + '\n';
        }
    }
    return differences;
}

TEST_F(ChangedRowsUpdateTest, GridsRebuiltOverTheirLastRowsHoldWhatGridsBuiltAfreshHold)
{
    // The changes pile up on the same two views, each rebuilt over the rows of the one before.
    const auto grid = MakeView<TestGrid>();
    const auto gantt = MakeView<TestGantt>();
    const std::vector<std::string> keys{grid->MakeSettingsKey(QString()).toStdString(),
                                        gantt->MakeSettingsKey(QString()).toStdString()};
    const auto forKeys = [&keys](const std::function<void(const std::string&)>& apply) {
        for (const std::string& key : keys) {
            apply(key);
        }
    };
    domain::Task* trim = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"two blank rows before Fill", [&] { forKeys([&](const std::string& key) { fill->SetProperty(key + "emptyRows", 2); }); }},
        {"rename", [this] { cut->name.Set("Cut 2"); }},
        {"bold name and filled comment",
         [&] {
             forKeys([&](const std::string& key) {
                 cut->SetProperty(key + "name/bold", true);
                 cut->SetProperty(key + "comment/backgroundColor", serialization::Color::FromArgb(255, 200, 10, 10));
             });
         }},
        {"Paving sorted first", [&] { forKeys([&](const std::string& key) { paving->SetProperty(key + "row", 0); }); }},
        {"collapsed", [&] { forKeys([&](const std::string& key) { earthworks->SetProperty(key + "expanded", false); }); }},
        {"stored row height", [&] { forKeys([&](const std::string& key) { paving->SetProperty(key + "rowHeight", 40); }); }},
        {"expanded, blank rows and formats taken away",
         [&] {
             forKeys([&](const std::string& key) {
                 earthworks->RemoveDynamicProperty(key + "expanded");
                 fill->RemoveDynamicProperty(key + "emptyRows");
                 cut->RemoveDynamicProperty(key + "name/bold");
                 cut->RemoveDynamicProperty(key + "comment/backgroundColor");
             });
         }},
        {"blank rows after the last sorted row",
         [&] { forKeys([&](const std::string& key) { paving->SetProperty(key + "emptyRows", 1); }); }},
        {"new task with a long name",
         [&] { trim = NewTask(*earthworks, "Trim the slopes of the cutting to their final gradient", date::Date(2024, 3, 7), date::Date(2024, 3, 9)); }},
        {"row order cleared", [&] { forKeys([&](const std::string& key) { paving->RemoveDynamicProperty(key + "row"); }); }},
        {"removed task", [&] { trim->Destroy(); }},
        {"removed task with blank rows", [this] { paving->Destroy(); }},
        {"a column less",
         [this] {
             presentation::Settings& settings = *presentation::FindSettings(Project());
             const std::vector<std::string> columns{"name", "startTime", "comment"};
             settings.ganttViewSettings()->columns.Set(columns);
             settings.taskGridViewSettings()->columns.Set(columns);
         }},
        {"rename over the new columns", [this] { fill->name.Set("Fill 2"); }},
    };
    for (const auto& [name, apply] : changes) {
        Commit(apply);
        grid->Refresh();
        gantt->Refresh();
        auto freshGrid = MakeView<TestGrid>(true);
        EXPECT_EQ(CompareGrids(*grid, *freshGrid), "") << name;
        EXPECT_TRUE(Render(*grid) == Render(*freshGrid)) << name;
        freshGrid.reset();
        const auto freshGantt = MakeView<TestGantt>(true);
        EXPECT_EQ(CompareGrids(*gantt, *freshGantt), "") << name;
        EXPECT_EQ(DescribeScene(*gantt), DescribeScene(*freshGantt)) << name;
        EXPECT_TRUE(Render(*gantt) == Render(*freshGantt)) << name;
    }
}

}  // namespace
}  // namespace mw::gui::test

namespace mw::gui::test {
namespace {

/// A commit seen by the Locations sheet with some columns, whether the sheet may take it row by
/// row, and whether its cells show it.
struct LocationChange {
    const char* name;
    std::vector<std::string> columns;
    std::function<void()> apply;
    bool takes;
    bool shows;
    /// The active filter drops the locations that no task works on.
    bool dropEmpty = false;
};

TEST_F(ChangedRowsUpdateTest, TheLocationSheetShowsWhatARebuildShows)
{
    AddLocations();
    const std::vector<std::string> own{"name", "haulDirection", "roadClass", "width", "polygon", "centerline"};
    std::vector<std::string> stations = own;
    stations.push_back("startStation");
    const std::vector<LocationChange> changes{
        {"a task renamed", own, [this] { cut->name.Set("Cut 2"); }, true, false},
        {"a task's dates", own, [this] { cut->finishTime.Set(date::Date(2024, 3, 11)); }, true, false},
        {"a location's own width", own, [this] { road->width.Set(25.0); }, true, true},
        {"a location's road class", own, [this] { ramp->roadClass.Set("Haul road"); }, true, true},
        // The start station of a location is worked out from its tasks.
        {"a task's stations, which its location shows",
         stations,
         [this] {
             domain::QuantityIntervalMap moved;
             moved.add(std::make_pair(domain::QuantityInterval::right_open(50.0, 300.0), 2.0));
             cut->SetIntervals(moved);
         },
         false, true},
        {"a task renamed beside worked-out stations", stations, [this] { cut->name.Set("Cut 3"); }, false, false},
        {"a task moved, which empties its location", own, [this] { cut->location.Set(ramp); }, false, true, true},
        // The road class cells offer every road class that a haul resource names.
        {"a haul resource's road classes",
         own,
         [this] { trucks->exceptions.Set({"Track"}); }, false, false},
    };
    presentation::ObjectGridViewSettings& settings =
        *presentation::FindSettings(Project())->GetObjectGridViewSettings(domain::Location::GetStaticClassId());
    for (const LocationChange& change : changes) {
        InTransaction([&] {
            settings.columns.Set(change.columns);
            settings.activeFilter()->excludeEmptyLocations.Set(change.dropEmpty);
        });
        const auto updated = MakeView<TestLocationGrid>();
        const std::string before = DescribeGrid(*updated);
        const serialization::DiffStats& committed = Commit(change.apply);
        ASSERT_FALSE(committed.IsEmpty()) << change.name;
        ASSERT_EQ(updated->UpdateChanged(committed), change.takes) << change.name;
        if (!change.takes) {
            updated->UpdateContents();
        }
        updated->FinishUpdate();
        const auto rebuilt = MakeView<TestLocationGrid>(true);
        EXPECT_EQ(before != DescribeGrid(*rebuilt), change.shows) << change.name;
        EXPECT_EQ(DescribeGrid(*updated), DescribeGrid(*rebuilt)) << change.name;
        EXPECT_TRUE(Render(*updated) == Render(*rebuilt)) << change.name;
    }
}

/// The sheet asks the road class offer once for all its cells; each cell must offer what the
/// property offers for its location, with no road class and with one.
TEST_F(ChangedRowsUpdateTest, TheLocationSheetsRoadClassCellsOfferWhatThePropertyOffers)
{
    AddLocations();
    presentation::ObjectGridViewSettings& settings =
        *presentation::FindSettings(Project())->GetObjectGridViewSettings(domain::Location::GetStaticClassId());
    const std::optional<serialization::PropertyInfo> info =
        ResolvePropertyPath(domain::Location::GetStaticClassId(), QStringLiteral("roadClass"), true);
    ASSERT_TRUE(info);
    for (const char* roadClass : {"", "Haul road"}) {
        InTransaction([&] {
            settings.columns.Set({"name", "roadClass"});
            ramp->roadClass.Set(roadClass);
        });
        const auto view = MakeView<TestLocationGrid>();
        const GraphicalView::Table& grid = *view->GetGrid();
        int cells = 0;
        for (int row = 0; row < grid.GetRowCount(); ++row) {
            const domain::Object* location = view->GetObjectOfRow(row);
            if (location == nullptr) {
                continue;
            }
            const QVariant expected =
                PropertyValueToQVariant(*info, location->GetPropertyValue("roadClass"), nullptr, location);
            const QVariant shown = grid.GetModel().index(row, 1).data(Qt::UserRole + 1);
            ASSERT_TRUE(expected.canConvert<OptionItem>()) << roadClass;
            ASSERT_TRUE(shown.canConvert<OptionItem>()) << roadClass;
            const auto want = expected.value<OptionItem>();
            const auto have = shown.value<OptionItem>();
            EXPECT_EQ(have.options, want.options) << location->GetName() << ' ' << roadClass;
            EXPECT_EQ(have.mode, want.mode) << location->GetName();
            EXPECT_EQ(have.text, want.text) << location->GetName();
            ++cells;
        }
        EXPECT_EQ(cells, 2) << roadClass;
    }
}

}  // namespace
}  // namespace mw::gui::test
