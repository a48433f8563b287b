// Timing recalculation of generated projects: chains of tasks with about two hard
// dependencies each, three calendars with holidays and levelled resources.

#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "common/WorkCalendar.h"
#include "date/Date.h"
#include "date/ExceptionGenerator.h"
#include "date/WorkWeekGenerator.h"
#include "domain/RegisterClasses.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/scheduling/Calendar.h"
#include "domain/scheduling/Resource.h"
#include "domain/scheduling/Scheduler.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;
using domain::Task;

constexpr int kTasksPerSumTask = 50;
constexpr int kResources = 40;

struct Document {
    std::unique_ptr<serialization::StateManager> manager;
    domain::Project* project = nullptr;
    std::vector<Task*> tasks;
};

/// A project of `count` leaf tasks under sum tasks; each task follows the one before it
/// (finish to start) and the one `kTasksPerSumTask` before it (start to start, with a lag).
Document& GetDocument(int count)
{
    static std::map<int, Document> documents;
    Document& document = documents[count];
    if (document.project != nullptr) {
        return document;
    }
    domain::RegisterClasses();
    document.manager =
        std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    document.manager->SetTransactionRequired(true);
    serialization::Transaction transaction(document.manager->GetTransactionManager());
    auto* project = new domain::Project(*document.manager);
    project->NotifyCreated();
    document.project = project;
    project->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
    const domain::Calendar* calendars[] = {
        bench::MakeWorkCalendar(*project, 7, 16, {date::MON, date::TUE, date::WED, date::THU, date::FRI}),
        bench::MakeWorkCalendar(*project, 6, 18, {date::MON, date::TUE, date::WED, date::THU, date::FRI, date::SAT}),
        bench::MakeWorkCalendar(*project, 0, 24, {date::SUN, date::MON, date::TUE, date::WED, date::THU, date::FRI, date::SAT}),
    };
    std::vector<domain::Resource*> resources;
    for (int i = 0; i < kResources; ++i) {
        auto* resource = new domain::Resource(*project);
        resource->NotifyCreated();
        resource->maxUnits.Set(2);
        resources.push_back(resource);
    }
    Task* sum = nullptr;
    domain::Location* location = nullptr;
    // Hard links made soft and then hard by hand: the generated chains cannot close a
    // cycle, and a loop check per link (a full graph build each) would make the set-up
    // quadratic.
    const auto link = [](Task& predecessor, Task& successor, domain::DependencyType type, int lagHours) {
        auto* dependency = new domain::Dependency(predecessor, successor, type, date::Hours(lagHours), true, false);
        dependency->NotifyCreated();
        dependency->hard.Assign(true);
    };
    for (int i = 0; i < count; ++i) {
        if (i % kTasksPerSumTask == 0) {
            sum = new Task(*project);
            sum->NotifyCreated();
            location = new domain::Location(*project);
            location->NotifyCreated();
        }
        auto* task = new Task(*sum);
        task->NotifyCreated();
        task->location.Set(location);
        task->calendar.Set(calendars[i % 3]);
        task->SetResourceUnits(resources[i % kResources], 1.0 + i % 2);
        task->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
        task->duration.Set(date::Hours(4 + i % 13));
        task->constraintType.Set(domain::Task::ConstraintType::AS_SOON_AS_POSSIBLE);
        if (i % 7 == 0) {
            task->priority.Set(700);
        }
        if (i > 0 && i % kTasksPerSumTask != 0) {
            link(*document.tasks.back(), *task, domain::DependencyType::FinishStart, i % 5 - 2);
        }
        if (i >= kTasksPerSumTask) {
            link(*document.tasks[i - kTasksPerSumTask], *task, domain::DependencyType::StartStart, 8);
        }
        document.tasks.push_back(task);
    }
    // The commit runs the first calculation and builds the calendars' tables.
    transaction.Commit("generate");
    return document;
}

void BM_FullRecalculation(benchmark::State& state)
{
    Document& document = GetDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        serialization::Transaction transaction(document.manager->GetTransactionManager());
        domain::Scheduler::CalculateTimings(*document.project);
        state.PauseTiming();
        transaction.Commit("recalculate");
        state.ResumeTiming();
    }
    state.counters["tasks"] = static_cast<double>(document.tasks.size());
}
BENCHMARK(BM_FullRecalculation)->Arg(2000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);

/// One committed duration edit (the commit recalculates): `state.range(1)` 0 edits the
/// last task, whose change moves no other task; 1 edits a task near the start of the
/// chains, which pushes most of the project.
void BM_SmallEdit(benchmark::State& state)
{
    Document& document = GetDocument(static_cast<int>(state.range(0)));
    Task& task = state.range(1) == 0 ? *document.tasks.back() : *document.tasks[10];
    bool longer = true;
    for (auto _ : state) {
        serialization::Transaction transaction(document.manager->GetTransactionManager());
        task.duration.Set(date::Hours(longer ? 40 : 8));
        longer = !longer;
        transaction.Commit("edit");
    }
}
BENCHMARK(BM_SmallEdit)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

BENCHMARK_MAIN();
