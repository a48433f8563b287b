// The property editor's hot paths over a road project of 20,000 tasks:
//   GridCells          one grid refresh: 20,000 tasks x 30 columns, each cell its column's
//                      descriptor (FindPropertyText) and its item value
//                      (PropertyValueToQVariant); the values are read beforehand. Counter
//                      per_cell: the time of one cell, goal under 1 us.
//   TextListWrite500   a 500-line text list written through SetPropertyVariant into the
//                      project's haul distance intervals, in one committed transaction;
//                      goal 100 ms.
//   FilterListWrite500 500 hand-picked tasks written to a view filter by name; goal 100 ms.
//   PaneAllTasks       the Properties pane's rebuild with every task selected (which rows
//                      there are over 10,000 and 20,000 tasks; a row's values merge when it
//                      shows); goal 300 ms at 20,000.
//   PaneAllTasksShown  the same in a shown pane of 400 x 900 pixels, up to the end of its
//                      first paint (the rows in sight merged); goal 300 ms at 20,000.
//   DrawingAttributes  colour, pen and font of every task and location; goal 16 ms.
// The program runs on Qt's offscreen platform with a main window and a new document.

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QLocale>
#include <QStringList>
#include <QVariant>

#include <benchmark/benchmark.h>

#include "common/WindowBenchmarkMain.h"

#include "common/RoadProject.h"
#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyAccess.h"
#include "gui/foundation/PropertyConversion.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/foundation/Transaction.h"
#include "gui/properties/ObjectHelpers.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/shell/MainWindow.h"
#include "presentation/RegisterClasses.h"
#include "presentation/filters/Filter.h"
#include "presentation/filters/ObjectFilter.h"
#include "presentation/views/Settings.h"

