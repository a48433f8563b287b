// The task grid and the Gantt view after one commit: updating only the rows and items of the
// changed objects must show what a view built afresh over the same plan shows, and changes
// that add or remove rows must be refused.

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QGraphicsScene>
#include <QImage>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "PlannedTask.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/DependencyGraphicsItem.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/schedule/GanttView.h"
#include "gui/schedule/GanttViewTask.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/ObjectGridViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/HistoryManager.h"
#include "signals/Signal.h"

namespace mw::gui::test {
namespace {

class TestGrid : public ObjectGridView {
public:
    explicit TestGrid(DocumentViewManager& manager) : ObjectGridView(manager, domain::Task::GetStaticClassId(), 0) {}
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
class ChangedRowsUpdateTest : public GuiTest {
protected:
    ChangedRowsUpdateTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_manager, nullptr);
        QObject::disconnect(qApp, &QApplication::focusChanged, &m_second, nullptr);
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
        History().GetChangesSignal().Connect(m_observer,
                                             [this](const serialization::DiffStats& changes) { m_changes = changes; });
    }
    ~ChangedRowsUpdateTest() override { Window().SetCurrentView(nullptr); }

    static domain::Task* NewTask(domain::Task& parent, const std::string& name, const date::Date& start,
                                 const date::Date& finish)
    {
        return NewPlannedTask(parent, name, start, finish);
    }

    /// The commit's changes, as the history reports them.
    const serialization::DiffStats& Commit(const std::function<void()>& apply)
    {
        m_changes.Clear();
        InTransaction(apply);
        return m_changes;
    }

    /// A view in the first manager, or with `second` in another one, since a manager holds one
    /// view of an id.
    template <class V>
    std::unique_ptr<V> MakeView(bool second = false)
    {
        auto view = std::make_unique<V>(second ? m_second : m_manager);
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

    static QImage Render(QWidget& view)
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        view.render(&image);
        return image;
    }

    /// The changes that a view may take row by row, and two that it must refuse.
    std::vector<Change> MakeChanges()
    {
        return {
            {"rename", [this] { cut->name.Set("Cut 2"); }, true, true},
            {"long name that wraps to a taller row",
             [this] { fill->name.Set("Fill the embankment in layers of thirty centimetres each"); }, true, false},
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
            {"collapse", [this] { earthworks->SetProperty(QStringLiteral("%1/expanded").arg(m_key).toStdString(), false); },
             false, false},
            {"new task", [this] { NewTask(*earthworks, "Trim", date::Date(2024, 3, 7), date::Date(2024, 3, 9)); },
             false, false},
            {"removed task", [this] { paving->Destroy(); }, false, false},
        };
    }

    domain::Task* earthworks = nullptr;
    domain::Task* cut = nullptr;
    domain::Task* fill = nullptr;
    domain::Task* paving = nullptr;
    domain::Dependency* link = nullptr;
    /// The view name that per-view row properties start with.
    QString m_key;

private:
    DocumentViewManager m_manager{nullptr};
    DocumentViewManager m_second{nullptr};
    signals::Observer m_observer;
    serialization::DiffStats m_changes;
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

}  // namespace
}  // namespace mw::gui::test
