// Hard links entered into a plan of leaf tasks under sum tasks of 50: each task follows the
// one before it in its sum task (finish to start) and the one 50 before it (start to
// start). Every link passes the loop check; the links are made in an open transaction,
// which is rolled back outside the timing.

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "date/Date.h"
#include "domain/RegisterClasses.h"
#include "domain/locations/Location.h"
#include "domain/project/Project.h"
#include "domain/tasks/Dependency.h"
#include "domain/tasks/Task.h"
#include "serialization/StateManager.h"
#include "serialization/Transaction.h"

namespace {

using namespace mw;
using domain::Task;

constexpr int kTasksPerSumTask = 50;

struct PlannedLink {
    Task* predecessor;
    Task* successor;
    domain::DependencyType type;
    int lagHours;
};

struct Plan {
    std::unique_ptr<serialization::StateManager> manager;
    domain::Project* project = nullptr;
    std::vector<PlannedLink> links;
};

/// A committed plan with just enough tasks for `count` links, and the links to enter.
Plan& GetPlan(int count)
{
    static std::map<int, Plan> plans;
    Plan& plan = plans[count];
    if (plan.project != nullptr) {
        return plan;
    }
    domain::RegisterClasses();
    plan.manager = std::make_unique<serialization::StateManager>(domain::Project::GetStaticClassId(), 0);
    plan.manager->SetTransactionRequired(true);
    serialization::Transaction transaction(plan.manager->GetTransactionManager());
    auto* project = new domain::Project(*plan.manager);
    project->NotifyCreated();
    plan.project = project;
    project->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
    std::vector<Task*> tasks;
    Task* sum = nullptr;
    domain::Location* location = nullptr;
    for (int i = 0; static_cast<int>(plan.links.size()) < count; ++i) {
        // A location per sum task, as in a road plan: the location's roll-ups stay small.
        if (i % kTasksPerSumTask == 0) {
            sum = new Task(*project);
            sum->NotifyCreated();
            location = new domain::Location(*project);
            location->NotifyCreated();
        }
        auto* task = new Task(*sum);
        task->NotifyCreated();
        task->location.Set(location);
        task->startTime.Set(date::Date(2024, 1, 8, 7, 0, 0));
        task->duration.Set(date::Hours(4 + i % 13));
        if (i % kTasksPerSumTask != 0) {
            plan.links.push_back({tasks.back(), task, domain::DependencyType::FinishStart, i % 5 - 2});
        }
        if (i >= kTasksPerSumTask) {
            plan.links.push_back({tasks[i - kTasksPerSumTask], task, domain::DependencyType::StartStart, 8});
        }
        tasks.push_back(task);
    }
    plan.links.resize(count);
    transaction.Commit("generate");
    return plan;
}

/// The links in plan order, or from the last to the first with `reversed`: then each
/// successor already leads on to the rest of the plan.
std::vector<PlannedLink> GetLinks(const Plan& plan, bool reversed)
{
    std::vector<PlannedLink> links = plan.links;
    if (reversed) {
        std::reverse(links.begin(), links.end());
    }
    return links;
}

/// Each link through the public constructor, as a loop of single edits would make them;
/// `state.range(1)` 1 enters them in reverse.
void BM_HardLinksOneByOne(benchmark::State& state)
{
    Plan& plan = GetPlan(static_cast<int>(state.range(0)));
    const std::vector<PlannedLink> links = GetLinks(plan, state.range(1) != 0);
    for (auto _ : state) {
        serialization::Transaction transaction(plan.manager->GetTransactionManager());
        for (const PlannedLink& link : links) {
            auto* dependency = new domain::Dependency(*link.predecessor, *link.successor, link.type,
                                                      date::Hours(link.lagHours), true, true);
            dependency->NotifyCreated();
        }
        state.PauseTiming();
        transaction.Rollback();
        state.ResumeTiming();
    }
    state.counters["links"] = static_cast<double>(links.size());
}
BENCHMARK(BM_HardLinksOneByOne)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({40000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

/// The same links through CreateHardDependencies: one loop check for the batch.
void BM_HardLinksInOneBatch(benchmark::State& state)
{
    Plan& plan = GetPlan(static_cast<int>(state.range(0)));
    std::vector<domain::HardLink> links;
    for (const PlannedLink& link : GetLinks(plan, state.range(1) != 0)) {
        links.push_back({link.predecessor, link.successor, link.type, date::Hours(link.lagHours)});
    }
    for (auto _ : state) {
        serialization::Transaction transaction(plan.manager->GetTransactionManager());
        benchmark::DoNotOptimize(domain::CreateHardDependencies(links));
        state.PauseTiming();
        transaction.Rollback();
        state.ResumeTiming();
    }
    state.counters["links"] = static_cast<double>(links.size());
}
BENCHMARK(BM_HardLinksInOneBatch)
    ->Args({500, 0})
    ->Args({2000, 0})
    ->Args({40000, 0})
    ->Args({2000, 1})
    ->Args({40000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