namespace mw::gui {
namespace {

constexpr int kTaskCount = 20'000;

const char* const kColumns[] = {
    "name",          "comment",          "startStation",       "endStation",     "quantity",
    "quantity_u",    "material",         "location",           "startTime",      "finishTime",
    "duration",      "priority",         "milestone",          "mustHaul",       "constraintType",
    "constraintDate", "order",           "haulConstraint",     "maximumHaulDistance", "completion",
    "actualStartTime", "WBS",            "outlineLevel",       "uuid",           "creationTime",
    "GanttView/visible", "GanttView/label", "fontFamily",      "lineStyle",      "color",
};

struct Grid {
    bench::RoadProject road;
    std::vector<QString> names;
    std::vector<serialization::PropertyInfo> columns;
    /// Row-major: the cell values of every task.
    std::vector<std::any> values;
};

Grid& GetGrid()
{
    static Grid grid = [] {
        Grid made;
        domain::Project& project = *GetProject();
        Transaction transaction = StartTransaction(TransactionFlags::None);
        auto* earth = new domain::Material(project);
        earth->NotifyCreated();
        auto* fill = new domain::Material(project);
        fill->NotifyCreated();
        bench::BuildRoadLocations(project, made.road, 200);
        bench::BuildRoadTasks(project, made.road, kTaskCount, 50, *earth, *fill, nullptr);
        for (std::size_t i = 0; i < made.road.tasks.size(); i += 10) {
            made.road.tasks[i]->comment.Set("Check the drainage at station " + std::to_string(i));
        }
        transaction.Commit(QStringLiteral("road"));
        for (const char* column : kColumns) {
            const QString name = QString::fromLatin1(column);
            const auto info = ResolvePropertyPath(domain::Task::GetStaticClassId(), name, true);
            if (!info) {
                continue;
            }
            made.names.push_back(name);
            made.columns.push_back(*info);
        }
        for (const domain::Task* task : made.road.tasks) {
            for (const QString& name : made.names) {
                made.values.push_back(GetPropertyValue(*task, name));
            }
        }
        return made;
    }();
    return grid;
}

void GridCells(benchmark::State& state)
{
    Grid& grid = GetGrid();
    const PropertyManager& manager = PropertyManager::GetInstance();
    const std::size_t columns = grid.columns.size();
    std::size_t valid = 0;
    for (auto _ : state) {
        std::size_t cell = 0;
        for (const domain::Task* task : grid.road.tasks) {
            for (std::size_t c = 0; c < columns; ++c, ++cell) {
                const PropertyManager::PropertyData* data = manager.FindPropertyText(grid.names[c]);
                benchmark::DoNotOptimize(data);
                const QVariant item = PropertyValueToQVariant(grid.columns[c], grid.values[cell], nullptr, task);
                valid += item.isValid();
            }
        }
    }
    benchmark::DoNotOptimize(valid);
    const double cells = double(grid.road.tasks.size() * columns);
    state.counters["columns"] = double(columns);
    state.counters["per_cell"] =
        benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(GridCells)->Unit(benchmark::kMillisecond);

void TextListWrite500(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < 500; ++i) {
        lines << QLocale().toString(i * 25.5, 'f', 1);
    }
    // Two lists taken in turns, so that every round is a change.
    const QVariant open(lines + QStringList{QStringLiteral("...")});
    const QVariant closed(lines);
    const QString name = QStringLiteral("haulDistanceCombinationIntervals");
    bool stored = true;
    bool turn = false;
    for (auto _ : state) {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        stored = SetPropertyVariant(*GetProject(), name, turn ? open : closed) && stored;
        transaction.Commit(QStringLiteral("Changed: intervals"));
        turn = !turn;
    }
    if (!stored) {
        state.SkipWithError("the list was not stored");
    }
}
BENCHMARK(TextListWrite500)->Unit(benchmark::kMillisecond);

void FilterListWrite500(benchmark::State& state)
{
    Grid& grid = GetGrid();
    // 500 picks by name out of 20,000 tasks, every other one picked out.
    QStringList lines;
    for (std::size_t i = 0; i < 500 && i < grid.road.tasks.size(); ++i) {
        const QString name = QString::fromStdString(grid.road.tasks[i * (grid.road.tasks.size() / 500)]->GetName());
        lines << (i % 2 == 0 ? QStringLiteral("+") : QStringLiteral("-")) + name;
    }
    presentation::Filter* filter = nullptr;
    {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        filter = new presentation::Filter(*GetSettings());
        filter->NotifyCreated();
        transaction.Commit(QStringLiteral("New filter"));
    }
    const QVariant all(lines);
    const QVariant fewer(lines.mid(1));
    bool stored = true;
    bool turn = false;
    for (auto _ : state) {
        Transaction transaction = StartTransaction(TransactionFlags::None);
        stored = SetPropertyVariant(*filter, QStringLiteral("taskFilter"), turn ? fewer : all) && stored;
        transaction.Commit(QStringLiteral("Changed: Tasks"));
        turn = !turn;
    }
    const presentation::ObjectFilter* tasks = filter->GetFilterForClass(domain::Task::GetStaticClassId());
    if (!stored || !tasks || tasks->cherries().size() < 499) {
        state.SkipWithError("the picks were not stored");
    }
}
BENCHMARK(FilterListWrite500)->Unit(benchmark::kMillisecond);

/// The first `count` tasks of the grid's project.
std::unordered_set<domain::Object*> GetPaneObjects(benchmark::State& state)
{
    Grid& grid = GetGrid();
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(state.range(0)), grid.road.tasks.size());
    return std::unordered_set<domain::Object*>(grid.road.tasks.begin(), grid.road.tasks.begin() + count);
}

void PaneAllTasks(benchmark::State& state)
{
    const std::unordered_set<domain::Object*> objects = GetPaneObjects(state);
    PropertyWidget widget(nullptr);
    for (auto _ : state) {
        widget.SetObjects(nullptr, objects);
    }
    state.counters["objects"] = double(objects.size());
}
BENCHMARK(PaneAllTasks)->ArgName("tasks")->Arg(10'000)->Arg(kTaskCount)->Unit(benchmark::kMillisecond);

void PaneAllTasksShown(benchmark::State& state)
{
    const std::unordered_set<domain::Object*> objects = GetPaneObjects(state);
    PropertyWidget widget(nullptr);
    widget.resize(400, 900);
    widget.show();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget.SetObjects(nullptr, objects);
        widget.render(&image);
    }
    state.counters["objects"] = double(objects.size());
}
BENCHMARK(PaneAllTasksShown)->ArgName("tasks")->Arg(10'000)->Arg(kTaskCount)->Unit(benchmark::kMillisecond);

void DrawingAttributes(benchmark::State& state)
{
    Grid& grid = GetGrid();
    std::vector<const domain::Object*> objects(grid.road.tasks.begin(), grid.road.tasks.end());
    objects.insert(objects.end(), grid.road.locations.begin(), grid.road.locations.end());
    int sum = 0;
    for (auto _ : state) {
        for (const domain::Object* object : objects) {
            sum += GetObjectColor(*object, 0.5, true).alpha();
            sum += GetObjectPen(*object, 1.0).width();
            sum += GetObjectFont(*object).pointSize();
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["objects"] = double(objects.size());
}
BENCHMARK(DrawingAttributes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mw::gui

int main(int argc, char** argv)
{
    return mw::bench::RunWindowBenchmarks(argc, argv);
}
