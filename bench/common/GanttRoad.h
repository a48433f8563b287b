#pragma once

// What the Gantt view's benchmarks add to the generated road: dates in steps of four hours,
// links between neighbouring tasks and the Gantt view's twenty columns; and a view whose
// update after one commit the benchmarks call.

#include <cstddef>
#include <functional>

#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>

#include "common/DocumentRoad.h"
#include "common/RoadProject.h"
#include "date/Date.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/TaskItem.h"
#include "gui/document/Document.h"
#include "presentation/views/GanttViewSettings.h"
#include "presentation/views/Settings.h"
#include "serialization/DiffStats.h"
#include "serialization/HistoryManager.h"
#include "serialization/StateManager.h"
#include "signals/Signal.h"

namespace mw::bench {

/// Opens the one-commit update of a grid view to the benchmark.
template <class View>
class ChangedRowsView : public View {
public:
    using View::View;
    using View::UpdateChanged;
};

/// Per iteration `edit(round)` in one commit of the current document (not timed); the view
/// then takes the commit's changes, as the main window passes them after a commit. Counters:
/// the objects the last commit changed, and whether the view took every commit in parts.
template <class View>
void RunCommitUpdates(benchmark::State& state, View& view, const std::function<void(int)>& edit)
{
    serialization::DiffStats changes;
    signals::Observer observer;
    gui::GetDocument()->GetStateManager().GetHistoryManager().GetChangesSignal().Connect(
        observer, [&changes](const serialization::DiffStats& stats) { changes = stats; });
    bool taken = true;
    int round = 0;
    std::size_t changed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            gui::Transaction transaction(gui::GetDocument()->GetStateManager().GetTransactionManager(),
                                         gui::TransactionFlags::None);
            edit(++round);
            transaction.Commit(QStringLiteral("Edit"));
        }
        QCoreApplication::processEvents();
        changed = changes.changed.size();
        state.ResumeTiming();
        taken = view.UpdateChanged(changes) && taken;
        view.FinishUpdate();
    }
    state.counters["changed"] = double(changed);
    state.counters["taken"] = taken ? 1.0 : 0.0;
}

/// From the road's task `first` on: four-hour steps from 2024, five days each, each task
/// leading to the next two until `dependencies` links are made. Inside the caller's
/// transaction.
inline void PlanRoadTasks(RoadProject& road, std::size_t first, int dependencies)
{
    const std::size_t count = road.tasks.size();
    for (std::size_t i = first; i < count; ++i) {
        road.tasks[i]->startTime.Set(date::Date(2024, 1, 1) + date::Seconds(static_cast<long long>(i) * 4 * 3600));
        road.tasks[i]->finishTime.Set(date::Date(2024, 1, 1) +
                                      date::Seconds(static_cast<long long>(i) * 4 * 3600 + 5 * 86400));
    }
    int made = 0;
    for (std::size_t step = 1; made < dependencies && step <= 2; ++step) {
        for (std::size_t i = first; i + step < count && made < dependencies; ++i, ++made) {
            gui::CreateDependency(*road.tasks[i], *road.tasks[i + step], domain::DependencyType::FinishStart);
        }
    }
}

/// The Gantt view's columns and its calendar, inside the caller's transaction.
inline void SetGanttColumns(domain::Project& project, domain::Calendar* calendar)
{
    presentation::GanttViewSettings& settings = *presentation::FindSettings(project)->ganttViewSettings();
    settings.columns.Set({"name", "startTime", "finishTime", "duration", "comment", "material", "quantity_u",
                          "location", "actualStartTime", "actualFinishTime", "completion", "calendar", "milestone",
                          "baselineStart", "baselineFinish", "totalFloat", "freeFloat", "earlyStart", "lateStart",
                          "lateFinish"});
    settings.calendar.Set(calendar);
}

/// The road project as planners open it in the program's own window: 20,000 tasks in
/// summaries of 50 on 3,000 locations, with 50,000 hauls.
inline constexpr RoadSize kWindowRoad{20'000, 3'000, 50'000, 50};

/// The road built into the open document as the benchmarks of the program's Gantt view need
/// it: `dependencies` links, planned, and the view's columns on the road's work calendar.
inline RoadProject BuildGanttDocumentRoad(const RoadSize& size, int dependencies)
{
    return BuildDocumentRoad(
        [dependencies](domain::Project& project, RoadProject& made) {
            PlanRoadTasks(made, 0, dependencies);
            // The Gantt view reads its axis on the road's work calendar.
            for (domain::Calendar* calendar : project.GetCalendars()) {
                if (calendar == made.tasks.front()->calendar.Get()) {
                    SetGanttColumns(project, calendar);
                }
            }
        },
        size);
}

}  // namespace mw::bench
